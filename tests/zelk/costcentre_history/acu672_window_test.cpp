// WEL:ACU672, "Historicos por Centros de Costo": what every opening sets, the per-control rules,
// the sixteen routes of "Informe" from the menu, the grouping it demands, the toggles, the period
// and cost-centre rules, a cancelled list, and the classification queue emptied at the close.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "kep55/kep55.h"
#include "rt/registry.h"
#include "rt/text.h"
#include "rt/thread.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

using rt::ui::Script;

// Each test scripts one visit to the window and then compares the globals and the recorded view
// with what the rules should leave. The run helper installs the script, calls the procedure on
// this thread and itself fails on recorded errors or unused steps. The route test does without
// that helper: it starts at the menu, waits for the threads and repeats those two checks at its
// end. SetUp gives every test the same blank parameters and a small set of groupings, payrolls,
// periods and cost centres, whose list positions the tests rely on. Where a test loops over cases,
// each turn builds a fresh script and sets again the globals it depends on.
constexpr const char* kTitle = "Historicos por Centros de Costo";

// Unlike the distribution fixture, this one has no TearDown that empties the classification queue;
// SetUp empties it instead.
class Acu672Test : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    for (const char* g : {"GLO:AGRUP_CPT_D", "GLO:TIPO_NOM", "GLO:CLASE_NOM", "GLO:CCOSTO_D", "GLO:CCOSTO_H",
                          "GLO:ANO_D", "GLO:MES_D", "GLO:PRD_D", "GLO:ANO_H", "GLO:MES_H", "GLO:PRD_H",
                          "GLO:TIPO_INF", "GLO:CLASIF_INF", "GLO:ORIGEN_INF", "GLO:INDICE"})
      set(g, "");
    set("GLO:IND_AGRUPA", "0");
    set("GLO:DRIVERPEGAR", "||");
    // Starting empty means that a code table found through the queue was put there by the window's
    // own opening.
    vord55::GLO_QCL.free();
    grant("wel:acu672");
    add("AGC", {{"AGRUPACION", "G1"}, {"DESCRIPCION", "Grupo uno"}});
    add("AGC", {{"AGRUPACION", "G2"}, {"DESCRIPCION", "Grupo dos"}});
    add("NOM", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"DESCRIPCION", "Mensual"}});
    // Three years with two months each give six periods. In key order row 1 is 20230301, row 3 is
    // 20240301 and row 6 is 20250601; the tests choose them by these numbers.
    for (const char* ano : {"2023", "2024", "2025"})
      for (const char* mes : {"03", "06"})
        add("CPR", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"ANO", ano}, {"MES", mes}, {"PERIODO", "01"}});
    add("DTR", {{"INDICE", "Ccosto"}, {"DESCRIPCION", "Centro de Costo"}});
    // Codes such as 1199 and 9999 are absent, which is how the tests make the code list open.
    for (const char* cc : {"1101", "1102", "2101"}) add("DTS", {{"INDICE", "Ccosto"}, {"CODIGO", cc}});
    // These buffers are global and would carry a record from an earlier test into the first
    // lookup.
    vord55::Access_AGC.clear();
    vord55::Access_NOM.clear();
    vord55::Access_CPR.clear();
  }
  // An unused step usually means that an expected list or dialog never opened. The [0] in the two
  // messages is evaluated only on failure, when the list has an entry.
  rt::BYTE run(Script& s) {
    install(s);
    EXPECT_EQ(zelk::call_procedure("WEL:ACU672"), zelk::CallResult::Done);
    EXPECT_TRUE(headless->errors().empty()) << headless->errors()[0];
    EXPECT_TRUE(headless->unused_steps().empty()) << headless->unused_steps()[0];
    return rt::GLOBALRESPONSE.get();
  }
  static std::string global(const char* name) { return rt::Registry::global().find(name)->text(); }
  static void set(const char* name, const char* value) { rt::Registry::global().find(name)->set_text(value); }
  rt::ui::WindowView view() { return *headless->last_view(kTitle); }
  // The count is taken inside with(), so no reference to the queue outlives the call.
  static std::size_t queue_size() {
    return vord55::GLO_QCL.with([](const rt::Queue<vord55::QCL_Record>& q) { return q.records(); });
  }
};

// The values set first differ from the opening defaults, and "Sumario" and "Concepto" are not even
// among this window's choices, so the defaults seen later must come from the opening. The grouping
// flag starts as 0 from SetUp and must end as 1.
TEST_F(Acu672Test, EveryOpeningSetsItsOptionsAndTheClosingEmptiesTheQueue) {
  set("GLO:TIPO_INF", "Sumario");
  set("GLO:CLASIF_INF", "Concepto");
  set("GLO:ORIGEN_INF", "Mensual");
  set("GLO:CCOSTO_D", "1101");
  set("GLO:AGRUP_CPT_D", "G2");
  // The first cost centre's check finds "1199" missing from the code table of the queue's
  // "Ccosto", so the queue was refilled at the opening; the list is left without a choice.
  Script s;
  s.window(kTitle).type("?GLO:CCOSTO_H", "1199").press("Salir");
  s.window("QUENTO:BRWDTS").press("?Cancel");
  EXPECT_EQ(run(s), rt::RequestCancelled);
  const auto v = view();
  // Stops the test if controls are missing, as the checks below index up to control 29. Indexes
  // start at 0 and control numbers at 1, so controls[5] is control 6.
  ASSERT_EQ(v.controls.size(), 32u);
  EXPECT_EQ(v.controls[5].items, (std::vector<std::string>{"Detallado", "Resumido"}));
  EXPECT_EQ(v.controls[6].items, (std::vector<std::string>{"Periodo", "Ccosto"}));
  EXPECT_EQ(v.controls[4].items, (std::vector<std::string>{"Periodico", "Mensual"}));
  EXPECT_EQ(
      global("GLO:IND_AGRUPA") + global("GLO:TIPO_INF") + global("GLO:CLASIF_INF") + global("GLO:ORIGEN_INF"),
      "1DetalladoPeriodoPeriodico");
  // The grouping controls 2 to 4 and the period numbers 25 and 29 show because the opening ticks
  // the grouping and picks "Periodico".
  for (int n : {2, 3, 4, 25, 29}) EXPECT_TRUE(v.controls[n - 1].visible) << n;
  EXPECT_EQ(global("GLO:CCOSTO_D") + global("GLO:AGRUP_CPT_D"), "1101G2");  // as the last window left them
  // The typed code stays although it is not in the table and the list was cancelled.
  EXPECT_EQ(global("GLO:CCOSTO_H"), "1199");
  EXPECT_EQ(global("GLO:INDICE"), "Ccosto");
  for (const char* hint : {"?GLO:AGRUP_CPT_D", "?GLO:MES_D", "?GLO:PRD_H"})
    EXPECT_EQ(v.find(hint)->tip, std::string(hint) == "?GLO:AGRUP_CPT_D" ? "Valores " : "Periodo ") << hint;
  // Month and period cannot be typed, which is why the period tests type a year only and let the
  // lookup or the list supply the rest.
  for (const char* ro : {"?GLO:CLASE_NOM", "?GLO:MES_D", "?GLO:PRD_D", "?GLO:MES_H", "?GLO:PRD_H"})
    EXPECT_TRUE(v.find(ro)->readonly) << ro;
  // Nothing in the fixture has freed the queue since SetUp, so the window did it at its close.
  EXPECT_EQ(queue_size(), 0u);
}

TEST_F(Acu672Test, PerControlRulesReachTheirControls) {
  // The numbers are positions counted from 1. The names differ in case from those of the view, and
  // the rules must still find their controls.
  const std::pair<const char*, int> ruled[] = {
      {"?glo:agrup_cpt_d", 3}, {"?CallLookup", 4},    {"?GLO:TIPO_NOM", 12}, {"?GLO:CLASE_NOM", 13},
      {"?CallLookup:6", 14},   {"?glo:ccosto_d", 18}, {"?Button7", 19},      {"?glo:Ccosto_h", 20},
      {"?Button8", 21},        {"?glo:ano_d", 23},    {"?glo:mes_d", 24},    {"?glo:prd_d", 25},
      {"?CallLookup:4", 26},   {"?glo:ano_h", 27},    {"?glo:mes_h", 28},    {"?glo:Prd_h", 29},
      {"?CallLookup:5", 30},   {"?Button6", 31},      {"?Close", 32}};
  // With "D" the rule disables the control instead of hiding it.
  for (const auto& [name, number] : ruled) rule("wel:acu672", name, "1", "D");
  Script s;
  // Closed without pressing a button, because "?Close" is itself under a rule here.
  s.window(kTitle).close();
  run(s);
  const auto v = view();
  // One slot more than there are controls, so a control number can be the index; slot 0 stays
  // unused.
  std::vector<bool> disabled(v.controls.size() + 1, false);
  for (const auto& [name, number] : ruled) disabled[static_cast<std::size_t>(number)] = true;
  for (std::size_t n = 1; n <= v.controls.size(); ++n)
    EXPECT_EQ(v.controls[n - 1].disabled, disabled[n]) << n;
}

// Every route of "Informe", one after another in one window opened from the menu: it stays open
// after each report, and each report writes its lines of the one history row of its table. A
// grouping code stays stored while the grouping is not ticked.
TEST_F(Acu672Test, InformeReachesEachOfTheSixteenReportsFromTheMenu) {
  grant("welk:Mnu");
  // The ranges run from 20240301 to 20240601 and from 1101 to 2101, so the single history row of
  // each table lies inside them. The explicit std::pair of the first element fixes the type of the
  // rest.
  for (auto [g, v] : {std::pair{"GLO:AGRUP_CPT_D", "G1"},
                      {"GLO:TIPO_NOM", "01"},
                      {"GLO:CLASE_NOM", "M1"},
                      {"GLO:ANO_D", "2024"},
                      {"GLO:MES_D", "03"},
                      {"GLO:PRD_D", "01"},
                      {"GLO:ANO_H", "2024"},
                      {"GLO:MES_H", "06"},
                      {"GLO:PRD_H", "01"},
                      {"GLO:CCOSTO_D", "1101"},
                      {"GLO:CCOSTO_H", "2101"}})
    set(g, v);
  add("VSV", {{"IDVARIABLE", "Rpt:Logo"}});
  // Puts concept 0001 in grouping G1, so the grouped routes select the same history row as the
  // ungrouped ones.
  add("CAD", {{"AGRUPACION", "G1"}, {"CONCEPTO", "0001"}, {"SIGNO", "+"}});
  add("CPT", {{"CONCEPTO", "0001"}, {"DESCRIPCION", "Sueldo"}, {"TIPO", "1"}});
  add("CCO", {{"CCOSTO", "1101"}, {"DESCRIPCION", "Gerencia"}});
  add("HCC", {{"ANO", "2024"},
              {"MES", "03"},
              {"PERIODO", "01"},
              {"CCOSTO", "1101"},
              {"CONCEPTO", "0001"},
              {"HORAS", "8"},
              {"VALOR", "100"}});
  // The monthly history has no period number; otherwise the row matches the periodic one.
  add("HCM", {{"ANO", "2024"},
              {"MES", "03"},
              {"CCOSTO", "1101"},
              {"CONCEPTO", "0001"},
              {"HORAS", "8"},
              {"VALOR", "100"}});
  // Four options of two values each give the sixteen rows. "Periodico" leads to the HCC reports
  // and "Mensual" to the HCM ones, the grouping and the classification pick the number, and
  // "Resumido" turns the final R into SR: Mensual, ungrouped, Ccosto, Resumido gives WEL:HCM644SR.
  struct Route {
    const char* origen;
    bool agrupa;
    const char* clasif;
    const char* tipo;
    const char* report;
  } routes[] = {
      {"Periodico", true, "Periodo", "Detallado", "WEL:HCC671R"},
      {"Periodico", true, "Periodo", "Resumido", "WEL:HCC671SR"},
      {"Periodico", true, "Ccosto", "Detallado", "WEL:HCC672R"},
      {"Periodico", true, "Ccosto", "Resumido", "WEL:HCC672SR"},
      {"Periodico", false, "Periodo", "Detallado", "WEL:HCC673R"},
      {"Periodico", false, "Periodo", "Resumido", "WEL:HCC673SR"},
      {"Periodico", false, "Ccosto", "Detallado", "WEL:HCC674R"},
      {"Periodico", false, "Ccosto", "Resumido", "WEL:HCC674SR"},
      {"Mensual", true, "Periodo", "Detallado", "WEL:HCM641R"},
      {"Mensual", true, "Periodo", "Resumido", "WEL:HCM641SR"},
      {"Mensual", true, "Ccosto", "Detallado", "WEL:HCM642R"},
      {"Mensual", true, "Ccosto", "Resumido", "WEL:HCM642SR"},
      {"Mensual", false, "Periodo", "Detallado", "WEL:HCM643R"},
      {"Mensual", false, "Periodo", "Resumido", "WEL:HCM643SR"},
      {"Mensual", false, "Ccosto", "Detallado", "WEL:HCM644R"},
      {"Mensual", false, "Ccosto", "Resumido", "WEL:HCM644SR"},
  };
  Script s;
  s.window("WELK:MNU").press("?InformesAcumuladosPorAgrupacióndeConceptosPorCentrodeCosto");
  // The reference collects the steps of this one window through the whole loop, while the dialogs'
  // steps are added to the script in between.
  auto& w = s.window(kTitle);
  std::vector<std::string> expected;
  for (const Route& r : routes) {
    // Each report needs its own right, under the key held in the procedure table.
    grant(std::string(zelk::find_procedure(r.report)->key));
    // All four options are set at every turn, since the open window still holds the choices of the
    // previous route.
    w.choose("?GLO:ORIGEN_INF", r.origen)
        .check("?GLO:IND_AGRUPA", r.agrupa)
        .choose("?GLO:CLASIF_INF", r.clasif)
        .choose("?GLO:TIPO_INF", r.tipo)
        .press("Informe");
    // The dialogs share one title and are used in the order added, which is the route order.
    // Skipping four characters drops "WEL:", so the first file is named HCC671R.
    s.window("Destino del Informe")
        .choose("?KEP:DESTINO", "Archivo")
        .type("?KEP:TMPFILE", dir->file(r.report + 4))
        .press("?Aceptar");
    expected.push_back(r.report);
  }
  w.press("Salir");
  install(s);
  ASSERT_EQ(zelk::call_procedure("WELK:MNU"), zelk::CallResult::Done);
  // The records and files below are complete only when the threads started from the menu have
  // ended.
  rt::wait_for_threads(60000);
  std::vector<std::string> ran, windows;
  for (const auto& rec : headless->windows()) {
    // Each report is recognised by its progress window, and the records keep the order in which
    // they opened.
    if (rec.structure == "ProgressWindow") ran.push_back(rec.procedure);
    if (rec.title == kTitle) windows.push_back(rec.procedure);
  }
  // A single entry shows that all the reports came from one opening of the window.
  EXPECT_EQ(windows, std::vector<std::string>{"WEL:ACU672"});
  EXPECT_EQ(ran, expected);
  for (const Route& r : routes) {
    std::ifstream lines(dir->file(std::string(r.report + 4) + ".syt"));
    std::string first;
    // A first line of one character or none does not count as report output.
    EXPECT_TRUE(std::getline(lines, first) && first.size() > 1) << r.report;
  }
  EXPECT_TRUE(headless->errors().empty()) << headless->errors()[0];
  EXPECT_TRUE(headless->unused_steps().empty()) << headless->unused_steps()[0];
}

TEST_F(Acu672Test, InformeWithTheGroupingTickedAndNoCodeAsksForIt) {
  Script s;
  // No other preparation is needed: the opening ticks the grouping and SetUp left its code blank.
  s.window(kTitle).press("Informe").press("Salir");
  run(s);
  const auto messages = headless->messages();
  ASSERT_EQ(messages.size(), 1u);
  // The trailing space is part of the text compared.
  EXPECT_EQ(messages[0].request.box.text, "Debe Indicar Agrupacion ");
  EXPECT_EQ(messages[0].request.box.caption, "");
  EXPECT_EQ(messages[0].request.box.icon, rt::ui::Icon::Information);
  EXPECT_EQ(messages[0].request.box.buttons, rt::ui::ButtonOk);
  // Control 3 is the entry of the grouping code.
  EXPECT_EQ(view().focus, 3);
  for (const auto& rec : headless->windows()) EXPECT_NE(rec.title, "Destino del Informe");
}

// The grouping controls follow the check box; the period numbers hide for the monthly history
// and keep their values.
TEST_F(Acu672Test, TogglesShowAndHideTheirControls) {
  set("GLO:PRD_D", "01");
  set("GLO:PRD_H", "02");
  struct Case {
    bool agrupa;
    const char* origen;
    std::vector<int> hidden;
  } cases[] = {
      {false, "Periodico", {2, 3, 4}},
      {true, "Mensual", {25, 29}},
      {false, "Mensual", {2, 3, 4, 25, 29}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.origen);
    Script s;
    // The box is first set to the opposite value, so the wanted one is always a real change.
    // Ticking it directly would change nothing, because it is already ticked at the opening.
    s.window(kTitle)
        .check("?GLO:IND_AGRUPA", !c.agrupa)
        .check("?GLO:IND_AGRUPA", c.agrupa)
        .choose("?GLO:ORIGEN_INF", c.origen)
        .press("Salir");
    run(s);
    const auto v = view();
    // Every control is compared, so one hidden by mistake fails the test as well.
    for (int n = 1; n <= 32; ++n)
      EXPECT_EQ(v.controls[n - 1].hidden, std::count(c.hidden.begin(), c.hidden.end(), n) > 0) << n;
    EXPECT_EQ(global("GLO:PRD_D") + global("GLO:PRD_H"), "0102");
  }
}

// The first period's year typed compares the years alone, strictly; its "..." fills the last
// period only when the last year is blank. The periods come from the list (the CPR buffer holds
// no period at first), in key order: 2023 03, 2023 06, 2024 03, 2024 06, 2025 03, 2025 06.
TEST_F(Acu672Test, TheFirstPeriodsTwoRules) {
  // In the first row, row 3 of the list is 20240301 and the last period is 20230301; 2024 is
  // greater than 2023, so year, month and period are all copied. In the second, 20240601 is chosen
  // against 20240301, and equal years copy nothing.
  struct Case {
    const char* what;
    const char* last;  // year, month, period before
    bool button;
    int row;
    const char* last_after;
  } cases[] = {
      {"typed, a later year copies the whole period", "20230301", false, 3, "20240301"},
      {"typed, a later month of the same year copies nothing", "20240301", false, 4, "20240301"},
      {"typed, a blank last year takes it", "", false, 2, "20230601"},
      {"typed, an earlier year copies nothing", "20250601", false, 1, "20250601"},
      {"the button, a later year copies nothing", "20230301", true, 6, "20230301"},
      {"the button, a blank last year takes it", "", true, 5, "20250301"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The blank case is handled apart because substr(4, 2) on an empty string throws.
    const std::string last = c.last;
    set("GLO:ANO_H", last.empty() ? "" : last.substr(0, 4).c_str());
    set("GLO:MES_H", last.empty() ? "" : last.substr(4, 2).c_str());
    set("GLO:PRD_H", last.empty() ? "" : last.substr(6, 2).c_str());
    vord55::Access_CPR.clear();
    Script s;
    if (c.button)
      s.window(kTitle).press("?CallLookup:4").press("Salir");
    else
      s.window(kTitle).type("?GLO:ANO_D", "1999").press("Salir");
    // Both ways lead to this list: the button opens it directly, and 1999 opens it because no
    // stored period has that year.
    s.window("NOM:SLCCPR1").choose_row("?List", c.row).press("?Select");
    run(s);
    EXPECT_EQ(global("GLO:ANO_H") + global("GLO:MES_H") + global("GLO:PRD_H"), c.last_after);
  }
}

// A year is looked up within the window's payroll, with the month and period shown beside it,
// whatever another payroll's lookup left in the period buffer; a year alone opens the window's
// payroll's list.
TEST_F(Acu672Test, AYearIsLookedUpWithinTheWindowsPayroll) {
  // The second payroll also has the year 2024, but with month 09 and period 02, so a lookup in the
  // wrong payroll shows in the result.
  add("NOM", {{"TIPO_NOM", "03"}, {"CLASE_NOM", "M1"}, {"DESCRIPCION", "Semanal"}});
  for (const char* ano : {"2023", "2024"})
    add("CPR", {{"TIPO_NOM", "03"}, {"CLASE_NOM", "M1"}, {"ANO", ano}, {"MES", "09"}, {"PERIODO", "02"}});
  struct Case {
    const char* what;
    const char *mes, *prd;  // shown beside the year
    int row;                // of the list that opens; 0: none opens
    const char* after;
  } cases[] = {
      {"the month and period shown", "06", "01", 0, "20240601"},
      {"a year alone: the list of the window's payroll", "", "", 1, "20230301"},
  };
  // The last year is set to 2030 at every turn so that the first period's follow rule has nothing
  // to copy.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set("GLO:TIPO_NOM", "01");
    set("GLO:CLASE_NOM", "M1");
    set("GLO:MES_D", c.mes);
    set("GLO:PRD_D", c.prd);
    set("GLO:ANO_H", "2030");
    vord55::Access_CPR.clear();
    // Filled after the clear, which would wipe it. If the lookup used these leftovers, 2024 would
    // give 20240902 instead of 20240601.
    vord55::CPR.TIPO_NOM = "03";  // as the other payroll's window left it
    vord55::CPR.CLASE_NOM = "M1";
    vord55::CPR.MES = "09";
    vord55::CPR.PERIODO = "02";
    Script s;
    s.window(kTitle).type("?GLO:ANO_D", "2024").press("Salir");
    // Row 1 is 20230301 in payroll 01 but 20230902 in payroll 03, so the result tells whose list
    // opened. The chosen row also replaces the typed 2024.
    if (c.row) s.window("NOM:SLCCPR1").choose_row("?List", c.row).press("?Select");
    run(s);
    EXPECT_EQ(global("GLO:ANO_D") + global("GLO:MES_D") + global("GLO:PRD_D"), c.after);
  }
}

TEST_F(Acu672Test, TheFirstCostCentreRaisesALastOneBelowIt) {
  struct Case {
    const char* last_before;
    const char* first;
    const char* last_after;
  } cases[] = {{"1101", "2101", "2101"}, {"2101", "1102", "2101"}, {"", "1101", "1101"}};
  // 1101 lies below 2101 and is raised to it; 2101 is above 1102 and stays; a blank last code
  // counts as below and takes 1101.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " after " + c.last_before);
    set("GLO:CCOSTO_H", c.last_before);
    Script s;
    s.window(kTitle).type("?GLO:CCOSTO_D", c.first).press("Salir");
    run(s);
    EXPECT_EQ(global("GLO:CCOSTO_D") + global("GLO:CCOSTO_H"), std::string(c.first) + c.last_after);
  }
  // The last cost centre moves nothing.
  Script s;
  // The first cost centre is still 1101 from the last case of the loop, so the expected text
  // depends on the order of the cases.
  s.window(kTitle).type("?GLO:CCOSTO_H", "1101").press("Salir");
  run(s);
  EXPECT_EQ(global("GLO:CCOSTO_D") + global("GLO:CCOSTO_H"), "11011101");
  set("GLO:CCOSTO_D", "2101");
  Script t;
  // The last code now lies below the first, 1102 against 2101, and both stay as they are.
  t.window(kTitle).type("?GLO:CCOSTO_H", "1102").press("Salir");
  run(t);
  EXPECT_EQ(global("GLO:CCOSTO_D") + global("GLO:CCOSTO_H"), "21011102");
}

// A code that is not there opens its list; leaving it without a choice puts the focus back into
// the entry and keeps the typed text.
TEST_F(Acu672Test, ACancelledListPutsTheFocusBack) {
  // The control numbers are the same positions the rules test uses for these entries.
  struct Case {
    const char* entry;
    const char* typed;
    const char* list;
    int control;
  } cases[] = {
      {"?GLO:AGRUP_CPT_D", "ZZ", "FSK:BRWAGC", 3},
      {"?GLO:TIPO_NOM", "99", "NOM:SLCNOM", 12},
      {"?GLO:CCOSTO_D", "9999", "QUENTO:BRWDTS", 18},
      {"?GLO:ANO_H", "1999", "NOM:SLCCPR1", 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    Script s;
    // The window is closed without pressing a button, so the focus read afterwards is where the
    // cancelled list left it.
    s.window(kTitle).type(c.entry, c.typed).close();
    s.window(c.list).press("?Cancel");
    run(s);
    EXPECT_EQ(view().focus, c.control);
    // Skipping the leading "?" of the control name gives the name of the global behind it.
    EXPECT_EQ(global(c.entry + 1), c.typed);
  }
}

}  // namespace
