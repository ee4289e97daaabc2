// Running a report's statement: the three refusal texts, the clipboard copy, and the stop box
// (going on reads no rows; ending stops the procedure after the host was told).
#include "zelk/report_sql.h"

#include <gtest/gtest.h>

#include "rt/thread.h"
#include "rt/ui/display.h"
#include "vord55/vord55.h"
#include "zelk_test_support.h"

namespace {

using zelk::RefusalText;

// One status and one refused statement go through each form. The table name, when the form carries
// one, stands between the error text and its detail, and the statement comes last.
TEST(RefusalText, TheThreeForms) {
  rt::data::Status st{801, "Error en la sentencia", "near \"FORM\": syntax error"};
  EXPECT_EQ(zelk::refusal_text(st, "SELECT * FORM ACU", {RefusalText::Driver, false, {}}),
            "Error en la sentencia near \"FORM\": syntax error");
  // The table text is empty here, yet the blanks on both sides of it stay, which gives the double
  // space before "near".
  EXPECT_EQ(zelk::refusal_text(st, "SELECT * FORM ACU", {RefusalText::Statement, false, {}}),
            "Error en la sentencia  near \"FORM\": syntax error SELECT * FORM ACU");
  EXPECT_EQ(zelk::refusal_text(st, "SELECT * FORM ACU", {RefusalText::Table, false, "WDUM ACU"}),
            "Error en la sentencia WDUM ACU near \"FORM\": syntax error");
  EXPECT_EQ(zelk::refusal_text(st, "SELECT * FORM EMP", {RefusalText::TableStatement, false, "EMP"}),
            "Error en la sentencia EMP near \"FORM\": syntax error SELECT * FORM EMP");
}

class RunSqlTest : public zelktest::ModuleTest {
 protected:
  // The base set-up comes first, and TearDown closes the file before the base tears down.
  void SetUp() override {
    ModuleTest::SetUp();
    add("ACU", {{"EMPLEADO", "E1"}, {"CONCEPTO", "0001"}, {"VALOR", "10"}});
    ASSERT_TRUE(vord55::Access_ACU.Open());
  }
  void TearDown() override {
    vord55::Access_ACU.Close();
    // The end handler set by a test captures a local of that test by reference, so it must be gone
    // before the next test runs.
    rt::ui::set_end_handler(nullptr);
    ModuleTest::TearDown();
  }
};

TEST_F(RunSqlTest, AGoodStatementReadsItsRows) {
  ASSERT_TRUE(zelk::run_sql(vord55::Access_ACU, "SELECT * FROM ACU WHERE ACU.CONCEPTO = '0001'   "));
  ASSERT_EQ(vord55::Access_ACU.next(), rt::data::Step::Row);
  EXPECT_EQ(vord55::ACU.EMPLEADO.str(), "E1");
  EXPECT_TRUE(headless->messages().empty());
}

TEST_F(RunSqlTest, TheCountIsTheRowsTheStatementGives) {
  // With the row of SetUp the file holds E1 to E4, so the statements give 4, 3, 2, 2, 2 and 4
  // rows. LIMIT 3 OFFSET 2 finds only two rows left after its offset, and the quoted 'ORDER BY'
  // and the closing comment must not be taken for clauses.
  for (const char* e : {"E2", "E3", "E4"})
    add("ACU", {{"EMPLEADO", e}, {"CONCEPTO", "0002"}, {"VALOR", "1"}});
  for (const char* sql : {
           "SELECT * FROM ACU ORDER BY ACU.EMPLEADO",
           "select * from ACU where ACU.CONCEPTO = '0002' order by ACU.EMPLEADO desc ;  ",
           "SELECT * FROM ACU ORDER BY ACU.EMPLEADO LIMIT 2",
           "SELECT * FROM ACU ORDER BY ACU.EMPLEADO LIMIT 3 OFFSET 2",
           "SELECT * FROM ACU WHERE ACU.EMPLEADO IN (SELECT EMPLEADO FROM ACU ORDER BY EMPLEADO LIMIT 2)",
           "SELECT * FROM ACU WHERE ACU.EMPLEADO <> 'ORDER BY' -- the rest\n",
       }) {
    ASSERT_TRUE(zelk::run_sql(vord55::Access_ACU, sql)) << sql;
    long walked = 0;
    while (vord55::Access_ACU.next() == rt::data::Step::Row) ++walked;
    EXPECT_EQ(zelk::count_rows(sql), walked) << sql;
    EXPECT_EQ(zelk::RowCount(sql).rows(), walked) << sql;  // counted on its own thread
  }
  // A statement that cannot run counts as -1, which keeps it apart from one that gives no rows.
  EXPECT_EQ(zelk::count_rows("SELECT * FROM NOSUCH ORDER BY 1"), -1);
  EXPECT_EQ(zelk::RowCount("SELECT * FROM NOSUCH ORDER BY 1").rows(), -1);
}

TEST_F(RunSqlTest, ACountNoLongerWantedIsGivenUp) {
  // Counting these rows would take minutes: the count is stopped as the caller goes on, and the
  // caller's connection still works.
  {
    // The inner block ends the object's life right after the count is begun, so its destructor is
    // what has to stop it.
    zelk::RowCount endless(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n LIMIT 4000000000) SELECT x FROM n");
  }
  ASSERT_TRUE(zelk::run_sql(vord55::Access_ACU, "SELECT * FROM ACU"));
  EXPECT_EQ(vord55::Access_ACU.next(), rt::data::Step::Row);
}

TEST_F(RunSqlTest, RefusedAndGoingOnCopiesTheStatementAndReadsNothing) {
  rt::ui::Script s;
  s.on_message("no such table", rt::ui::ButtonIgnore);
  install(s);
  const std::string bad = "SELECT * FROM NOSUCH";
  EXPECT_FALSE(zelk::run_sql(vord55::Access_ACU, bad, {RefusalText::Driver, true, {}}));
  ASSERT_EQ(headless->messages().size(), 1u);
  EXPECT_NE(headless->messages()[0].request.box.text.find("NOSUCH"), std::string::npos);
  EXPECT_EQ(headless->clipboard_writes(), std::vector<std::string>{bad});
  // The earlier set-up left a row in the file, so a read after the refusal shows that none is
  // served.
  EXPECT_NE(vord55::Access_ACU.next(), rt::data::Step::Row);
}

TEST_F(RunSqlTest, EndingTellsTheHostAndStopsTheProcedure) {
  std::string told;
  rt::ui::set_end_handler([&](const std::string& text) { told = text; });
  try {
    zelk::run_sql(vord55::Access_ACU, "SELECT * FROM NOSUCH", {RefusalText::Table, false, "ACU"});
    // Reached only when run_sql returns, which it must not do here.
    FAIL() << "the procedure went on";
  } catch (const rt::RuntimeStop& stop) {
    EXPECT_EQ(stop.code(), rt::ui::kEndRequested);
  }
  // The statement names NOSUCH only, so ACU between blanks can come just from the table text of
  // the refusal.
  EXPECT_NE(told.find(" ACU "), std::string::npos) << told;
  EXPECT_TRUE(headless->clipboard_writes().empty());
}

}  // namespace
