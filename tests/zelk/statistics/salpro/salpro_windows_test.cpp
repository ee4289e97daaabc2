// The two average-salary detail windows: WEL:WINO_SALPRO and the window mode of ZEL:WINO_SALPRO91.
// Their controls, what each sets at opening, the per-control rules, the employee and date
// controls, "Informe" through the grouping check, and the menu item.
#include <gtest/gtest.h>

#include "kep55/kep55.h"
#include "rt/registry.h"
#include "rt/text.h"
#include "rt/thread.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

using rt::ui::Script;

constexpr const char* kTitle = "Detalles Salario Promedio";

struct Window {
  const char* procedure;
  const char* key;
  const char* report;
  const char* report_key;
};
// The upper-case names go to call_procedure and come back in the headless window list; the
// mixed-case keys are the ones that rights and control rules are stored under.
const Window kSalpro{"WEL:WINO_SALPRO", "wel:WinO_SalPro", "WEL:RPTO_SALPRO", "wel:RptO_salpro"};
const Window kSalpro91{"ZEL:WINO_SALPRO91", "Zel:WinO_SalPro91", "ZEL:RPTO_SALPRO91", "Zel:RptO_salpro91"};

// Seeds two groupings that the Informe check must tell apart: G1 has a line with a concept, G2
// only a line with a blank one. The rights to both windows are granted here; the right to a report
// is granted only by the test that starts one.
class SalproWindowTest : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // With an empty host name ZEL:WINO_SALPRO91 opens its window; with Quib.exe it would run as a
    // web call and show none.
    kep55::KEP_PROCESO_WEB = "";
    for (const char* g : {"GLO:AGRUP_CPT_D", "GLO:E_D", "GLO:E_H", "GLO:TIPODATO", "GLO:TIPO_NOM91", "GLO:CLASE_NOM91"})
      set(g, "");
    for (const char* g : {"GLO:F_D", "GLO:F_H", "GLO:FANTG"}) set(g, "0");
    for (const Window* w : {&kSalpro, &kSalpro91}) grant(w->key);
    add("AGC", {{"AGRUPACION", "G1"}, {"DESCRIPCION", "Promedio"}});
    add("AGC", {{"AGRUPACION", "G2"}, {"DESCRIPCION", "Vacia"}});
    add("CAD", {{"AGRUPACION", "G1"}, {"CONCEPTO", "0001"}, {"SIGNO", "+"}, {"PORCENT", "100"}});
    add("CAD", {{"AGRUPACION", "G2"}, {"CONCEPTO", ""}, {"SIGNO", "+"}});
    for (const char* e : {"E001", "E002"})
      add("EMP", {{"EMPLEADO", e}, {"APELLIDO", "Gómez"}, {"NOMBRE", "Ana"}, {"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}});
  }
  // Installs the script before the call, since the window takes its input from it, and returns the
  // response the procedure left. A gtest ASSERT cannot stand in a function that returns a value,
  // hence EXPECT.
  rt::BYTE run(const Window& w, Script& s) {
    install(s);
    EXPECT_EQ(zelk::call_procedure(w.procedure), zelk::CallResult::Done);
    return rt::GLOBALRESPONSE.get();
  }
  static std::string global(const char* name) { return rt::Registry::global().find(name)->text(); }
  static void set(const char* name, const char* value) { rt::Registry::global().find(name)->set_text(value); }
  // The dereference needs a window with this title to have been shown, so call it after run().
  rt::ui::WindowView view() { return *headless->last_view(kTitle); }
};

TEST_F(SalproWindowTest, ControlsInOrderAndWhatEachWindowSetsAtOpening) {
  const std::vector<std::string> salpro = {
      "?GLO:AGRUP_CPT_D", "?CallLookup",   "?GLO:TIPODATO:PROMPT", "?GLO:TIPODATO", "?GLO:FANTG",
      "?GLO:AGRUP_CPT_D:PROMPT", "?STRING1", "?GLO:E_H", "?GLO:E_D", "?GLO:E_D:PROMPT", "?STRING2",
      "?CallLookup:4", "?GLO:F_D:PROMPT", "?GLO:F_D", "?Button7", "?GLO:F_H", "?Button8", "?CallLookup:3",
      "?Button6", "?Close"};
  std::vector<std::string> salpro91 = salpro;
  // The range is half-open: it drops indexes 2, 3 and 4, the two TIPODATO controls and FANTG,
  // which leaves 17 of the 20 names.
  salpro91.erase(salpro91.begin() + 2, salpro91.begin() + 5);
  // The seeds Horas and 0 below differ from the Valor and 1 that WEL:WINO_SALPRO sets, so setting
  // them and leaving them alone give different results. Since w refers to the constant itself, the
  // payroll check can compare procedure pointers.
  struct Case {
    const Window& w;
    const std::vector<std::string>& names;
    const char* tipodato;  // after the opening
    const char* fantg;
  } cases[] = {{kSalpro, salpro, "Valor", "1"}, {kSalpro91, salpro91, "Horas", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w.procedure);
    set("GLO:TIPODATO", "Horas");
    set("GLO:FANTG", "0");
    set("GLO:E_D", "E002");
    set("GLO:TIPO_NOM91", "01");
    set("GLO:CLASE_NOM91", "M1");
    Script s;
    s.window(kTitle).press("Salir");
    EXPECT_EQ(run(c.w, s), rt::RequestCancelled);
    const auto v = view();
    ASSERT_EQ(v.controls.size(), c.names.size());
    for (std::size_t n = 0; n < c.names.size(); ++n)
      EXPECT_TRUE(rt::equal_nocase(v.controls[n].name, c.names[n])) << n + 1 << " " << v.controls[n].name;
    EXPECT_EQ(global("GLO:TIPODATO"), c.tipodato);
    EXPECT_EQ(global("GLO:FANTG"), c.fantg);
    EXPECT_EQ(global("GLO:E_D"), "E002");  // what the last window left
    // Both openings clear the web host's payroll; only the web mode sets it again.
    EXPECT_EQ(rt::clip(global("GLO:TIPO_NOM91")) + rt::clip(global("GLO:CLASE_NOM91")), c.w.procedure == kSalpro.procedure ? "01M1" : "");
    // ZEL:WINO_SALPRO91 has no such control, so find() gives null and these checks run for the
    // other window alone.
    if (const auto* list = v.find("?GLO:TIPODATO")) {
      EXPECT_EQ(list->items, (std::vector<std::string>{"Horas", "Valor", "Ambas"}));
      EXPECT_EQ(list->value, "Valor");
      EXPECT_TRUE(v.find("?GLO:FANTG")->checked);
    }
    EXPECT_TRUE(headless->errors().empty());
  }
}

TEST_F(SalproWindowTest, TheTwelveRulesReachTheirControls) {
  const char* names[] = {"?glo:agrup_cpt_d", "?CallLookup", "?GLO:E_H",      "?GLO:E_D", "?CallLookup:4", "?glo:f_d",
                         "?Button7",         "?glo:f_h",    "?Button8",      "?CallLookup:3", "?Button6", "?Close"};
  // Positions count from 1. The second list is the first with each position above 5 lowered by
  // three, for the three controls that window lacks: ?GLO:E_H goes from 8 to 5 and ?Close from 20
  // to 17.
  struct Case {
    const Window& w;
    std::vector<int> ruled;  // the controls the twelve names are
  } cases[] = {{kSalpro, {1, 2, 8, 9, 12, 14, 15, 16, 17, 18, 19, 20}},
               {kSalpro91, {1, 2, 5, 6, 9, 11, 12, 13, 14, 15, 16, 17}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w.procedure);
    for (const char* n : names) rule(c.w.key, n, "1", "");
    Script s;
    s.window(kTitle).close();
    run(c.w, s);
    const auto v = view();
    // Goes through every control, so a rule that also hides one outside the list fails the test
    // too.
    for (std::size_t n = 1; n <= v.controls.size(); ++n) {
      const bool ruled = std::find(c.ruled.begin(), c.ruled.end(), static_cast<int>(n)) != c.ruled.end();
      EXPECT_EQ(v.controls[n - 1].hidden, ruled) << n;
    }
  }
}

TEST_F(SalproWindowTest, TheFirstEmployeeFillsABlankLastOneAndTheCalendarsPickTheDates) {
  for (const Window* w : {&kSalpro, &kSalpro91}) {
    SCOPED_TRACE(w->procedure);
    set("GLO:E_H", "");
    set("GLO:F_D", "81450");  // 01.01.2024: the calendar opens on the date in the entry
    set("GLO:F_H", "0");
    Script s;
    s.window(kTitle).type("?GLO:E_D", "E001").press("?Button7").press("?Button8").press("Salir");
    // Both calendars have the same title and are told apart by order: the first answers ?Button7
    // and fills GLO:F_D, the second ?Button8 and GLO:F_H. Counting from 81450, 15.02.2024 is 45
    // days on, 81495, and 31.03.2024 is 90 days on, 81540.
    s.window("Calendario").type("?Fecha", "15.02.2024").press("?Aceptar");
    s.window("Calendario").type("?Fecha", "31.03.2024").press("?Aceptar");
    run(*w, s);
    EXPECT_EQ(global("GLO:E_D") + "-" + global("GLO:E_H"), "E001-E001");
    EXPECT_EQ(global("GLO:F_D") + "-" + global("GLO:F_H"), "81495-81540");
    EXPECT_TRUE(headless->unused_steps().empty());
    EXPECT_TRUE(headless->errors().empty());
    // A last employee already there stays.
    Script t;
    // GLO:E_H still holds E001 from the first run, and it stays although the new first employee,
    // E002, comes after it.
    t.window(kTitle).type("?GLO:E_D", "E002").press("Salir");
    run(*w, t);
    EXPECT_EQ(global("GLO:E_H"), "E001");
  }
}

TEST_F(SalproWindowTest, InformeRunsTheReportOnlyForAGroupingWithAConcept) {
  struct Case {
    const char* grouping;
    const char* box;  // empty: the check passes and the report starts
  } cases[] = {{"", " Agrupacion  sin conceptos "},
               {"G2", " Agrupacion G2 sin conceptos "},  // its only line has a blank concept
               {"G9", " Agrupacion G9 sin conceptos "},  // no line at all
               {"G1", ""}};
  for (const Window* w : {&kSalpro, &kSalpro91}) {
    grant(w->report_key);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(w->procedure) + " " + c.grouping);
      set("GLO:AGRUP_CPT_D", c.grouping);
      Script s;
      s.window(kTitle).press("Informe").press("Salir");
      // Only a grouping that passes the check reaches this window, shown by O_GETDEV; cancelling
      // it ends the report before a destination is chosen.
      if (!*c.box) s.window("Destino del Informe").press("?Cancelar");
      run(*w, s);
      bool report_asked = false;
      for (const auto& shown : headless->windows())
        report_asked = report_asked || shown.procedure == "O_GETDEV";
      EXPECT_EQ(report_asked, !*c.box);
      if (!*c.box) {
        EXPECT_TRUE(headless->messages().empty());
        continue;
      }
      const auto shown = headless->messages();
      ASSERT_EQ(shown.size(), 1u);
      const rt::ui::MessageBox& box = shown[0].request.box;
      EXPECT_EQ(box.text, c.box);
      EXPECT_EQ(box.caption, "Revise");
      EXPECT_EQ(view().focus, 1);  // back in the grouping entry
    }
  }
}

// Both windows carry the same title, so the procedure name is what shows that the item opened
// WEL:WINO_SALPRO.
TEST_F(SalproWindowTest, TheMenuItemOpensTheWindowOnAThreadOfItsOwn) {
  EXPECT_TRUE(menu_item_opens("?InformesAcumuladosSalarioPromedio", kTitle, "WEL:WINO_SALPRO"));
}

}  // namespace
