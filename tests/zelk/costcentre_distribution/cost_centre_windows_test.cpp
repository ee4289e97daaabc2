// The cost-centre entries of the two windows of the accumulation and distribution reports: each
// code is checked in the code table of the classification "Ccosto" (shared, or per company when
// its level says so) and the list opens only when the code is missing; the "..." always opens it.
// Both windows open the code tables among their files.
#include <gtest/gtest.h>

#include "rt/registry.h"
#include "support/distribution_fixture.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"

namespace {

using rt::ui::Script;

// One window under test. Both windows name their cost-centre entries alike, so only the procedure,
// its access key, its title and the "..." button of the last cost centre differ.
struct CostCentreWindow {
  const char* procedure;
  const char* key;
  const char* title;
  const char* to_button;
};

class CostCentreWindowTest : public zelktest::DistributionTest,
                             public ::testing::WithParamInterface<CostCentreWindow> {
 protected:
  void SetUp() override {
    DistributionTest::SetUp();
    for (const char* g : {"GLO:CCOSTO_D", "GLO:CCOSTO_H", "GLO:INDICE"}) set(g, "");
    // The user's company is 01, which makes 3101 below, filed under company 02, a code of another
    // company.
    vord55::GLO_CIAUSR = "01";
    grant(GetParam().key);
    for (const char* c : {"1101", "1102"}) add("DTS", {{"INDICE", "Ccosto"}, {"CODIGO", c}});
    for (auto [cia, c] : {std::pair{"01", "2101"}, {"01", "2102"}, {"02", "3101"}})
      add("DTX", {{"CIA", cia}, {"INDICE", "Ccosto"}, {"CODIGO", c}});
  }
};

// Each case types a first cost centre into blank globals and leaves. A code that is found or
// chosen also fills the blank last one: 1105 is missing, row 2 of the list is 1102, and both ends
// become 1102. After a cancel the typed 1199 stays, the last one stays blank and the focus returns
// to the entry.
TEST_P(CostCentreWindowTest, ATypedCodeIsCheckedInItsTableAndTheListOpensOnlyWhenItIsMissing) {
  enum Answer { None, Choose, Cancel };
  struct Case {
    const char* what;
    int per_company;  // the level of "Ccosto": -1 none
    const char* typed;
    Answer list;
    const char *desde_after, *hasta_after;
    bool focus_back;
  } cases[] = {
      {"shared, found", 0, "1102", None, "1102", "1102", false},
      {"shared, missing and chosen", 0, "1105", Choose, "1102", "1102", false},
      {"shared, missing and cancelled", 0, "1199", Cancel, "1199", "", true},
      {"without a level: shared", -1, "1101", None, "1101", "1101", false},
      {"per company, found", 1, "2101", None, "2101", "2101", false},
      {"per company, another company's code", 1, "3101", Choose, "2102", "2102", false},
  };
  const CostCentreWindow& w = GetParam();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one database, so the level left by the case before has to go first. With -1
    // no DTR row is added, and the code is then looked up in the shared table.
    db->exec("DELETE FROM DTR");
    if (c.per_company >= 0) add("DTR", {{"INDICE", "Ccosto"}, {"IND_CIA", std::to_string(c.per_company)}});
    set("GLO:CCOSTO_D", "");
    set("GLO:CCOSTO_H", "");
    Script s;
    s.window(w.title).type("?GLO:CCOSTO_D", c.typed).press("Salir");
    // Only level 1 leads to the list per company; level 0 and a missing level both use the shared
    // list.
    const char* list = c.per_company == 1 ? "QUENTO:BRWDTX" : "QUENTO:BRWDTS";
    if (c.list == Choose) s.window(list).choose_row("?List", 2).press("?Select");
    if (c.list == Cancel) s.window(list).press("?Cancel");
    run_window(w.procedure, s);
    EXPECT_EQ(global("GLO:CCOSTO_D"), c.desde_after);
    EXPECT_EQ(global("GLO:CCOSTO_H"), c.hasta_after);
    EXPECT_EQ(
        headless->last_view(w.title)->focus == headless->last_view(w.title)->find("?GLO:CCOSTO_D")->number,
        c.focus_back);
    // A list that was expected but never opened leaves its scripted answer unused, and that fails
    // here.
    EXPECT_TRUE(headless->unused_steps().empty());
    EXPECT_TRUE(headless->errors().empty()) << (headless->errors().empty() ? "" : headless->errors()[0]);
  }
}

// Two presses open the list twice: the first is cancelled, the second takes row 1, 1101. That lies
// below the first cost centre, 1102, which must still stay as it is.
TEST_P(CostCentreWindowTest, TheButtonAlwaysOpensTheListAndTheLastNeverMovesTheFirst) {
  const CostCentreWindow& w = GetParam();
  add("DTR", {{"INDICE", "Ccosto"}, {"IND_CIA", "0"}});
  set("GLO:CCOSTO_D", "1102");
  Script s;
  s.window(w.title).press(w.to_button).press(w.to_button).press("Salir");
  s.window("QUENTO:BRWDTS").press("?Cancel");
  s.window("QUENTO:BRWDTS").choose_row("?List", 1).press("?Select");
  // The log hook has to be set after the display is installed and before the procedure is called,
  // or the first opening of the list could go uncounted.
  install(s);
  // The window opened the code tables it reads among its files.
  int lists = 0, with_tables = 0;
  headless->set_log([&](const std::string& line) {
    if (line.rfind("open", 0) != 0 || line.find("QUENTO:BRWDTS") == std::string::npos) return;
    ++lists;
    // Adds 1 only when both tables are open at the moment the list opens, so a single opening
    // without them leaves with_tables behind lists.
    with_tables += vord55::Access_DTS.IsOpen() && vord55::Access_DTX.IsOpen();
  });
  ASSERT_EQ(zelk::call_procedure(w.procedure), zelk::CallResult::Done);
  EXPECT_EQ(lists, 2);
  EXPECT_EQ(with_tables, 2);
  EXPECT_EQ(global("GLO:CCOSTO_H"), "1101");
  EXPECT_EQ(global("GLO:CCOSTO_D"), "1102");
  EXPECT_TRUE(headless->unused_steps().empty());
}

// The test name is the key without its first four characters, as in WinAcuCco or RDV600, because a
// colon is not allowed in a parameterized test name.
INSTANTIATE_TEST_SUITE_P(Windows, CostCentreWindowTest,
                         ::testing::Values(CostCentreWindow{"WEL:WINACUCCO", "Wel:WinAcuCco",
                                                            "Por Conceptos y Centro de Costos", "?BUTTON11"},
                                           CostCentreWindow{"WEL:RDV600", "wel:RDV600",
                                                            "Distribucion de Centros de Costo", "?BUTTON8"}),
                         [](const auto& info) { return std::string(info.param.key).substr(4); });

}  // namespace
