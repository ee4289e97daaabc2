// The windows of the calendar and generic-table listings: their lookups, their range rules, the
// message of a missing range, the reports they call, and the menu items that open them.
#include <gtest/gtest.h>

#include <functional>

#include "kep55/kep55.h"
#include "report_case_runner.h"
#include "rt/thread.h"
#include "vord55/tables_payroll.h"
#include "vord55/tables_reference.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"

namespace zelktest {
namespace {

using rt::ui::Script;

// Drives the listing windows through scripted user steps and checks what they leave in the
// thread's globals and last views. A test grants the rights, adds the rows the lookups need, and
// writes a Script with one scene for each window expected to open; the script has to be installed
// before the procedure is called. Scenes with the same title are taken in the order they were
// written. The from and to values live in globals shared by window, report and test, so they are
// blanked before each test.
class ReferenceWindows : public ReportCases {
 protected:
  void SetUp() override {
    ReportCases::SetUp();
    // One loop can take these four addresses because the globals share a type; the policy codes
    // are blanked on their own below.
    for (auto* g : {&zelk::GLO_TIPO_D, &zelk::GLO_CLASE_D, &zelk::GLO_TIPO_H, &zelk::GLO_CLASE_H}) *g = "";
    zelk::GLO_TABGEN_D = "";
    zelk::GLO_TABGEN_H = "";
    vord55::Access_NOM.clear();
    vord55::Access_PLT.clear();
  }
  // Runs one window from opening to closing and requires that the script was used up. A failed
  // ASSERT leaves only this helper, so the calling test goes on to its own checks.
  void run(const char* procedure, Script& s) {
    install(s);
    ASSERT_EQ(zelk::call_procedure(procedure), zelk::CallResult::Done);
    // The first entry is read only when the expectation fails, and then the list has at least one;
    // the same holds for the unused steps below.
    EXPECT_TRUE(headless->errors().empty()) << headless->errors()[0];
    EXPECT_TRUE(headless->unused_steps().empty()) << headless->unused_steps()[0];
  }
  // Joins the range as type/class-type/class, so a range that is entirely blank reads "/-/".
  static std::string range() {
    return zelk::GLO_TIPO_D.get().str() + "/" + zelk::GLO_CLASE_D.get().str() + "-" +
           zelk::GLO_TIPO_H.get().str() + "/" + zelk::GLO_CLASE_H.get().str();
  }
};

TEST_F(ReferenceWindows, APayrollTypeBringsItsClassAndTheLastPayrollFollowsWhileItsClassIsBlank) {
  grant("Wel:nom601");
  for (auto [tipo, clase] : {std::pair{"01", "01"}, {"01", "02"}, {"02", "01"}})
    add("NOM",
        {{"TIPO_NOM", tipo}, {"CLASE_NOM", clase}, {"DESCRIPCION", std::string("Nómina ") + tipo + clase}});
  // The three NOM:SLCNOM scenes answer the three lookups in turn. The first goes to 01/01, moves
  // down and picks 01/02, which the blank last payroll copies. The second sets the last to 02/01.
  // The third changes the first to 01/01, and the last stays as it is because its class is now
  // filled, giving "01/01-02/01".
  Script s;
  s.window("Calendarios de Proceso por Nomina")
      .type("?GLO:TIPO_D", "01")  // not found with a blank class: the list, 01/02 chosen; the last follows
      .press("?CallLookup:2")     // 02/01 chosen for the last
      .press("?CallLookup")       // 01/01 chosen for the first; the last keeps its own
      .press("Salir");
  s.window("NOM:SLCNOM").type("?Locator", "01").key("Down").press("?Select");
  s.window("NOM:SLCNOM").type("?Locator", "02").press("?Select");
  s.window("NOM:SLCNOM").type("?Locator", "01").press("?Select");
  run("WEL:NOM601", s);
  EXPECT_EQ(range(), "01/01-02/01");
}

TEST_F(ReferenceWindows, AFromPolicyAlwaysGivesItsValueToTheTo) {
  grant("Wel:WinRptWAD");
  for (auto [code, type] :
       {std::pair{"P1", "TABLA GENERICA"}, {"P2", "Tabla Generica"}, {"P3", "LIQUIDACION"}})
    add("PLT", {{"POLITICA", code}, {"DESCRIPCION", std::string("Política ") + code}, {"TIPO", type}});
  // The steps run in the order written, which is what the cases test: setting the to before the
  // from shows it being overwritten, setting it after shows it being kept.
  struct Case {
    const char* what;
    std::function<void(rt::ui::Scene&)> steps;
    const char *from, *to;
    bool picks = true;  // the list, when it opens, picks P2; else it is cancelled
  } cases[] = {
      {"a typed from replaces a to already set",
       [](rt::ui::Scene& w) { w.type("?GLO:TABGEN_H", "P2").type("?GLO:TABGEN_D", "P1"); }, "P1", "P1"},
      {"a to never touches the from",
       [](rt::ui::Scene& w) { w.type("?GLO:TABGEN_D", "P1").type("?GLO:TABGEN_H", "P3"); }, "P1", "P3"},
      {"a blank from blanks the to",
       [](rt::ui::Scene& w) { w.type("?GLO:TABGEN_H", "P2").type("?GLO:TABGEN_D", ""); }, "", ""},
      {"a missing from opens the list; left without a choice, nothing changes",
       [](rt::ui::Scene& w) { w.type("?GLO:TABGEN_H", "P2").type("?GLO:TABGEN_D", "ZZ"); }, "ZZ", "P2",
       false},
      {"the from's list gives the to its pick too",
       [](rt::ui::Scene& w) { w.type("?GLO:TABGEN_H", "P1").press("?CallLookup"); }, "P2", "P2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both ends are blanked for each case, since SetUp runs once for the whole table and the
    // values of one case would reach the next.
    zelk::GLO_TABGEN_D = "";
    zelk::GLO_TABGEN_H = "";
    Script s;
    rt::ui::Scene& w = s.window("Informes de las Tablas Genericas");
    c.steps(w);
    w.press("Salir");
    // The list scene is scripted for every case although some never open the list. A typed P1, for
    // example, is found at once.
    if (c.picks)
      s.window("RUMDA:SLCPLT").type("?Locator", "P2").press("?Select");
    else
      s.window("RUMDA:SLCPLT").press("?Cancel");
    // Called directly rather than through run(), which would fail on the list scene that some
    // cases leave unused.
    install(s);
    ASSERT_EQ(zelk::call_procedure("WEL:WINRPTWAD"), zelk::CallResult::Done);
    EXPECT_EQ(zelk::GLO_TABGEN_D.get().str(), c.from);
    EXPECT_EQ(zelk::GLO_TABGEN_H.get().str(), c.to);
  }
}

TEST_F(ReferenceWindows, ThePolicyListOffersTheGenericTablesInAnyCase) {
  grant("Wel:WinRptWAD");
  for (auto [code, type] :
       {std::pair{"P1", "TABLA GENERICA"}, {"P2", "Tabla Generica"}, {"P3", "LIQUIDACION"}})
    add("PLT", {{"POLITICA", code}, {"DESCRIPCION", std::string("Política ") + code}, {"TIPO", type}});
  // Cancelling the list is enough, because its rows are read afterwards from the last view.
  Script s;
  s.window("Informes de las Tablas Genericas").press("?CallLookup:2").press("Salir");
  s.window("RUMDA:SLCPLT").press("?Cancel");
  run("WEL:WINRPTWAD", s);
  auto v = headless->last_view("RUMDA:SLCPLT");
  ASSERT_TRUE(v);
  std::vector<std::string> offered;
  // The first cell of a row holds the policy code, clipped so that trailing blanks do not count.
  // The order of the rows is checked as well.
  for (const auto& row : v->find("?List")->rows) offered.push_back(rt::clip(row.at(0)));
  EXPECT_EQ(offered, (std::vector<std::string>{"P1", "P2"}));
}

TEST_F(ReferenceWindows, InformeAsksForTheWholeRangeOfPolicies) {
  grant("Wel:WinRptWAD");
  // Both policies are still blank from SetUp, which is what brings up the message instead of the
  // report.
  Script s;
  s.window("Informes de las Tablas Genericas")
      .press("Informe")
      .answer(rt::ui::ButtonOk, "Diligencie Parametros")
      .press("Salir");
  run("WEL:WINRPTWAD", s);
  // Asserted first, because the checks below read the first message.
  ASSERT_EQ(headless->messages().size(), 1u);
  EXPECT_EQ(headless->messages()[0].request.box.caption, "Advertencia");
  EXPECT_EQ(headless->messages()[0].request.box.icon, rt::ui::Icon::Information);
  auto v = headless->last_view("Informes de las Tablas Genericas");
  ASSERT_TRUE(v);
  // After the message is answered, the focus is on the from policy, the first value to fill in.
  // Focus is held as a control number, so it is compared with the number of that control.
  EXPECT_EQ(v->focus, v->find("?GLO:TABGEN_D")->number);
}

// "Informe" calls the window's report on the window's thread.
TEST_F(ReferenceWindows, InformeCallsTheReport) {
  // The report text serves twice: as the right to grant and as the value expected in KEP_PROCESO,
  // letter case included.
  struct Case {
    const char *window, *key, *title, *report;
  } cases[] = {
      {"WEL:NOM601", "Wel:nom601", "Calendarios de Proceso por Nomina", "wel:nom601r"},
      {"WEL:WINRPTWAD", "Wel:WinRptWAD", "Informes de las Tablas Genericas", "Wel:RptWAD"},
  };
  // The policy window needs both ends filled or it would show its message instead. The payroll
  // range stays blank, and the calendar window is still expected to call its report.
  zelk::GLO_TABGEN_D = "P1";
  zelk::GLO_TABGEN_H = "P9";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    grant(c.key);
    grant(c.report);
    // Blanked so that the name left by the first window cannot satisfy the check for the second.
    kep55::KEP_PROCESO = "";
    Script s;
    s.window(c.title).press("Informe").press("Salir");
    // The destination dialog opening shows that the report was reached; cancelling it ends the
    // report there.
    s.window("Destino del Informe").press("?Cancelar");
    run(c.window, s);
    EXPECT_EQ(kep55::KEP_PROCESO.get().str(), c.report);
  }
}

TEST_F(ReferenceWindows, TheReportsMenuOpensThem) {
  grant("Wel:nom601");
  grant("Wel:WinRptWAD");
  // Each item is checked by its control, the title of the window it opens and the procedure behind
  // it, with both windows granted beforehand.
  EXPECT_TRUE(menu_item_opens("?InformesTablasdeReferenciaItem27", "Calendarios de Proceso por Nomina",
                              "WEL:NOM601"));
  EXPECT_TRUE(menu_item_opens("?InformesTablasdeReferenciaTablasGenericas",
                              "Informes de las Tablas Genericas", "WEL:WINRPTWAD"));
}

}  // namespace
}  // namespace zelktest
