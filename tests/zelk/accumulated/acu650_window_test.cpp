// WEL:ACU650, "Por Conceptos Entre Rangos": the defaults of every opening, the lookups and the
// range rules, the two-step hiding and the routing of "Informe".
#include <gtest/gtest.h>

#include "kep55/kep55.h"
#include "rt/registry.h"
#include "rt/thread.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

using rt::ui::Script;

constexpr const char* kTitle = "Por Conceptos Entre Rangos";

// Gives each test blank range globals, three periods, three concepts and two employees. Tests
// script the window, call run(), then read the globals or the last view of the window.
class Acu650Test : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    for (const char* g :
         {"GLO:TIPO_NOM", "GLO:CLASE_NOM", "GLO:ANO_D", "GLO:MES_D", "GLO:PRD_D", "GLO:ANO_H", "GLO:MES_H",
          "GLO:PRD_H", "GLO:CPT_D", "GLO:CPT_H", "GLO:E_D", "GLO:E_H", "GLO:TIPO_INF", "GLO:CLASIF_INF"})
      rt::Registry::global().find(g)->set_text("");
    // These two are set to "0" and not blanked like the others.
    rt::Registry::global().find("GLO:SINNOM")->set_text("0");
    rt::Registry::global().find("GLO:SALTO")->set_text("0");
    grant("wel:acu650");
    add("NOM", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"DESCRIPCION", "Mensual"}});
    for (const char* m : {"01", "02", "03"})
      add("CPR", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"ANO", "2024"}, {"MES", m}, {"PERIODO", "01"}});
    for (const char* c : {"0005", "0007", "0009"}) add("CPT", {{"CONCEPTO", c}, {"DESCRIPCION", "C"}});
    for (const char* e : {"E001", "E002"})
      add("EMP",
          {{"EMPLEADO", e}, {"APELLIDO", "A"}, {"NOMBRE", "N"}, {"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}});
    vord55::Access_CPR.clear();
    vord55::Access_NOM.clear();
  }
  // The standing answer to the "not in this version" message lets a test press "Informe" for a
  // report that is not built and still reach "Salir".
  rt::BYTE run(Script& s) {
    s.on_message("no forma parte de esta versión", rt::ui::ButtonOk);
    install(s);
    EXPECT_EQ(zelk::call_procedure("WEL:ACU650"), zelk::CallResult::Done);
    return rt::GLOBALRESPONSE.get();
  }
  std::string global(const char* name) { return rt::Registry::global().find(name)->text(); }
  // Returns a copy of the window's last state. run() must have shown the window before, since the
  // result of last_view is dereferenced unchecked.
  rt::ui::WindowView view() { return *headless->last_view(kTitle); }
  void set(const char* name, const char* value) { rt::Registry::global().find(name)->set_text(value); }
};

// Type and classification are given other values beforehand to show that opening the window resets
// these two, while the concept bound survives.
TEST_F(Acu650Test, EveryOpeningShowsDetalladoByPeriodWithNothingHidden) {
  set("GLO:TIPO_INF", "Sumario");
  set("GLO:CLASIF_INF", "Empleado");
  set("GLO:CPT_D", "0007");
  Script s;
  s.window(kTitle).press("Salir");
  EXPECT_EQ(run(s), rt::RequestCancelled);
  auto v = view();
  EXPECT_EQ(v.find("?GLO:TIPO_INF")->value, "Detallado");
  EXPECT_EQ(v.find("?GLO:CLASIF_INF")->value, "Periodo");
  // Control numbers count from 1 and the vector from 0, so controls[3] is control 4, the
  // classification list.
  EXPECT_EQ(v.controls[3].items, (std::vector<std::string>{"Periodo", "Empleado"}));
  EXPECT_EQ(global("GLO:CPT_D"), "0007");  // the others keep what the last window left
  for (std::size_t n = 1; n <= v.controls.size(); ++n) EXPECT_TRUE(v.controls[n - 1].visible) << n;
  EXPECT_TRUE(headless->errors().empty());
}

// "Sumario" hides both the range controls and the classification. "Resumido" hides the range only
// while the classification is "Periodo". "Detallado" brings everything back.
TEST_F(Acu650Test, HidingFollowsTypeAndClassification) {
  const std::vector<int> range = {27, 28, 29, 30, 31};
  const std::vector<int> classification = {3, 4};
  // The choices are made in the order listed. The second and third cases make the same two choices
  // in opposite order and must end alike, so the hiding has to be worked out again after either
  // control changes.
  struct Case {
    std::vector<std::pair<const char*, const char*>> choices;
    bool range_shown, class_shown;
  } cases[] = {
      {{{"?GLO:TIPO_INF", "Resumido"}}, false, true},  // "Periodo" from the opening
      {{{"?GLO:TIPO_INF", "Resumido"}, {"?GLO:CLASIF_INF", "Empleado"}}, true, true},
      {{{"?GLO:CLASIF_INF", "Empleado"}, {"?GLO:TIPO_INF", "Resumido"}}, true, true},
      {{{"?GLO:TIPO_INF", "Sumario"}}, false, false},
      {{{"?GLO:TIPO_INF", "Sumario"}, {"?GLO:TIPO_INF", "Detallado"}}, true, true},
      {{{"?GLO:TIPO_INF", "Resumido"}, {"?GLO:TIPO_INF", "Detallado"}}, true, true},
  };
  for (const Case& c : cases) {
    Script s;
    // A reference, so the choices in the loop are added to this same scripted window.
    auto& w = s.window(kTitle);
    for (const auto& [control, value] : c.choices) w.choose(control, value);
    w.press("Salir");
    run(s);
    auto v = view();
    std::string what = c.choices.back().second;
    for (int n : range) EXPECT_EQ(v.controls[n - 1].visible, c.range_shown) << what << " " << n;
    for (int n : classification) EXPECT_EQ(v.controls[n - 1].visible, c.class_shown) << what << " " << n;
    // Controls outside the two groups, which must stay visible in each case.
    for (int n : {13, 14, 15, 16, 17, 5, 6, 19, 23})
      EXPECT_TRUE(v.controls[n - 1].visible) << what << " " << n;
  }
}

// An upper bound is filled only while it is empty. Concept "to" takes 0005 from "from", and when
// "from" becomes 0009 it stays at 0005, although it is now below. The window of WEL:MEN03052 has
// another rule and would raise it.
TEST_F(Acu650Test, EmptyUpperBoundsFollowTheLowerOnesAndTypedOnesStay) {
  Script s;
  s.window(kTitle)
      .type("?GLO:CPT_D", "0005")  // "to" empty: it follows
      .type("?GLO:CPT_H", "0005")
      .type("?GLO:CPT_D", "0009")  // "to" below "from": left as typed
      .type("?GLO:E_D", "E002")
      .press("?CallLookup")
      .press("?CallLookup:2")  // the last year is empty: the last period follows
      .press("Salir");
  s.window("NOM:SLCNOM").choose_row("?List", 1).press("?Select");
  // Row 2 is February. Both ends of the range take it, because the last year is still empty at
  // that moment.
  s.window("NOM:SLCCPR1").choose_row("?List", 2).press("?Select");
  run(s);
  EXPECT_EQ(global("GLO:CPT_D"), "0009");
  EXPECT_EQ(global("GLO:CPT_H"), "0005");
  EXPECT_EQ(global("GLO:E_H"), "E002");
  EXPECT_EQ(global("GLO:TIPO_NOM") + global("GLO:CLASE_NOM"), "01M1");
  EXPECT_EQ(global("GLO:ANO_D") + global("GLO:MES_D") + global("GLO:PRD_D"), "20240201");
  EXPECT_EQ(global("GLO:ANO_H") + global("GLO:MES_H") + global("GLO:PRD_H"), "20240201");
  EXPECT_TRUE(headless->errors().empty()) << headless->errors()[0];
  EXPECT_TRUE(headless->unused_steps().empty());
}

// "Detallado" and "Resumido" lead to a different report for each classification, while "Sumario"
// leads to WEL:ACU650SR for both.
TEST_F(Acu650Test, InformeRoutesByTypeAndExactClassification) {
  struct Case {
    const char* tipo;
    const char* clasif;
    const char* report;
  } cases[] = {{"Detallado", "Periodo", "WEL:ACU651R"}, {"Detallado", "Empleado", "WEL:ACU650R"},
               {"Resumido", "Periodo", "WEL:ACU651RR"}, {"Resumido", "Empleado", "WEL:ACU650RR"},
               {"Sumario", "Empleado", "WEL:ACU650SR"}, {"Sumario", "Periodo", "WEL:ACU650SR"}};
  for (const Case& c : cases) {
    // The entry is dereferenced further down only when the report is built.
    const zelk::ProcedureInfo* p = zelk::find_procedure(c.report);
    const bool built = zelk::is_built(c.report);
    if (built) grant(std::string(p->key));
    kep55::KEP_PROCESO = "";
    Script s;
    // The classification is chosen before the type, because "Sumario" hides its control.
    s.window(kTitle)
        .choose("?GLO:CLASIF_INF", c.clasif)
        .choose("?GLO:TIPO_INF", c.tipo)
        .press("Informe")
        .press("Salir");
    // A report that is not built asks for no destination, so the dialog is scripted only for a
    // built one.
    if (built) s.window("Destino del Informe").press("?Cancelar");
    run(s);
    // A built report proves that it was reached by leaving its key; for the others, the message
    // must carry the text made for exactly this report name.
    if (built) {
      EXPECT_EQ(kep55::KEP_PROCESO.get().str(), p->key) << c.report;
    } else {
      bool told = false;
      for (const auto& m : headless->messages())
        if (m.request.box.text == zelk::not_built_text(c.report)) told = true;
      EXPECT_TRUE(told) << c.report;
    }
  }
}

}  // namespace
