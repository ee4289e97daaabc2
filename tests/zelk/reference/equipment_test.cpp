// The equipment inventory on one thread: the two fixed lists, the window's classification toggle,
// range lookups and message, and the report's counts over more than one page.
#include <gtest/gtest.h>

#include <algorithm>

#include "report_case_runner.h"
#include "rt/text.h"
#include "rt/thread.h"
#include "vord55/globals.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"

namespace zelktest {
namespace {

using rt::ui::Script;
using V = std::vector<std::string>;

// Runs the window and its lists from scripts. The range and the picks are globals that outlive a
// test, so SetUp empties them: one test here leaves "x" and "M" in the range.
class Equipment : public ReportCases {
 protected:
  void SetUp() override {
    ReportCases::SetUp();
    for (const char* key : {"Wel:nom602Eqp", "Wel:EstadoEqp", "Wel:SexoEqp"}) grant(key);
    zelk::GLO_DESDE = "";
    zelk::GLO_HASTA = "";
    zelk::GLO_ESTADO_EQP = "";
    zelk::GLO_SEXO_EQP = "";
  }
  // The window run with the script, whose scene of the window ends with "Salir".
  void window(Script& s) {
    install(s);
    ASSERT_EQ(zelk::call_procedure("WEL:NOM602EQP"), zelk::CallResult::Done);
    // The text after << is evaluated only when the check fails, so the first element is never
    // asked of an empty list.
    EXPECT_TRUE(headless->errors().empty()) << headless->errors()[0];
    // A step left over means that a scripted scene did not come up, which would otherwise pass
    // unnoticed.
    EXPECT_TRUE(headless->unused_steps().empty()) << headless->unused_steps()[0];
  }
  // Columns count from zero, and the cells are clipped so that they compare with plain texts.
  static V column(const rt::ui::WindowView& v, std::size_t col) {
    V out;
    for (const auto& row : v.find("?List")->rows) out.push_back(rt::clip(row.at(col)));
    return out;
  }
};

TEST_F(Equipment, EachListShowsItsThreeEntriesEveryTimeAndAnswersItsPick) {
  // One of state and sex is set and the other null, because the two globals may differ in type;
  // the lambda below reads whichever is there. Empty descriptions mean that the second column is
  // not checked.
  struct Case {
    const char* list;
    V codes, descriptions;
    decltype(zelk::GLO_ESTADO_EQP)* state;
    decltype(zelk::GLO_SEXO_EQP)* sex;
    const char* second;
  } cases[] = {
      {"WEL:ESTADOEQP", {"Bueno", "Malo", "Regular"}, {}, &zelk::GLO_ESTADO_EQP, nullptr, "Malo"},
      {"WEL:SEXOEQP",
       {"F", "M", "U"},
       {"Femenino", "Maculino", "Unisexo"},
       nullptr,
       &zelk::GLO_SEXO_EQP,
       "M"},
  };
  zelk::QCLE.free();  // the first opening fills them
  zelk::QCLS.free();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    auto global = [&] { return c.state ? c.state->get().str() : c.sex->get().str(); };
    // Picked, then cancelled, then closed: the pick stays; the queue is never doubled.
    Script s;
    // The three scenes serve the three openings in this order, and only the first completes its
    // pick. The later ones stand on rows 3 and 1, so a pick taken in spite of the cancel would
    // change the global.
    s.window(c.list).choose_row("?List", 2).press("?Close");
    s.window(c.list).choose_row("?List", 3).press("?Cancel");
    s.window(c.list).choose_row("?List", 1).close();
    install(s);
    const rt::BYTE expected[] = {rt::RequestCompleted, rt::RequestCancelled, rt::RequestCancelled};
    for (rt::BYTE answer : expected) {
      rt::GLOBALREQUEST = rt::RequestSelect;
      ASSERT_EQ(zelk::call_procedure(c.list), zelk::CallResult::Done);
      EXPECT_EQ(rt::GLOBALRESPONSE.get(), answer);
      EXPECT_EQ(global(), c.second);
    }
    // Three in the second round too, as install starts the record of windows afresh.
    ASSERT_EQ(headless->windows().size(), 3u);
    for (const auto& w : headless->windows()) {
      // Checked for each opening: a list filled again on reopening would show six rows.
      EXPECT_EQ(column(w.last, 0), c.codes);
      if (!c.descriptions.empty()) {
        EXPECT_EQ(column(w.last, 1), c.descriptions);
      }
    }
    EXPECT_TRUE(headless->unused_steps().empty());
  }
}

TEST_F(Equipment, AViewOnlyCallerCannotPick) {
  Script s;
  s.window("WEL:ESTADOEQP").press("?Cancel");
  install(s);
  rt::GLOBALREQUEST = rt::RequestViewOnly;
  ASSERT_EQ(zelk::call_procedure("WEL:ESTADOEQP"), zelk::CallResult::Done);
  auto v = headless->last_view("WEL:ESTADOEQP");
  ASSERT_TRUE(v);
  // ?Close is the button that completes a pick, so a caller who may only view does not get it.
  EXPECT_TRUE(v->find("?Close")->hidden);
  EXPECT_EQ(rt::GLOBALRESPONSE.get(), rt::RequestCancelled);
}

TEST_F(Equipment, AClassificationEmptiesTheRangeAndShowsOrHidesIt) {
  struct Case {
    const char* classification;
    bool hidden;
    const char* caption;
  } cases[] = {{"Ninguno", true, "Sexo :"}, {"Sexo", false, "Sexo :"}, {"Estado", false, "Estado :"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classification);
    // The range is filled beforehand, since an empty one would not show that the classification
    // clears it.
    zelk::GLO_DESDE = "Bueno";
    zelk::GLO_HASTA = "Regular";
    Script s;
    // "Sexo" is chosen first in each case, so the caption and the shown range start from a known
    // state. "Ninguno" only hides the range, which is why its caption is still "Sexo :".
    s.window("Equipos")
        .choose("?GLO:CLASIF_INF", "Sexo")
        .choose("?GLO:CLASIF_INF", c.classification)
        .press("Salir");
    window(s);
    auto v = headless->last_view("Equipos");
    ASSERT_TRUE(v);
    // Controls are numbered from 1 while the vector starts at 0, hence n - 1.
    for (int n = 3; n <= 9; ++n)
      EXPECT_EQ(v->controls.at(static_cast<std::size_t>(n - 1)).hidden, c.hidden) << n;
    EXPECT_EQ(v->find("?STRING1")->text, c.caption);
    EXPECT_EQ(zelk::GLO_DESDE.get().str() + zelk::GLO_HASTA.get().str(), "");
  }
}

TEST_F(Equipment, AFromValueFillsAnEmptyToAndAToNeverTouchesTheFrom) {
  Script s;
  // ?BUTTON3 looks up the "from" value and ?BUTTON4 the "to" value; the list scenes below are used
  // in the order of these presses.
  s.window("Equipos").press("?BUTTON3").press("?BUTTON4").press("?BUTTON3").press("Salir");
  s.window("WEL:ESTADOEQP").choose_row("?List", 1).press("?Close");  // from: Bueno, to follows
  s.window("WEL:ESTADOEQP").choose_row("?List", 3).press("?Close");  // to: Regular
  s.window("WEL:ESTADOEQP").choose_row("?List", 2).press("?Close");  // from: Malo, to stays
  window(s);
  EXPECT_EQ(zelk::GLO_DESDE.get().str(), "Malo");
  EXPECT_EQ(zelk::GLO_HASTA.get().str(), "Regular");
}

TEST_F(Equipment, ATypedValueIsTakenFromItsListAndKeptWhenTheListIsCancelled) {
  // A cancelled list must leave the typed text alone, so this older pick must not slip into the
  // range in its place.
  zelk::GLO_SEXO_EQP = "U";  // a pick made earlier, anywhere
  Script s;
  s.window("Equipos")
      .choose("?GLO:CLASIF_INF", "Sexo")
      .type("?GLO:DESDE", "F")  // the list opens and is cancelled: "F" stays, "to" stays empty
      .type("?GLO:HASTA", "q")  // the list picks M
      .type("?GLO:DESDE", "x")  // cancelled again
      .press("Salir");
  s.window("WEL:SEXOEQP").press("?Cancel");
  s.window("WEL:SEXOEQP").choose_row("?List", 2).press("?Close");
  s.window("WEL:SEXOEQP").close();
  window(s);
  EXPECT_EQ(zelk::GLO_DESDE.get().str(), "x");
  EXPECT_EQ(zelk::GLO_HASTA.get().str(), "M");
  auto v = headless->last_view("Equipos");
  ASSERT_TRUE(v);
  // The last list was closed without a pick, and the focus is on the field whose value was typed.
  EXPECT_EQ(v->focus, v->find("?GLO:DESDE")->number);
}

TEST_F(Equipment, InformeWithoutAWholeRangeSaysSoAndStartsNothing) {
  Script s;
  s.window("Equipos")
      .choose("?GLO:CLASIF_INF", "Sexo")
      .press("Informe")
      .answer(rt::ui::ButtonOk, "Falta llenar parámetros")
      .press("Salir");
  window(s);
  // A report runs on a thread of its own, so one started by mistake gets time to open its
  // destination window before the windows are checked.
  rt::wait_for_threads(10000);
  ASSERT_EQ(headless->messages().size(), 1u);
  EXPECT_EQ(headless->messages()[0].request.box.caption, "");
  EXPECT_EQ(headless->messages()[0].request.box.icon, rt::ui::Icon::Information);
  for (const auto& w : headless->windows()) EXPECT_NE(w.title, "Destino del Informe");
}

// Two pages: each group's count in its footer, and at the foot of every page the items printed
// up to there.
TEST_F(Equipment, TheReportCountsEachGroupAndRunsItsCountOverThePages) {
  ReportCase c;
  c.file = "equipment on two pages";
  c.procedure = "WEL:NOM602REQP";
  c.destino = "MetaFile";
  c.globals = {{"GLO:CLASIF_INF", "Estado"},
               {"GLO:DESDE", "Bueno"},
               {"GLO:HASTA", "Malo"},
               {"GLO:ORDEN", "EQP:estado,EQP:codequipo,EQP:empleado"},
               {"GLO:FILTRADO", "EQP:estado >= glo:desde AND EQP:estado <= glo:hasta"}};
  CaseTable eqp{"EQP", {"CODEQUIPO", "DESCRIPCION", "ESTADO"}, {}};
  // Numbering from 101 keeps the codes at three digits, so their order as text is that of the
  // numbers. 25 items are "Bueno" and 15 "Malo", both inside the range asked for.
  for (int i = 1; i <= 40; ++i)
    eqp.rows.push_back({"EQ-" + std::to_string(100 + i), "Item", i <= 25 ? "Bueno" : "Malo"});
  c.tables = {eqp};
  run_case(c);
  auto lines = [&](int page) {
    return page_lines(dir->file("out") + "/B00" + std::to_string(page) + ".wmf", 1300);
  };
  // Whole lines are compared, so a count of 250 would not pass for 25.
  auto has = [](const V& page, const std::string& line) {
    return std::find(page.begin(), page.end(), line) != page.end();
  };
  const V one = lines(1), two = lines(2);
  // Only item lines begin with "EQ-", which leaves headers and footers out of the count.
  const std::size_t on_one = static_cast<std::size_t>(
      std::count_if(one.begin(), one.end(), [](const std::string& l) { return l.rfind("EQ-", 0) == 0; }));
  // More than 25 items mean that the first group ended on page one, where its footer is looked
  // for; fewer than 40 mean that items are left for page two.
  ASSERT_GT(on_one, 25u);
  ASSERT_LT(on_one, 40u);
  EXPECT_TRUE(has(one, "Nro de Equipos por  Bueno  25"));
  // The number of items on the page is taken from the page itself, so the test does not depend on
  // how many fit. If 30 fit, the foot of page one reads 30 and that of page two 40, not 10.
  EXPECT_TRUE(has(one, "Nro de Equipos en General :  " + std::to_string(on_one)));
  EXPECT_TRUE(has(two, "Nro de Equipos por  Malo  15"));
  EXPECT_TRUE(has(two, "Nro de Equipos en General :  40"));
}

}  // namespace
}  // namespace zelktest
