// WEL:MEN03052, "En rangos de Periodos": its lookups through the real selection lists, the range
// rules, the "Sumario" toggle and the routing of "Informe".
#include <gtest/gtest.h>

#include "kep55/kep55.h"
#include "rt/registry.h"
#include "rt/thread.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

using rt::ui::Script;

// Blanks the range globals before each test and offers three periods and four concepts to choose
// from. Tests script the window and its lists first, then call run() and look at the globals or
// the window's last state.
class Men03052Test : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    for (const char* g :
         {"GLO:TIPO_NOM", "GLO:CLASE_NOM", "GLO:ANO_D", "GLO:MES_D", "GLO:PRD_D", "GLO:ANO_H", "GLO:MES_H",
          "GLO:PRD_H", "GLO:DESDE", "GLO:HASTA", "GLO:TIPO_INF", "GLO:CLASIF_INF"})
      rt::Registry::global().find(g)->set_text("");
    rt::Registry::global().find("GLO:SINNOM")->set_text("0");
    grant("Wel:men03052");
    add("NOM", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"DESCRIPCION", "Mensual"}});
    for (const char* m : {"01", "02", "03"})
      add("CPR", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"ANO", "2024"}, {"MES", m}, {"PERIODO", "01"}});
    for (const char* c : {"0005", "0007", "0009", "0010"})
      add("CPT", {{"CONCEPTO", c}, {"DESCRIPCION", "C"}});
    vord55::Access_CPR.clear();
    vord55::Access_NOM.clear();
  }
  rt::BYTE run(Script& s) {
    // Answers the notice for a report that is not built, so that the window goes on to its next
    // step.
    s.on_message("no forma parte de esta versión", rt::ui::ButtonOk);
    install(s);
    EXPECT_EQ(zelk::call_procedure("WEL:MEN03052"), zelk::CallResult::Done);
    return rt::GLOBALRESPONSE.get();
  }
  std::string global(const char* name) { return rt::Registry::global().find(name)->text(); }
  // Valid only after a run has shown the window, as the result of last_view is dereferenced
  // unchecked.
  rt::ui::WindowView view() { return *headless->last_view("En rangos de Periodos"); }
  static void pick(Script& s, const char* list, int row) {
    s.window(list).choose_row("?List", row).press("?Select");
  }
};

TEST_F(Men03052Test, ThePayrollAndTheFirstPeriodFillTheLastWhileItIsBlank) {
  Script s;
  s.window("En rangos de Periodos")
      .press("?CallLookup")
      .press("?CallLookup:2")  // the last year is blank: the last period follows
      .press("?CallLookup:3")  // the last period picked before the first: left so
      .press("?CallLookup:2")  // the last year is filled now: the last period stays
      .press("Salir");
  // One pick for each lookup, in the order pressed. After the payroll, February fills both ends;
  // January then replaces the last period alone; March replaces the first alone. The range ends as
  // March to January, so a last period before the first is left as picked.
  pick(s, "NOM:SLCNOM", 1);
  pick(s, "NOM:SLCCPR1", 2);
  pick(s, "NOM:SLCCPR1", 1);
  pick(s, "NOM:SLCCPR1", 3);
  EXPECT_EQ(run(s), rt::RequestCancelled);
  EXPECT_EQ(global("GLO:TIPO_NOM"), "01");
  EXPECT_EQ(global("GLO:CLASE_NOM"), "M1");
  EXPECT_EQ(global("GLO:ANO_D") + global("GLO:MES_D") + global("GLO:PRD_D"), "20240301");
  EXPECT_EQ(global("GLO:ANO_H") + global("GLO:MES_H") + global("GLO:PRD_H"), "20240101");
  EXPECT_TRUE(headless->errors().empty()) << headless->errors()[0];
  EXPECT_TRUE(headless->unused_steps().empty());
}

// "Hasta" takes the value of "Desde" whenever it is not above it, blank or not. Blank gives way to
// 0005, while 0009 stays when "Desde" becomes 0007.
TEST_F(Men03052Test, HastaTakesDesdeOnlyWhenItIsNotAbove) {
  Script s;
  s.window("En rangos de Periodos")
      .type("?GLO:DESDE", "0005")  // blank "Hasta" is not above: it follows
      .type("?GLO:HASTA", "0009")
      .type("?GLO:DESDE", "0007")  // below "Hasta": it stays
      .press("Salir");
  run(s);
  EXPECT_EQ(global("GLO:DESDE"), "0007");
  EXPECT_EQ(global("GLO:HASTA"), "0009");

  // The second run starts from the globals the first one left, so "Hasta" is 0009. That is not
  // above 0010, so it is raised to 0010. The codes are padded with zeros, which makes their text
  // order the number order.
  Script t;
  t.window("En rangos de Periodos").type("?GLO:DESDE", "0010").press("Salir");
  run(t);
  EXPECT_EQ(global("GLO:HASTA"), "0010");
  EXPECT_TRUE(headless->errors().empty());
}

// Control numbers count from 1, hence the n - 1 when indexing. The second half returns to
// "Detallado" and checks that the same six controls are shown again.
TEST_F(Men03052Test, SumarioHidesTheClassificationAndTheCodeRange) {
  Script s;
  s.window("En rangos de Periodos").choose("?GLO:TIPO_INF", "Sumario").press("Salir");
  run(s);
  auto v = view();
  for (int n : {2, 4, 21, 22, 23, 24}) EXPECT_FALSE(v.controls[n - 1].visible) << n;
  for (int n : {1, 3, 19, 20, 25, 26}) EXPECT_TRUE(v.controls[n - 1].visible) << n;

  Script t;
  t.window("En rangos de Periodos")
      .choose("?GLO:TIPO_INF", "Sumario")
      .choose("?GLO:TIPO_INF", "Detallado")
      .press("Salir");
  run(t);
  // The earlier copy describes the first run, so the state has to be fetched again.
  v = view();
  for (int n : {2, 4, 21, 22, 23, 24}) EXPECT_TRUE(v.controls[n - 1].visible) << n;
}

// Nothing is chosen in the window: SetUp left type and classification blank, so the values seen
// afterwards are the ones the window gave itself on opening.
TEST_F(Men03052Test, InformeWithItsDefaultsReachesTheDetailedReportByConcept) {
  grant("wel:acu610r");
  Script s;
  s.window("En rangos de Periodos").press("Informe").press("Salir");
  s.window("Destino del Informe").press("?Cancelar");
  run(s);
  EXPECT_EQ(view().find("?GLO:TIPO_INF")->value, "Detallado");
  EXPECT_EQ(view().find("?GLO:CLASIF_INF")->value, "Concepto");
  EXPECT_EQ(kep55::KEP_PROCESO.get().str(), "wel:acu610r");  // the report keeps its name there
  // The key alone does not show that the report got as far as asking for its destination, so the
  // list of windows shown is searched for the dialog too.
  bool asked = false;
  for (const auto& w : headless->windows())
    if (w.title == "Destino del Informe") asked = true;
  EXPECT_TRUE(asked) << "WEL:ACU610R did not start";
  EXPECT_TRUE(headless->unused_steps().empty());
}

// Checks that "Informe" names the missing report to the user instead of doing nothing.
TEST_F(Men03052Test, ReportsOfLaterStepsSayTheyAreNotInThisBuild) {
  struct Case {
    const char* tipo;
    const char* clasif;
    const char* report;
  } cases[] = {{"Resumido", "Concepto", "WEL:ACU610RR"},
               {"Resumido", "Empleado", "WEL:ACU620RR"},
               {"Sumario", "Empleado", "WEL:ACU610SR"},
               {"Detallado", "Empleado", "WEL:ACU620R"}};
  for (const Case& c : cases) {
    // A case drops out once its report is built, since no notice would then appear and the
    // destination dialog is not scripted here.
    if (zelk::is_built(c.report)) continue;  // built since: routed for real
    Script s;
    s.window("En rangos de Periodos")
        .choose("?GLO:TIPO_INF", c.tipo)
        .choose("?GLO:CLASIF_INF", c.clasif)
        .press("Informe")
        .press("Salir");
    run(s);
    // The text is compared with the one made for this report name, so a notice about another
    // report does not count.
    bool told = false;
    for (const auto& m : headless->messages())
      if (m.request.box.text == zelk::not_built_text(c.report)) told = true;
    EXPECT_TRUE(told) << c.report;
  }
}

}  // namespace
