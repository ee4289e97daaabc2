// WEL:ACU680, "Por Agrupacion de Conceptos": the defaults of every opening, the lookups, the check
// that the grouping has a concept, the routing of "Informe" and the menu item that opens it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "kep55/kep55.h"
#include "rt/registry.h"
#include "rt/report/fonts.h"
#include "rt/report/wmf.h"
#include "rt/text.h"
#include "rt/thread.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"
#include "support/page_text.h"

namespace {

using rt::ui::Script;

constexpr const char* kTitle = "Por Agrupacion de Conceptos";

class Acu680Test : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    for (const char* g : {"GLO:AGRUP_CPT_D", "GLO:TIPO_NOM", "GLO:CLASE_NOM", "GLO:ANO_D", "GLO:MES_D",
                          "GLO:PRD_D", "GLO:ANO_H", "GLO:MES_H", "GLO:PRD_H", "GLO:TIPO_INF"})
      set(g, "");
    set("GLO:SINNOM", "0");
    grant("wel:acu680");
    add("NOM", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"DESCRIPCION", "Mensual"}});
    for (const char* m : {"01", "02", "03"})
      add("CPR", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"ANO", "2024"}, {"MES", m}, {"PERIODO", "01"}});
    for (const char* g : {"G1", "G10", "G2", "G3"}) add("AGC", {{"AGRUPACION", g}, {"DESCRIPCION", "A"}});
    // G1 has no line (G10, which follows it in key order, has one); G2 only a blank concept;
    // G3 a blank concept and then a concept.
    add("CAD", {{"AGRUPACION", "G10"}, {"CONCEPTO", "0007"}, {"SIGNO", "+"}});
    add("CAD", {{"AGRUPACION", "G2"}, {"CONCEPTO", ""}, {"SIGNO", "+"}});
    add("CAD", {{"AGRUPACION", "G3"}, {"CONCEPTO", ""}, {"SIGNO", "+"}});
    add("CAD", {{"AGRUPACION", "G3"}, {"CONCEPTO", "0007"}, {"SIGNO", "+"}});
    add("TNM", {{"TIPO_NOM", "01"}});
    vord55::Access_CPR.clear();
    vord55::Access_NOM.clear();
  }
  rt::BYTE run(Script& s) {
    install(s);
    EXPECT_EQ(zelk::call_procedure("WEL:ACU680"), zelk::CallResult::Done);
    return rt::GLOBALRESPONSE.get();
  }
  static std::string global(const char* name) { return rt::Registry::global().find(name)->text(); }
  static void set(const char* name, const char* value) { rt::Registry::global().find(name)->set_text(value); }
  rt::ui::WindowView view() { return *headless->last_view(kTitle); }
  // One row of G3's concept in January 2024, and the window's globals for G3 over the quarter.
  void OneRowOfG3InTheFirstQuarter() {
    add("CPT", {{"CONCEPTO", "0007"}, {"DESCRIPCION", "Bono"}, {"TIPO", "1"}});
    add("ACU", {{"EMPLEADO", "E001"},
                {"CONCEPTO", "0007"},
                {"ANO", "2024"},
                {"MES", "01"},
                {"PERIODO", "01"},
                {"TIPO_NOM", "01"},
                {"CLASE_NOM", "M1"},
                {"HORAS", "8"},
                {"VALOR", "1000"}});
    set("GLO:AGRUP_CPT_D", "G3");
    set("GLO:TIPO_NOM", "01");
    set("GLO:CLASE_NOM", "M1");
    set("GLO:ANO_D", "2024");
    set("GLO:MES_D", "01");
    set("GLO:PRD_D", "01");
    set("GLO:ANO_H", "2024");
    set("GLO:MES_H", "03");
    set("GLO:PRD_H", "01");
  }
};

TEST_F(Acu680Test, EveryOpeningOffersTheAnnualSummaryAndSelectsDetallado) {
  set("GLO:TIPO_INF", "Sumario");
  set("GLO:AGRUP_CPT_D", "G3");
  set("GLO:ANO_D", "2023");
  Script s;
  s.window(kTitle).press("Salir");
  EXPECT_EQ(run(s), rt::RequestCancelled);
  auto v = view();
  ASSERT_EQ(v.controls.size(), 21u);
  EXPECT_EQ(v.controls[5].name, "?GLO:TIPO_INF");
  EXPECT_EQ(v.controls[5].items, (std::vector<std::string>{"Detallado", "Resumido", "Resumido Anual"}));
  EXPECT_EQ(v.controls[5].value, "Detallado");
  EXPECT_EQ(global("GLO:TIPO_INF"), "Detallado");
  // Nothing else is reset: the other globals keep what the last window left.
  EXPECT_EQ(global("GLO:AGRUP_CPT_D"), "G3");
  EXPECT_EQ(global("GLO:ANO_D"), "2023");
  EXPECT_TRUE(v.controls[6].readonly);    // the class
  EXPECT_TRUE(v.controls[11].readonly);   // month and period of the first period
  EXPECT_FALSE(v.controls[20].readonly);  // the last period's month is typed
  EXPECT_TRUE(headless->errors().empty());
}

TEST_F(Acu680Test, ControlRulesReachTheControlsTheyName) {
  // Each rule name, as the rules store it, with the control it governs; the check box, the
  // report-type list and the prompts have none.
  const std::pair<const char*, int> names[] = {
      {"?glo:agrup_cpt_d", 1}, {"?CallLookup", 2}, {"?CallLookup:2", 4}, {"?GLO:CLASE_NOM", 7},
      {"?GLO:TIPO_NOM", 8},    {"?glo:ano_d", 11}, {"?glo:mes_d", 12},   {"?glo:prd_d", 13},
      {"?CallLookup:5", 14},   {"?Button6", 16},   {"?Close", 17},       {"?glo:Prd_h", 18},
      {"?CallLookup:6", 19},   {"?glo:ano_h", 20}, {"?glo:mes_h", 21}};
  for (const auto& [name, control] : names) rule("wel:acu680", name, "1", " ");
  Script s;
  s.window(kTitle).close();
  run(s);
  auto v = view();
  std::set<int> hidden;
  for (const auto& [name, control] : names) hidden.insert(control);
  for (int n = 1; n <= 21; ++n) EXPECT_EQ(v.controls[n - 1].hidden, hidden.count(n) == 1) << n;
}

TEST_F(Acu680Test, LookupsFillTheGroupingThePayrollAndThePeriods) {
  Script s;
  s.window(kTitle)
      .type("?GLO:AGRUP_CPT_D", "ZZ")  // unknown: the list of groupings opens
      .press("?CALLLOOKUP:2")
      .press("?CALLLOOKUP:5")  // the last period is empty: it takes the whole first one
      .press("?CALLLOOKUP:6")
      .press("?CALLLOOKUP:5")  // a filled last period stays, even before the first
      .press("Salir");
  s.window("FSK:BRWAGC").choose_row("?List", 2).press("?Select");
  s.window("NOM:SLCNOM").choose_row("?List", 1).press("?Select");
  s.window("NOM:SLCCPR1").choose_row("?List", 2).press("?Select");
  s.window("NOM:SLCCPR1").choose_row("?List", 1).press("?Select");
  s.window("NOM:SLCCPR1").choose_row("?List", 3).press("?Select");
  run(s);
  EXPECT_EQ(global("GLO:AGRUP_CPT_D"), "G10");
  EXPECT_EQ(global("GLO:TIPO_NOM") + global("GLO:CLASE_NOM"), "01M1");
  EXPECT_EQ(global("GLO:ANO_D") + global("GLO:MES_D") + global("GLO:PRD_D"), "20240301");
  EXPECT_EQ(global("GLO:ANO_H") + global("GLO:MES_H") + global("GLO:PRD_H"), "20240101");
  EXPECT_TRUE(headless->errors().empty()) << headless->errors()[0];
  EXPECT_TRUE(headless->unused_steps().empty());
}

TEST_F(Acu680Test, AGroupingWithoutAConceptStopsInformeWithItsCode) {
  struct Case {
    const char* code;
    const char* text;
  } cases[] = {{"", " Agrupacion  sin conceptos "},
               {"G1", " Agrupacion G1 sin conceptos "},  // the next grouping's lines do not count
               {"G2", " Agrupacion G2 sin conceptos "},  // only a blank concept
               {"G9", " Agrupacion G9 sin conceptos "}};
  grant("wel:acu680r");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    set("GLO:AGRUP_CPT_D", c.code);
    kep55::KEP_PROCESO = "";
    Script s;
    s.window(kTitle).press("Informe").answer(rt::ui::ButtonOk, "sin conceptos").close();
    run(s);
    const auto msgs = headless->messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].request.box.text, c.text);
    EXPECT_EQ(msgs[0].request.box.caption, "");
    EXPECT_EQ(msgs[0].request.box.icon, rt::ui::Icon::Question);
    EXPECT_EQ(msgs[0].request.box.buttons, unsigned(rt::ui::ButtonOk));
    EXPECT_EQ(view().focus, 1);                               // back in the grouping entry
    EXPECT_EQ(kep55::KEP_PROCESO.get().str(), "wel:acu680");  // no report took over
    EXPECT_TRUE(headless->unused_steps().empty());
  }
}

TEST_F(Acu680Test, InformeRoutesByTheExactReportType) {
  struct Case {
    const char* tipo;
    const char* key;
  } cases[] = {{"Detallado", "wel:acu680r"}, {"Resumido", "wel:acu685r"}, {"Resumido Anual", "wel:acu685ar"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tipo);
    grant(c.key);
    set("GLO:AGRUP_CPT_D", "G3");  // a blank concept first, then one: the check passes
    kep55::KEP_PROCESO = "";
    Script s;
    s.window(kTitle).choose("?GLO:TIPO_INF", c.tipo).press("Informe").press("Salir");
    s.window("Destino del Informe").press("?Cancelar");
    run(s);
    EXPECT_EQ(kep55::KEP_PROCESO.get().str(), c.key);
    EXPECT_TRUE(headless->messages().empty());
    EXPECT_TRUE(headless->unused_steps().empty());  // the window stayed open for "Salir"
  }
}

// The summary's caption "Seleccion  Desde  Hasta" stands over the first and the last period:
// year, month and period of the first begin under "Desde" and end before "Hasta".
TEST_F(Acu680Test, TheSummarysPeriodsStandUnderTheirCaption) {
  OneRowOfG3InTheFirstQuarter();
  grant("wel:acu685r");
  const std::string base = dir->file("caption");
  Script s;
  s.window(kTitle).choose("?GLO:TIPO_INF", "Resumido").press("Informe").press("Salir");
  s.window("Destino del Informe")
      .choose("?KEP:DESTINO", "MetaFile")
      .type("?KEP:TMPFILE", base)
      .press("?Aceptar");
  run(s);
  rt::report::WmfPage page;
  ASSERT_TRUE(rt::report::read_wmf_file(base + "001.wmf", page));
  zelktest::ExpectPeriodsUnderCaption(page, "Periodos :");
}

// A statement the database refuses, the run going on after its stop box: the grouping lines
// (refused before any row is read) show the code, a blank and the driver's text; the selection
// goes to the clipboard and shows " ACU " and the driver's text. Either way no row is read and
// no page is made.
TEST_F(Acu680Test, RefusedStatementsStopTheGroupingReportsWithoutRows) {
  OneRowOfG3InTheFirstQuarter();
  struct Case {
    const char* report;
    const char* when;  // the step of the run after which the table changes
    const char* table;
    const char* column;
    bool selection;  // the selection is refused, not the grouping lines
  } cases[] = {
      {"WEL:ACU680R", "open ProgressWindow", "ACU", "PERIODO", true},
      {"WEL:ACU685R", "open ProgressWindow", "ACU", "PERIODO", true},
      {"WEL:ACU685AR", "open ProgressWindow", "ACU", "PERIODO", true},
      {"WEL:ACU680R", "closed \"Destino del Informe\"", "CAD", "CONCEPTO", false},
      {"WEL:ACU685AR", "closed \"Destino del Informe\"", "CAD", "CONCEPTO", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.report) + " " + c.table);
    grant(std::string(zelk::find_procedure(c.report)->key));
    const std::string base = dir->file("refused");
    Script s;
    s.window("Destino del Informe")
        .choose("?KEP:DESTINO", "MetaFile")
        .type("?KEP:TMPFILE", base)
        .press("?Aceptar");
    s.on_message("no such column", rt::ui::ButtonIgnore);
    install(s);
    const std::string table(c.table), column(c.column);
    bool changed = false;
    headless->set_log([&](const std::string& line) {
      if (!changed && line.rfind(c.when, 0) == 0)
        changed = db->exec("ALTER TABLE " + table + " RENAME COLUMN " + column + " TO OTRO").ok();
    });
    ASSERT_EQ(zelk::call_procedure(c.report), zelk::CallResult::Done);
    headless->set_log({});
    ASSERT_TRUE(changed);
    ASSERT_TRUE(db->exec("ALTER TABLE " + table + " RENAME COLUMN OTRO TO " + column).ok());
    std::vector<std::string> stops;
    for (const auto& m : headless->messages())
      if (m.request.box.text.find("no such column") != std::string::npos) stops.push_back(m.request.box.text);
    ASSERT_EQ(stops.size(), 1u);
    if (c.selection) {
      EXPECT_NE(stops[0].find(" ACU "), std::string::npos) << stops[0];
      ASSERT_EQ(headless->clipboard_writes().size(), 1u);
      EXPECT_EQ(headless->clipboard_writes()[0].rfind(" SELECT * FROM ACU  WHERE  ACU.TIPO_NOM   = '01'", 0),
                0u);
    } else {
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(stops[0][0]))) << stops[0];
      EXPECT_NE(stops[0].find(" no such column"), std::string::npos) << stops[0];
      EXPECT_TRUE(headless->clipboard_writes().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(base + "001.wmf"));
  }
}

TEST_F(Acu680Test, TheMenuItemOpensTheWindowOnItsOwnThread) {
  grant("welk:Mnu");
  Script s;
  s.window("Módulo de Informes").press("Por &Agrupacion de Conceptos  ");
  s.window(kTitle).press("Salir");
  install(s);
  zelk::call_procedure("WELK:MNU");
  ASSERT_TRUE(rt::wait_for_threads(10000));
  bool opened = false;
  for (const auto& w : headless->windows())
    if (w.procedure == "WEL:ACU680" && w.last.title == kTitle) opened = true;
  EXPECT_TRUE(opened);
  EXPECT_TRUE(headless->errors().empty());
  EXPECT_TRUE(headless->unused_steps().empty());
}

}  // namespace
