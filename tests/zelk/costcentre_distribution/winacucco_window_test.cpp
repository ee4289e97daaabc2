// WEL:WINACUCCO, "Por Conceptos y Centro de Costos": its controls and the default of every
// opening, the per-control rules, the follow rules of the four ranges, the check of "Informe",
// the three routes, the classification queue it fills and empties, and the menu item.
#include <gtest/gtest.h>

#include "kep55/kep55.h"
#include "rt/registry.h"
#include "rt/text.h"
#include "support/distribution_fixture.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"

namespace {

using rt::ui::Script;

// Each test scripts the user's actions, runs the window to its close on the test's own thread,
// then reads the outcome from three places: the parameter globals, the last recorded view and the
// message boxes shown. SetUp blanks the globals and stores the code rows the lookups need. The
// script must be complete before the run, with a step that leaves the window, because the call
// returns only once the window has closed. Globals keep their values from one run to the next, so
// loops over cases set what they depend on again at each turn.
constexpr const char* kTitle = "Por Conceptos y Centro de Costos";

class WinAcuCcoTest : public zelktest::DistributionTest {
 protected:
  // The base SetUp comes first, since the globals and tables used below belong to the module it
  // prepares.
  void SetUp() override {
    DistributionTest::SetUp();
    for (const char* g : {"GLO:TIPO_NOM", "GLO:CLASE_NOM", "GLO:CPT_D", "GLO:CPT_H", "GLO:ANO_D", "GLO:MES_D",
                          "GLO:PRD_D", "GLO:ANO_H", "GLO:MES_H", "GLO:PRD_H", "GLO:CCOSTO_D", "GLO:CCOSTO_H",
                          "GLO:E_D", "GLO:E_H", "GLO:TIPO_INF"})
      set(g, "");
    set("GLO:SINNOM", "0");
    // This key opens the window only. The reports have keys of their own, granted by the tests
    // that reach them.
    grant("Wel:WinAcuCco");
    add("NOM", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"DESCRIPCION", "Mensual"}});
    // Months 01 to 03 of 2024 become rows 1 to 3 of the period list, so a test that chooses row 3
    // gets 20240301.
    for (const char* m : {"01", "02", "03"})
      add("CPR", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"ANO", "2024"}, {"MES", m}, {"PERIODO", "01"}});
    // Concepts and employees typed by the tests come from these rows.
    for (const char* c : {"0001", "0002", "0003"}) add("CPT", {{"CONCEPTO", c}, {"DESCRIPCION", "Concepto"}});
    for (const char* e : {"E001", "E002", "E003"}) add("EMP", {{"EMPLEADO", e}, {"APELLIDO", "Gómez"}});
    cost_centre_codes({"1101", "1102", "2101"});
    // The period buffer is global, so a period read by an earlier test would otherwise still be in
    // it.
    vord55::Access_CPR.clear();
  }
  // Steps left over in the script are not checked here; a test that needs every step used asks
  // unused_steps() itself.
  rt::BYTE run(Script& s) { return run_window("WEL:WINACUCCO", s); }
  // Valid only after a run, because it dereferences the last recorded view of this title.
  rt::ui::WindowView view() { return *headless->last_view(kTitle); }
  // Every range filled in, the payroll left blank.
  static void fill_ranges() {
    set({{"GLO:CPT_D", "0001"},
         {"GLO:CPT_H", "0003"},
         {"GLO:ANO_D", "2024"},
         {"GLO:MES_D", "01"},
         {"GLO:PRD_D", "01"},
         {"GLO:ANO_H", "2024"},
         {"GLO:MES_H", "03"},
         {"GLO:PRD_H", "01"},
         {"GLO:CCOSTO_D", "1101"},
         {"GLO:CCOSTO_H", "2101"},
         {"GLO:E_D", "E001"},
         {"GLO:E_H", "E003"}});
  }
};

TEST_F(WinAcuCcoTest, ControlsInOrderDetalladoAtEveryOpeningAndTheQueueEmptiedAtClosing) {
  set("GLO:TIPO_INF", "Sumario");
  set("GLO:E_D", "E002");
  // SetUp does not blank this global, so the test gives it a value of its own and expects the
  // control to show it unchanged.
  rt::Registry::global().find("GLO:ACUMULADO")->set_text("20240101 0001E001");
  Script s;
  s.window(kTitle).type("?GLO:CCOSTO_D", "1105").press("Salir");  // missing: its code table opens
  s.window("QUENTO:BRWDTS").press("?Cancel");
  EXPECT_EQ(run(s), rt::RequestCancelled);
  const auto v = view();
  // A name's place in this list, counted from 1, is the control number used elsewhere:
  // "?GLO:CPT_D" is the eleventh, hence the 11 in the rules and in the focus check.
  const char* names[] = {"?GLO:TIPO_INF:PROMPT",
                         "?GLO:TIPO_INF",
                         "?GLO:SINNOM",
                         "?GLO:CLASE_NOM",
                         "?CALLLOOKUP",
                         "?GLO:TIPO_NOM",
                         "?GLO:TIPO_NOM:PROMPT",
                         "?STRING1",
                         "?STRING2",
                         "?GLO:CPT_H:PROMPT",
                         "?GLO:CPT_D",
                         "?CALLLOOKUP:4",
                         "?GLO:CPT_H",
                         "?CALLLOOKUP:5",
                         "?GLO:ANO_D:PROMPT",
                         "?GLO:ANO_D",
                         "?GLO:MES_D",
                         "?GLO:PRD_D",
                         "?CALLLOOKUP:2",
                         "?GLO:ANO_H",
                         "?GLO:MES_H",
                         "?GLO:PRD_H",
                         "?CALLLOOKUP:3",
                         "?GLO:CCOSTO_D:PROMPT",
                         "?GLO:CCOSTO_D",
                         "?BUTTON10",
                         "?GLO:CCOSTO_H",
                         "?BUTTON11",
                         "?GLO:E_D:PROMPT",
                         "?GLO:E_D",
                         "?CALLLOOKUP:6",
                         "?GLO:E_H",
                         "?CALLLOOKUP:7",
                         "?GLO:ACUMULADO",
                         "?BUTTON3",
                         "?CLOSE"};
  // Must stop the test on a mismatch, because the loop below indexes the controls by the length of
  // the name list.
  ASSERT_EQ(v.controls.size(), std::size(names));
  for (std::size_t n = 0; n < std::size(names); ++n)
    EXPECT_TRUE(rt::equal_nocase(v.controls[n].name, names[n])) << n + 1;
  EXPECT_EQ(v.find("?GLO:TIPO_INF")->items, (std::vector<std::string>{"Detallado", "Resumido", "Sumario"}));
  EXPECT_EQ(v.find("?GLO:SINNOM")->text, "No Tener en Cuenta la Nomina ?");
  EXPECT_EQ(global("GLO:TIPO_INF"), "Detallado");
  EXPECT_EQ(global("GLO:E_D"), "E002");  // what the last window left
  EXPECT_EQ(v.find("?GLO:ACUMULADO")->value, "20240101 0001E001");
  // The queue held the entry "Ccosto" while the window was open, and is empty after it closed.
  EXPECT_EQ(global("GLO:INDICE"), "Ccosto");
  // Read before TearDown frees the queue, so an empty queue here is the window's own doing.
  EXPECT_EQ(vord55::GLO_QCL.records(), 0u);
  EXPECT_TRUE(headless->unused_steps().empty());
}

TEST_F(WinAcuCcoTest, PerControlRulesReachTheirControls) {
  // Controls missing from this list, such as 2, 3 and 34, must stay visible, because the helper
  // compares every control of the window. Moving a control means changing its number here as well
  // as the name order above.
  const std::vector<std::pair<const char*, int>> ruled = {
      {"?GLO:CLASE_NOM", 4}, {"?CallLookup", 5},    {"?GLO:TIPO_NOM", 6},  {"?glo:cpt_d", 11},
      {"?CallLookup:4", 12}, {"?glo:cpt_h", 13},    {"?CallLookup:5", 14}, {"?glo:ano_d", 16},
      {"?glo:mes_d", 17},    {"?glo:prd_d", 18},    {"?CallLookup:2", 19}, {"?glo:ano_h", 20},
      {"?glo:mes_h", 21},    {"?glo:Prd_h", 22},    {"?CallLookup:3", 23}, {"?glo:ccosto_d", 25},
      {"?Button10", 26},     {"?glo:Ccosto_h", 27}, {"?Button11", 28},     {"?GLO:E_D", 30},
      {"?CallLookup:6", 31}, {"?GLO:E_H", 32},      {"?CallLookup:7", 33}, {"?Button3", 35},
      {"?Close", 36}};
  expect_rules_hide("WEL:WINACUCCO", kTitle, "Wel:WinAcuCco", ruled);
}

// After a lower bound the upper one follows it when it lies below (a blank one among them); the
// last period follows the first only when its year is blank; an upper bound never moves the lower.
TEST_F(WinAcuCcoTest, TheUpperBoundsFollowTheLowerOnes) {
  // Traced for the first row: the upper bound is 0001 and 0003 is typed below it, so both end as
  // 0003. In the fourth row the upper bound is the one typed, and the blank lower one stays blank.
  struct Case {
    const char* what;
    const char* from_var;
    const char* to_var;
    const char* to_before;
    const char* typed_control;
    const char* typed;
    const char* from_after;
    const char* to_after;
  } cases[] = {
      {"concept below", "GLO:CPT_D", "GLO:CPT_H", "0001", "?GLO:CPT_D", "0003", "0003", "0003"},
      {"concept blank", "GLO:CPT_D", "GLO:CPT_H", "", "?GLO:CPT_D", "0002", "0002", "0002"},
      {"concept above stays", "GLO:CPT_D", "GLO:CPT_H", "0003", "?GLO:CPT_D", "0001", "0001", "0003"},
      {"upper concept below the lower", "GLO:CPT_D", "GLO:CPT_H", "", "?GLO:CPT_H", "0001", "", "0001"},
      {"cost centre below", "GLO:CCOSTO_D", "GLO:CCOSTO_H", "1101", "?GLO:CCOSTO_D", "2101", "2101", "2101"},
      {"cost centre above stays", "GLO:CCOSTO_D", "GLO:CCOSTO_H", "2101", "?GLO:CCOSTO_D", "1102", "1102",
       "2101"},
      {"employee below", "GLO:E_D", "GLO:E_H", "E001", "?GLO:E_D", "E002", "E002", "E002"},
      {"employee above stays", "GLO:E_D", "GLO:E_H", "E003", "?GLO:E_D", "E002", "E002", "E003"},
  };
  // Both bounds are set again at each turn, as the previous window left its own values in the
  // globals.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set(c.from_var, "");
    set(c.to_var, c.to_before);
    Script s;
    s.window(kTitle).type(c.typed_control, c.typed).press("Salir");
    run(s);
    EXPECT_EQ(global(c.from_var), c.from_after);
    EXPECT_EQ(global(c.to_var), c.to_after);
    EXPECT_TRUE(headless->unused_steps().empty());
  }

  // Periods: a blank last year takes the whole first period; a last year present stays.
  Script s;
  // The two list steps below are used in order. The first press picks 20240301 and, with the last
  // year blank, fills both periods; the second picks 20240101 and changes the first period only.
  s.window(kTitle).press("?CALLLOOKUP:2").press("?CALLLOOKUP:2").press("Salir");
  s.window("NOM:SLCCPR1").choose_row("?List", 3).press("?Select");
  s.window("NOM:SLCCPR1").choose_row("?List", 1).press("?Select");
  run(s);
  EXPECT_EQ(global("GLO:ANO_D") + global("GLO:MES_D") + global("GLO:PRD_D"), "20240101");
  EXPECT_EQ(global("GLO:ANO_H") + global("GLO:MES_H") + global("GLO:PRD_H"), "20240301");
  EXPECT_TRUE(headless->unused_steps().empty());
}

TEST_F(WinAcuCcoTest, InformeDemandsEveryRange) {
  const char* ranges[] = {"GLO:CCOSTO_D", "GLO:CCOSTO_H", "GLO:CPT_D", "GLO:CPT_H", "GLO:E_D", "GLO:E_H"};
  // Granted before the loop, so that the missing right to the report cannot be what keeps it from
  // running.
  grant("Wel:RptAcuCcoD");
  for (const char* blank : ranges) {
    SCOPED_TRACE(blank);
    // Restores the bound blanked in the previous turn, leaving exactly one blank each time.
    fill_ranges();
    set(blank, "");
    kep55::KEP_PROCESO = "";
    Script s;
    s.window(kTitle).press("Informe").press("Salir");
    run(s);
    const auto shown = headless->messages();
    // Stops the test when no box came up, since shown[0] is read next.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.box.text, "Debe indicar Campos de Pantalla");
    EXPECT_EQ(shown[0].request.box.caption, "Advertencia");
    EXPECT_EQ(shown[0].request.box.icon, rt::ui::Icon::Information);
    EXPECT_EQ(shown[0].request.box.buttons, unsigned{rt::ui::ButtonOk});
    // The focus goes to the first concept whichever bound is blank, even a cost centre or an
    // employee.
    EXPECT_EQ(view().focus, 11);
    EXPECT_EQ(kep55::KEP_PROCESO.get().str(), "Wel:WinAcuCco");  // no report ran
  }
  // A period blank as a whole fails; a partly filled one passes.
  for (const char* year : {"GLO:ANO_D", "GLO:ANO_H"}) {
    SCOPED_TRACE(year);
    fill_ranges();
    // "GLO:ANO_D" has nine characters, so index 8 is its last one; the loop then blanks the year,
    // month and period of that side together.
    const std::string side = std::string(year).substr(8);  // "D" or "H"
    for (const char* part : {"GLO:ANO_", "GLO:MES_", "GLO:PRD_"}) set((part + side).c_str(), "");
    Script s;
    s.window(kTitle).press("Informe").press("Salir");
    run(s);
    ASSERT_EQ(headless->messages().size(), 1u);
  }
  // Only the year 2024 is left in the first period, which is enough to pass the check.
  fill_ranges();
  set("GLO:MES_D", "");
  set("GLO:PRD_D", "");
  kep55::KEP_PROCESO = "";
  Script s;
  s.window(kTitle).press("Informe").press("Salir");
  // Cancelling the dialog ends the report after its key is stored, so the key can still be read
  // once the window has closed.
  s.window("Destino del Informe").press("?Cancelar");
  run(s);
  EXPECT_TRUE(headless->messages().empty());
  EXPECT_EQ(kep55::KEP_PROCESO.get().str(), "Wel:RptAcuCcoD");
}

TEST_F(WinAcuCcoTest, TheReportTypePicksTheReportAndTheWindowStaysOpen) {
  struct Case {
    const char* type;
    const char* key;
  } cases[] = {
      {"Detallado", "Wel:RptAcuCcoD"}, {"Resumido", "Wel:RptAcuCcoR"}, {"Sumario", "Wel:RptAcuCcoS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    fill_ranges();  // the payroll left blank
    Script s;
    // The type is chosen inside the window because its opening puts "Detallado" back over anything
    // set before. "Salir" after "Informe" can only be used if the window is still open.
    s.window(kTitle).choose("?GLO:TIPO_INF", c.type).press("Informe").press("Salir");
    expect_report_started("WEL:WINACUCCO", s, c.key);
  }
}

TEST_F(WinAcuCcoTest, TheMenuItemOpensTheWindow) {
  EXPECT_TRUE(menu_item_opens("?InformesAcumuladosPorCentrodeCosto", kTitle, "WEL:WINACUCCO"));
}

}  // namespace
