// WEL:RDV600, "Distribucion de Centros de Costo": its controls, positions and the defaults of every
// opening, the per-control rules, the grouping controls shown and hidden with the check box, the
// range and period rules, the grouping check of "Informe", the eight routes, the classification
// queue it fills and empties, and the menu item.
#include <gtest/gtest.h>

#include "kep55/kep55.h"
#include "rt/registry.h"
#include "rt/text.h"
#include "support/distribution_fixture.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"

namespace {

using rt::ui::Script;

// The scripts and the view lookups both find the window by this title.
constexpr const char* kTitle = "Distribucion de Centros de Costo";

class Rdv600Test : public zelktest::DistributionTest {
 protected:
  void SetUp() override {
    DistributionTest::SetUp();
    // The registry outlives a single test, so every global the window works with is blanked. The
    // grouping flag is set to 0 as well, so a ticked check box after opening can only come from
    // the window itself.
    for (const char* g :
         {"GLO:TIPO_NOM", "GLO:CLASE_NOM", "GLO:ANO_D", "GLO:MES_D", "GLO:PRD_D", "GLO:ANO_H", "GLO:MES_H",
          "GLO:PRD_H", "GLO:CCOSTO_D", "GLO:CCOSTO_H", "GLO:AGRUP_CPT_D", "GLO:TIPO_INFOR", "GLO:CLASIF_INF"})
      set(g, "");
    set("GLO:IND_AGRUPA", "0");
    grant("wel:RDV600");
    add("NOM", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"DESCRIPCION", "Mensual"}});
    for (const char* m : {"01", "02", "03"})
      add("CPR", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"ANO", "2024"}, {"MES", m}, {"PERIODO", "01"}});
    add("AGC", {{"AGRUPACION", "G001"}, {"DESCRIPCION", "Grupo"}});
    // Codes used below that are not in this set, such as 1105, make the window open its code
    // table.
    cost_centre_codes({"1101", "1102", "2101"});
    // A payroll entry copies the class from the NOM buffer, so what an earlier test left in these
    // buffers could otherwise show up in this one.
    vord55::Access_CPR.clear();
    vord55::Access_NOM.clear();
  }
  rt::BYTE run(Script& s) { return run_window("WEL:RDV600", s); }
  // Returns a copy of the latest view, and the window must have opened at least once. A pointer
  // that find returns on the temporary is good only within the same statement, so tests that need
  // it longer keep the view in a variable first.
  rt::ui::WindowView view() { return *headless->last_view(kTitle); }
};

// The type and classification are set beforehand to the values that are not the defaults, so the
// checks at the end show that opening the window overwrites them, while the first cost centre is
// kept.
TEST_F(Rdv600Test, ControlsPositionsAndTheDefaultsOfEveryOpening) {
  set("GLO:TIPO_INFOR", "Resumido");
  set("GLO:CLASIF_INF", "Ccosto");
  set("GLO:CCOSTO_D", "1102");
  Script s;
  s.window(kTitle).type("?GLO:CCOSTO_H", "1105").press("Salir");  // missing: its code table opens
  s.window("QUENTO:BRWDTS").press("?Cancel");
  EXPECT_EQ(run(s), rt::RequestCancelled);
  const auto v = view();
  struct Control {
    const char* name;
    int x, y;
  } controls[] = {{"?GLO:IND_AGRUPA", 26, 6},
                  {"?GLO:AGRUP_CPT_D:PROMPT", 143, 6},
                  {"?GLO:AGRUP_CPT_D", 187, 6},
                  {"?CALLLOOKAGR", 213, 6},
                  {"?GLO:TIPO_INFOR:PROMPT", 14, 24},
                  {"?GLO:TIPO_INFOR", 71, 24},
                  {"?GLO:CLASIF_INF", 71, 40},
                  {"?GLO:CLASIF_INF:PROMPT", 15, 40},
                  {"?GLO:TIPO_NOM:PROMPT", 40, 56},
                  {"?GLO:TIPO_NOM", 71, 56},
                  {"?GLO:CLASE_NOM", 89, 56},
                  {"?CALLLOOKNMN", 107, 56},
                  {"?STRING1", 96, 68},
                  {"?STRING2", 178, 68},
                  {"?GLO:CCOSTO_D:PROMPT", 29, 80},
                  {"?GLO:CCOSTO_D", 92, 80},
                  {"?BUTTON7", 154, 80},
                  {"?GLO:CCOSTO_H", 177, 80},
                  {"?BUTTON8", 238, 80},
                  {"?GLO:ANO_D:PROMPT", 57, 92},
                  {"?GLO:ANO_D", 92, 92},
                  {"?GLO:MES_D", 118, 92},
                  {"?GLO:PRD_D", 136, 92},
                  {"?CALLLOOKPRDINI", 154, 92},
                  {"?GLO:ANO_H", 177, 92},
                  {"?GLO:MES_H", 202, 92},
                  {"?GLO:PRD_H", 220, 92},
                  {"?CALLLOOKPRDFNL", 238, 92},
                  {"?BUTTON6", 54, 116},
                  {"?CLOSE", 189, 116}};
  // The count is asserted first because the loop indexes both lists together. Position in the
  // table matters as well: the n-th control of the window must be the n-th one here, with names
  // compared regardless of case.
  ASSERT_EQ(v.controls.size(), std::size(controls));
  for (std::size_t n = 0; n < std::size(controls); ++n) {
    EXPECT_TRUE(rt::equal_nocase(v.controls[n].name, controls[n].name)) << n + 1;
    EXPECT_EQ(v.controls[n].rect.x, controls[n].x) << controls[n].name;
    EXPECT_EQ(v.controls[n].rect.y, controls[n].y) << controls[n].name;
  }
  EXPECT_EQ(v.find("?GLO:CLASIF_INF")->items, (std::vector<std::string>{"Periodo", "Ccosto"}));
  EXPECT_EQ(v.find("?GLO:TIPO_INFOR")->items, (std::vector<std::string>{"Completo", "Resumido"}));
  EXPECT_TRUE(v.find("?GLO:IND_AGRUPA")->checked);
  for (const char* g : {"?GLO:AGRUP_CPT_D:PROMPT", "?GLO:AGRUP_CPT_D", "?CALLLOOKAGR"})
    EXPECT_TRUE(v.find(g)->visible);
  // These entries cannot be typed into; their values come from the payroll and period lookups or
  // from the rules of the window.
  for (const char* ro : {"?GLO:CLASE_NOM", "?GLO:MES_D", "?GLO:PRD_D", "?GLO:MES_H", "?GLO:PRD_H"})
    EXPECT_TRUE(v.find(ro)->readonly) << ro;
  // The three globals are joined to be checked at once: 1 for the ticked grouping, then Periodo,
  // then Completo.
  EXPECT_EQ(global("GLO:IND_AGRUPA") + global("GLO:CLASIF_INF") + global("GLO:TIPO_INFOR"),
            "1PeriodoCompleto");
  EXPECT_EQ(global("GLO:CCOSTO_D"), "1102");  // what the last window left
  EXPECT_EQ(global("GLO:INDICE"), "Ccosto");  // the queue held its entry while the window was open
  // Read after the window has closed, so it shows that the classification queue is emptied again
  // on the way out.
  EXPECT_EQ(vord55::GLO_QCL.records(), 0u);
  EXPECT_TRUE(headless->unused_steps().empty());
}

TEST_F(Rdv600Test, PerControlRulesReachTheirControls) {
  // The numbers are positions, counted from 1, in the control table of the test above: the
  // grouping code is 3 and the close button 30. Prompts, fixed texts, the check box and the two
  // drop lists are not in the list. A control added to the window in front of these shifts the
  // numbers.
  const std::vector<std::pair<const char*, int>> ruled = {
      {"?glo:agrup_cpt_d", 3}, {"?CallLookAgr", 4},   {"?GLO:TIPO_NOM", 10}, {"?GLO:CLASE_NOM", 11},
      {"?CallLookNmn", 12},    {"?glo:ccosto_d", 16}, {"?Button7", 17},      {"?glo:Ccosto_h", 18},
      {"?Button8", 19},        {"?glo:ano_d", 21},    {"?glo:mes_d", 22},    {"?glo:prd_d", 23},
      {"?CallLookPrdIni", 24}, {"?glo:ano_h", 25},    {"?glo:mes_h", 26},    {"?glo:Prd_h", 27},
      {"?CallLookPrdFnl", 28}, {"?Button6", 29},      {"?Close", 30}};
  expect_rules_hide("WEL:RDV600", kTitle, "wel:RDV600", ruled);
}

TEST_F(Rdv600Test, TheCheckBoxShowsAndHidesTheGroupingAndTheRangesFollowTheirStart) {
  set("GLO:CCOSTO_H", "1101");
  // The window opens with the grouping ticked, so unticking it is a real change. The cost centres
  // go from a blank first and 1101 to 1102 and 1102, then to 1102 and 1101, since only an entry of
  // the first one adjusts the other.
  Script s;
  s.window(kTitle)
      .check("?GLO:IND_AGRUPA", false)
      .type("?GLO:CCOSTO_D", "1102")  // the last cost centre below the first is raised to it
      .type("?GLO:CCOSTO_H", "1101")  // accepting the last never changes the first
      .press("?CALLLOOKPRDINI")       // the last year is blank: the last period takes the first
      .press("?CALLLOOKPRDINI")       // the last year is there: the last period stays
      .press("Salir");
  // One answer for each press of the lookup, in order. Row 2 is month 02 and goes into both
  // periods, because the last year is still blank. Row 3 is month 03 and goes into the first
  // period only, which leaves the last period before the first.
  s.window("NOM:SLCCPR1").choose_row("?List", 2).press("?Select");
  s.window("NOM:SLCCPR1").choose_row("?List", 3).press("?Select");
  run(s);
  const auto v = view();
  for (const char* g : {"?GLO:AGRUP_CPT_D:PROMPT", "?GLO:AGRUP_CPT_D", "?CALLLOOKAGR"})
    EXPECT_TRUE(v.find(g)->hidden);
  EXPECT_EQ(global("GLO:CCOSTO_D") + "-" + global("GLO:CCOSTO_H"), "1102-1101");
  EXPECT_EQ(global("GLO:ANO_D") + global("GLO:MES_D") + global("GLO:PRD_D"), "20240301");
  EXPECT_EQ(global("GLO:ANO_H") + global("GLO:MES_H") + global("GLO:PRD_H"), "20240201");  // stayed
  EXPECT_TRUE(headless->unused_steps().empty());

  // Ticked again, the grouping shows; a blank first cost centre still raises a last one below.
  set("GLO:CCOSTO_H", "");
  // The second window starts from the globals the first one left, except for the last cost centre,
  // blanked just above. Typing 2101 as the first therefore has to fill it.
  Script t;
  t.window(kTitle)
      .check("?GLO:IND_AGRUPA", false)
      .check("?GLO:IND_AGRUPA", true)
      .type("?GLO:CCOSTO_D", "2101")
      .press("Salir");
  run(t);
  for (const char* g : {"?GLO:AGRUP_CPT_D:PROMPT", "?GLO:AGRUP_CPT_D", "?CALLLOOKAGR"})
    EXPECT_FALSE(view().find(g)->hidden);
  EXPECT_EQ(global("GLO:CCOSTO_H"), "2101");
}

TEST_F(Rdv600Test, APayrollEntryCopiesTheClassOfThePayrollBufferAlsoWhenBlank) {
  // The value matches no payroll row of the fixture, so a class found in the global afterwards
  // need not come from a lookup of the blank code.
  vord55::NOM.CLASE_NOM = "Q7";
  Script s;
  s.window(kTitle).type("?GLO:TIPO_NOM", "").press("Salir");
  run(s);
  EXPECT_EQ(global("GLO:CLASE_NOM"), vord55::NOM.CLASE_NOM.str());
  // Two blanks would also compare equal above, so this makes sure that something was really
  // copied.
  EXPECT_FALSE(global("GLO:CLASE_NOM").empty());
}

// The same press of "Informe" is made twice with a blank grouping code. With the box ticked it
// stops at a message and no report starts; with the box unticked it goes through to the
// destination dialog of a report.
TEST_F(Rdv600Test, InformeDemandsAGroupingCodeOnlyWhenTheGroupingIsTicked) {
  Script s;
  s.window(kTitle).press("Informe").press("Salir");
  run(s);
  const auto shown = headless->messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].request.box.text, "Debe Indicar Agrupacion ");
  EXPECT_EQ(shown[0].request.box.caption, "");
  EXPECT_EQ(shown[0].request.box.icon, rt::ui::Icon::Information);
  EXPECT_EQ(shown[0].request.box.buttons, unsigned{rt::ui::ButtonOk});
  // Control 3 is the grouping code entry, so the user is put back where the code is missing.
  EXPECT_EQ(view().focus, 3);
  EXPECT_EQ(kep55::KEP_PROCESO.get().str(), "wel:RDV600");  // no report ran

  // Without the grouping a blank code is no matter.
  grant("wel:RDV673r");
  Script t;
  t.window(kTitle).check("?GLO:IND_AGRUPA", false).press("Informe").press("Salir");
  // Cancelling the destination is enough here: the dialog belongs to the report, so the report has
  // been reached without printing anything.
  t.window("Destino del Informe").press("?Cancelar");
  run(t);
  EXPECT_TRUE(headless->messages().empty());
  EXPECT_EQ(kep55::KEP_PROCESO.get().str(), "wel:RDV673r");
}

// Two types, with or without grouping, and two classifications make the eight combinations, each
// tied to the key of its own report.
TEST_F(Rdv600Test, TypeGroupingAndClassificationPickOneOfEightReports) {
  struct Case {
    const char* type;
    bool grouping;
    const char* classification;
    const char* key;
  } cases[] = {{"Completo", true, "Periodo", "wel:Rdv671r"},  {"Completo", true, "Ccosto", "wel:Rdv672r"},
               {"Completo", false, "Periodo", "wel:RDV673r"}, {"Completo", false, "Ccosto", "wel:RDV674r"},
               {"Resumido", true, "Periodo", "wel:Rdv675r"},  {"Resumido", true, "Ccosto", "wel:Rdv676r"},
               {"Resumido", false, "Periodo", "wel:Rdv677r"}, {"Resumido", false, "Ccosto", "wel:Rdv678r"}};
  set("GLO:AGRUP_CPT_D", "G001");  // never looked up: the report runs without further checks
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Script s;
    // Held by reference, because the steps added below must reach the entry inside the script; a
    // copy would take them and the script would never press "Informe".
    auto& w = s.window(kTitle).choose("?GLO:TIPO_INFOR", c.type).choose("?GLO:CLASIF_INF", c.classification);
    // Each opening ticks the box again whatever the case before left, so only the cases without
    // grouping need a step for it.
    if (!c.grouping) w.check("?GLO:IND_AGRUPA", false);
    w.press("Informe").press("Salir");
    expect_report_started("WEL:RDV600", s, c.key);
  }
}

TEST_F(Rdv600Test, TheMenuItemOpensTheWindow) {
  EXPECT_TRUE(menu_item_opens("?InformesDistribucióndeCentrosdeCosto", kTitle, "WEL:RDV600"));
}

}  // namespace
