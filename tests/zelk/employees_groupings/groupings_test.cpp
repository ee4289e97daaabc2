// The grouping lines, the grouping rule, the payroll-type filter and the salary per hour.
#include "zelk/groupings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "pasko/pasko.h"
#include "vord55/fixture.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"

namespace zelk {
namespace {

// Lines go in by the order given and the result of add is ignored, so a concept listed twice would
// silently keep only its first line.
GroupingQueue queue_of(std::initializer_list<GroupingLine> lines) {
  GroupingQueue q;
  for (const GroupingLine& l : lines) q.add(l);
  return q;
}

GroupingLine line(const char* c, const char* s, double p) {
  GroupingLine l;
  l.CONCEPTO = c;
  l.SIGNO = s;
  l.PORCENT = p;
  return l;
}

// The percentage counts only above zero: 0001 takes 50% of 1000, while 0002 with 0 and 0003 with
// -5 take the whole value. Any sign tried here other than "+" makes the result negative, a blank
// one included, so 0003 turns 200 into -200. Type "1" puts the result in devenga; "2" puts it in
// deduce, and so does "1 ", because the trailing blank is not trimmed before the comparison.
TEST(GroupingRule, SignPercentageAndSide) {
  const GroupingQueue q = queue_of({line("0001", "-", 50), line("0002", "+", 0), line("0003", "", -5),
                                    line("0004", "+", 10)});
  struct Case {
    const char* concept_code;
    const char* tipo;
    double valor, devenga, deduce;
  } cases[] = {
      {"0001", "1", 1000, -500, 0},  {"0002", "1", 1000, 1000, 0}, {"0002", "2", 1000, 0, 1000},
      {"0003", "1", 200, -200, 0},   {"0004", "2", 300, 0, 30},    {"0004", "1 ", 300, 0, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.concept_code);
    const GroupingValue v = ApplyGroupingRule(q, c.concept_code, c.valor, c.tipo);
    EXPECT_TRUE(v.found);
    EXPECT_DOUBLE_EQ(v.devenga, c.devenga);
    EXPECT_DOUBLE_EQ(v.deduce, c.deduce);
  }
  // A concept outside the queue keeps its value but adds to neither side; found is what tells it
  // from a line that came to zero.
  const GroupingValue none = ApplyGroupingRule(q, "0009", 1000, "1");
  EXPECT_FALSE(none.found);
  EXPECT_DOUBLE_EQ(none.valor, 1000);
  EXPECT_DOUBLE_EQ(none.devenga, 0);
  EXPECT_DOUBLE_EQ(none.deduce, 0);
}

// The queue is keyed by concept. A second line for 0002 is refused with false and leaves the first
// one's "+" in place, and 0001 comes first in the walk although it was added last.
TEST(GroupingQueue, FirstLineOfAConceptCounts) {
  GroupingQueue q;
  EXPECT_TRUE(q.add(line("0002", "+", 0)));
  EXPECT_FALSE(q.add(line("0002", "-", 50)));
  EXPECT_TRUE(q.add(line("0001", "-", 0)));
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q.lines().begin()->first, "0001");
  EXPECT_EQ(q.find("0002")->SIGNO.view(), "+");
}

// Gives each test a database file in a temporary directory named after the test, so tests of this
// fixture do not see each other's rows.
class GroupingDb : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zelk_groupings_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    db_ = std::make_unique<vord55::Fixture>((dir_ / "t.db").string());
    ASSERT_TRUE(db_->ok()) << db_->status().message();
  }
  void TearDown() override {
    // The database object goes before its directory is removed, since some platforms refuse to
    // delete a file that is still open.
    db_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::unique_ptr<vord55::Fixture> db_;
};

// The rows go in out of order and share the table with two other groupings, so both the order by
// concept and the restriction to one grouping are put to the test.
TEST_F(GroupingDb, LoadsTheGroupingsLinesInConceptOrder) {
  ASSERT_TRUE(db_->add("CAD", {{"AGRUPACION", "A1"}, {"CONCEPTO", "0005"}, {"SIGNO", "-"}, {"PORCENT", "50"}}));
  ASSERT_TRUE(db_->add("CAD", {{"AGRUPACION", "A1"}, {"CONCEPTO", "0002"}, {"SIGNO", "+"}}));
  ASSERT_TRUE(db_->add("CAD", {{"AGRUPACION", "A2"}, {"CONCEPTO", "0003"}, {"SIGNO", "+"}}));
  ASSERT_TRUE(db_->add("CAD", {{"AGRUPACION", "O'1"}, {"CONCEPTO", "0007"}, {"SIGNO", "+"}}));
  ASSERT_TRUE(vord55::Access_CAD.UseFile());
  GroupingQueue q;
  q.add(line("9999", "+", 0));  // a previous run's line goes
  std::string scratch;
  ASSERT_TRUE(LoadGroupingLines(q, "A1", scratch));
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q.lines().begin()->first, "0002");
  EXPECT_DOUBLE_EQ(q.find("0005")->PORCENT, 50);
  EXPECT_EQ(q.find("9999"), nullptr);
  // A quote in the grouping code stays inside its literal.
  ASSERT_TRUE(LoadGroupingLines(q, "O'1", scratch));
  ASSERT_EQ(q.size(), 1u);
  EXPECT_NE(q.find("0007"), nullptr);
  // This whole text is taken as one grouping code, which no row has. The load still succeeds and
  // leaves the queue empty; had the quote ended the literal, the condition after it would have
  // matched all the lines.
  ASSERT_TRUE(LoadGroupingLines(q, "A1' OR 'x'='x", scratch));
  EXPECT_TRUE(q.empty());
}

TEST_F(GroupingDb, DestinationCadDatabaseOnlyWhenPlain) {
  // This call has to come first: the UPDATE below changes the row it creates and would find
  // nothing to change without it.
  EXPECT_EQ(DestinationCadDatabase(), "");  // missing: created blank
  ASSERT_TRUE(db_->exec("UPDATE VSV SET VALOR = 'destino ' WHERE IDVARIABLE = 'Zelk:BDDestinoCAD'"));
  EXPECT_EQ(DestinationCadDatabase(), "destino");
  // A value that is not a plain identifier is answered like a missing one, with an empty name,
  // whereas the trailing blank of the value before was just trimmed.
  ASSERT_TRUE(db_->exec("UPDATE VSV SET VALOR = 'x..CAD; --' WHERE IDVARIABLE = 'Zelk:BDDestinoCAD'"));
  EXPECT_EQ(DestinationCadDatabase(), "");
}

// The two forms differ only in the blank before the equals sign. A quote inside the type is
// doubled, so 0'1 becomes '0''1' and the literal stays closed.
TEST(PayrollTypeFilter, BothFormsQuoteTheType) {
  EXPECT_EQ(PayrollTypeFilter("01", true), " TNM:TIPO_NOM= '01'");
  EXPECT_EQ(PayrollTypeFilter("0'1", false), " TNM:TIPO_NOM = '0''1'");
}

// The base is salary / divisor / hours: 3000 / 30 / 8 = 12.5. With 30 percent, "S" takes 12.5 *
// 0.7 = 8.75, "D" divides by 1.3, "I" divides by 0.7 and "N" ignores the percentage. A percentage
// of zero or below leaves the base as it is. "I" at 100 percent would divide by zero and gives 0
// instead, as do zero hours and a zero divisor. The type's case and trailing blanks do not matter.
TEST(HourlySalary, IntegralTypesAndZeroDivisors) {
  struct Case {
    double salario, hrs, div, pct;
    const char* tipo;
    double want;
  } cases[] = {
      {3000, 8, 30, 30, "S", 8.75},
      {3000, 8, 30, 30, "D", 12.5 / 1.3},
      {3000, 8, 30, 30, "I", 12.5 / 0.7},
      {3000, 8, 30, 30, "N", 12.5},
      {3000, 8, 30, 30, "s ", 8.75},
      {3000, 8, 30, 0, "S", 12.5},
      {3000, 8, 30, -3, "I", 12.5},
      {3000, 0, 30, 0, "N", 0},  // hours per day 0
      {3000, 8, 0, 0, "N", 0},   // divisor 0
      {3000, 8, 30, 100, "I", 0},
      {0, 8, 30, 30, "S", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.pct));
    EXPECT_DOUBLE_EQ(HourlySalary(c.salario, c.hrs, c.div, c.pct, c.tipo), c.want);
  }
}

TEST(PlainIdentifier, OnlyLettersDigitsUnderscoreNotLeadingDigit) {
  for (const char* ok : {"destino", "BD_2", "_x"}) EXPECT_TRUE(IsPlainIdentifier(ok)) << ok;
  // A dot is refused, so a qualified name does not pass, and so is a letter outside ASCII such as
  // the one in the last entry.
  for (const char* bad : {"", "2bd", "bd.x", "bd x", "bd;DROP", "a'b", "bd..CAD", "ñu"})
    EXPECT_FALSE(IsPlainIdentifier(bad)) << bad;
}

TEST(EmployeeDisplayName, SurnameBlankNameCutTo35) {
  EXPECT_EQ(EmployeeDisplayName("Pérez  ", "Ana "), "Pérez Ana");
  // Thirty letters and the blank take 31 places, which leaves four of the 35 for the name: "Bern".
  EXPECT_EQ(EmployeeDisplayName(std::string(30, 'A'), "Bernardo"), std::string(30, 'A') + " Bern");
}

TEST_F(GroupingDb, ComputeHourlySalaryReadsTypeAndHistory) {
  ASSERT_TRUE(db_->add("TNM", {{"TIPO_NOM", "01"}, {"HRS_DIA", "8"}, {"DIVISOR", "30"}}));
  ASSERT_TRUE(db_->add("HSL", {{"EMPLEADO", "E1"}, {"F_INICIAL", "2020-01-01"}, {"SALARIO", "3000"},
                               {"PORCENTAJE", "30"}}));
  ASSERT_TRUE(db_->add("HSL", {{"EMPLEADO", "E3"}, {"F_INICIAL", "2020-01-01"}, {"SALARIO", "3000"}}));
  // Only the payroll types and the salary history are opened. The employee is taken from the EMP
  // buffer filled below, and no EMP row exists in this test.
  for (rt::data::FileManager* f : {&vord55::Access_TNM, &vord55::Access_HSL}) ASSERT_TRUE(f->UseFile());
  using vord55::EMP;
  vord55::Access_EMP.clear();
  EMP.EMPLEADO = "E1";
  EMP.APELLIDO = "Gómez";
  EMP.NOMBRE = "Luis";
  EMP.TIPO_NOM = "01";
  EXPECT_DOUBLE_EQ(ComputeHourlySalary("S"), 8.75);
  EXPECT_EQ(GLO_APENMB.get().view(), "Gómez Luis");
  EMP.EMPLEADO = "E2";  // no salary history
  EXPECT_DOUBLE_EQ(ComputeHourlySalary("S"), 0);
  // E3 has a salary, so the zero comes from the payroll type alone. The failed lookup must also
  // clear the TNM buffer, or the 8 hours read for type 01 would still be used.
  EMP.EMPLEADO = "E3";  // payroll type missing: no division by zero
  EMP.TIPO_NOM = "99";
  EXPECT_DOUBLE_EQ(ComputeHourlySalary("N"), 0);
  EXPECT_EQ(vord55::TNM.HRS_DIA, 0);
}

// E2B lies between E2 and E3 as text, so only its payroll type keeps it out; E4 has the right type
// but lies past the end of the range.
TEST_F(GroupingDb, EmployeeRangeLoopWalksTheChosenPayrollsEmployeesInOrder) {
  for (const char* e : {"E3", "E1", "E2", "E4"})
    ASSERT_TRUE(db_->add("EMP", {{"EMPLEADO", e}, {"TIPO_NOM", "01"}, {"CLASE_NOM", "01"}}));
  ASSERT_TRUE(db_->add("EMP", {{"EMPLEADO", "E2B"}, {"TIPO_NOM", "02"}, {"CLASE_NOM", "01"}}));
  ASSERT_TRUE(vord55::Access_EMP.UseFile());
  vord55::GLO_TIPO_NOM = "01";
  vord55::GLO_CLASE_NOM = "01";
  vord55::GLO_E_D = "E1";
  vord55::GLO_E_H = "E3";
  std::string scratch, seen;
  ASSERT_TRUE(EmployeeRangeLoop(scratch, [&] {
    seen += std::string(vord55::EMP.EMPLEADO.view()) + ",";
    return true;
  }));
  EXPECT_EQ(seen, "E1,E2,E3,");
  seen.clear();
  vord55::GLO_E_H = "E3' OR 'a'='a";  // stays a literal
  ASSERT_TRUE(EmployeeRangeLoop(scratch, [&] {
    seen += std::string(vord55::EMP.EMPLEADO.view()) + ",";
    // The callback's false ends the walk: seen holds 3 characters after E1 and 6 after E2, so E3
    // is not visited. The loop still returns true, as stopping early is not a failure.
    return seen.size() < 6;
  }));
  EXPECT_EQ(seen, "E1,E2,");
}

}  // namespace
}  // namespace zelk
