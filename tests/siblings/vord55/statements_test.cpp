// The accumulated-value reports' statements, built from their fragments exactly as written, run
// unchanged on a small payroll and give the expected rows in the file's buffer.
#include <gtest/gtest.h>

#include <algorithm>

#include "rt/data/connection.h"
#include "rt/data/sql_text.h"
#include "support/payroll_fixture.h"
#include "support/temp.h"
#include "vord55/vord55.h"

namespace {

using namespace vord55;
using rt::data::Step;

// Quotes a value for use in a statement: 0001 becomes '0001'. The result is dereferenced at once,
// so v must be a text that sql_literal can quote.
std::string F(const std::string& v) {
  return *rt::data::sql_literal(v);
}

// One statement with the rows it must give. The file says whose buffer receives the rows and,
// through run, how they are written as text, so the expected rows must use that file's form.
struct Case {
  const char* name;
  std::string sql;
  rt::data::FileManager* file;
  std::vector<std::string> rows;
  bool ordered;  // the ORDER BY fixes the order of every row
};

// Reads the shared ACU buffer, so it is meaningful only after next() has returned a row. Employee
// E001, concept 0001, year 2024, month 01 and period 01 give "E001 0001 20240101".
std::string acu_row() {
  return ACU.EMPLEADO.str() + " " + ACU.CONCEPTO.str() + " " + ACU.ANO.str() + ACU.MES.str() +
         ACU.PERIODO.str();
}

// Hands the statement to the file manager, steps through the result and writes each row as text
// before the next step replaces the buffer's contents.
std::vector<std::string> run(rt::data::FileManager& f, const std::string& sql) {
  std::vector<std::string> out;
  rt::data::Status st = f.set_sql(sql);
  EXPECT_TRUE(st.ok()) << st.message() << "\n" << sql;
  while (f.next() == Step::Row) {
    // The file is recognised by its address. Whatever is not ACU, CPR or EMP is read from CPT's
    // buffer, so a case on a further file needs a branch of its own here.
    if (&f == &Access_ACU)
      out.push_back(acu_row());
    else if (&f == &Access_CPR)
      out.push_back(CPR.ANO.str() + CPR.MES.str() + CPR.PERIODO.str());
    else if (&f == &Access_EMP)
      out.push_back(EMP.EMPLEADO.str());
    else
      out.push_back(CPT.CONCEPTO.str());
  }
  // The loop stops at an error just as it does at the end of the rows. This tells the two apart,
  // so that a result cut short is not taken for a complete one.
  EXPECT_EQ(f.error_code(), rt::data::kEndOfFile) << sql;
  return out;
}

TEST(Statements, AccumulatedValueStatementsRunUnchanged) {
  // Kept in a variable to the end of the test, because the statements run on the database of this
  // fixture.
  auto db = testsupport::payroll_fixture(testsupport::temp_dir());
  std::string P;
  // The operator that joins texts is asked for and not written into the cases, so the fragments
  // get it where the reports put it. ASSERT, as without it most of the statements below could not
  // be built.
  ASSERT_TRUE(driver_pegar(P).ok());
  // Both bounds are year, month and period joined and are compared as text, which follows time
  // because each part has a fixed width. The range includes its ends: 20240101, 20240102 and
  // 20240201 all fall in it.
  const std::string D = "20240101", H = "20240201";
  // The payroll and employee bounds. E003's accumulated rows belong to payroll type 02, so E003
  // drops out wherever TIPO is compared with ACU, and out of the cases that end at E_H.
  const std::string TIPO = "01", CLASE = "01", E_D = "E001", E_H = "E002";
  const std::string C = "0001";  // the concept of the current row

  // Expected rows follow from the ORDER BY. In the first case the period comes before the
  // employee, so E003 with 20240102 stands ahead of E001 with 20240201. In the period loop
  // 20240102 is missing although it lies in the range, since that payroll has no such period. A
  // case is marked as ordered only if its ORDER BY leaves no ties; otherwise the database may
  // return equal rows in any order.
  std::vector<Case> cases = {
      {"by concept and period range",
       "SELECT * FROM ACU  WHERE  ACU.CONCEPTO = " + F(C) + " AND " + " ACU.ANO " + P + " ACU.MES " + P +
           " ACU.PERIODO " + "  >= " + F(D) + " AND " + " ACU.ANO " + P + " ACU.MES " + P + " ACU.PERIODO " +
           " <= " + F(H) + " ORDER BY ACU.ANO,ACU.MES,ACU.PERIODO,ACU.CONCEPTO,ACU.EMPLEADO",
       &Access_ACU,
       {"E001 0001 20240101", "E002 0001 20240101", "E003 0001 20240101", "E003 0001 20240102",
        "E001 0001 20240201"},
       true},
      {"period loop",
       "SELECT * FROM CPR  WHERE  CPR.TIPO_NOM = " + F(TIPO) + " AND " + " CPR.CLASE_NOM  = " + F(CLASE) +
           " AND " + " CPR.ANO " + P + " CPR.MES " + P + " CPR.PERIODO  >= " + F(D) + " AND " + " CPR.ANO " +
           P + " CPR.MES " + P + " CPR.PERIODO <= " + F(H) + " ORDER BY CPR.ANO,CPR.MES,CPR.PERIODO",
       &Access_CPR,
       {"20240101", "20240201"},
       true},
      {"one concept and one period",
       "SELECT * FROM ACU  WHERE  ACU.CONCEPTO = " + F(C) + " AND " + " ACU.ANO  = " + F("2024") + " AND " +
           " ACU.MES = " + F("01") + " AND " + " ACU.PERIODO = " + F("01") + " ORDER BY ACU.EMPLEADO",
       &Access_ACU,
       {"E001 0001 20240101", "E002 0001 20240101", "E003 0001 20240101"},
       true},
      {"employees of the payroll",
       " SELECT * FROM EMP  WHERE  EMP.TIPO_NOM   = " + F(TIPO) + " and " + " EMP.CLASE_NOM  = " + F(CLASE) +
           " and " + " EMP.EMPLEADO  >= " + F(E_D) + " and " + " EMP.EMPLEADO <= " + F("E999") +
           " ORDER BY EMP.EMPLEADO",
       &Access_EMP,
       {"E001", "E002"},
       true},
      {"per employee",
       "SELECT * FROM ACU  WHERE  ACU.EMPLEADO = " + F("E001") + " AND " + " ACU.ANO " + P + " ACU.MES " + P +
           " ACU.PERIODO " + "  >= " + F(D) + " AND " + " ACU.ANO " + P + " ACU.MES " + P + " ACU.PERIODO " +
           " <= " + F(H) + " ORDER BY ACU.ANO,ACU.MES,ACU.PERIODO,ACU.CONCEPTO",
       &Access_ACU,
       {"E001 0001 20240101", "E001 0100 20240101", "E001 0001 20240201"},
       true},
      {"concept range",
       " SELECT * FROM CPT  WHERE  CPT.CONCEPTO >= " + F("0001") + " and " + " CPT.CONCEPTO <= " + F("0099") +
           " ORDER BY CPT.CONCEPTO",
       &Access_CPT,
       {"0001", "0002"},
       true},
      {"concept, period range, 'and' then 'AND'",
       " SELECT * FROM ACU  WHERE  ACU.CONCEPTO = " + F(C) + " and " + " ACU.ANO " + P + " ACU.MES " + P +
           " ACU.PERIODO " + "  >= " + F(D) + " AND " + " ACU.ANO " + P + " ACU.MES " + P + " ACU.PERIODO " +
           " <= " + F(H) + " ORDER BY ACU.ANO,ACU.MES,ACU.PERIODO,ACU.CONCEPTO",
       &Access_ACU,
       {"E001 0001 20240101", "E002 0001 20240101", "E003 0001 20240101", "E003 0001 20240102",
        "E001 0001 20240201"},
       false},
      {"first period only",
       " SELECT * FROM ACU WHERE  ACU.CONCEPTO = " + F(C) + " AND " + " ACU.ANO = " + F("2024") + " AND " +
           " ACU.MES = " + F("01") + " AND " + " ACU.PERIODO = " + F("01") +
           " ORDER BY ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO",
       &Access_ACU,
       {"E001 0001 20240101", "E002 0001 20240101", "E003 0001 20240101"},
       false},
      {"ACU joined with EMP, every range",
       " SELECT ACU.* FROM ACU, EMP  WHERE  ACU.EMPLEADO   = EMP.EMPLEADO AND  EMP.EMPLEADO  >= " + F(E_D) +
           " AND " + " EMP.EMPLEADO <= " + F(E_H) + " AND " + " EMP.TIPO_NOM   = " + F(TIPO) + " AND " +
           " EMP.CLASE_NOM  = " + F(CLASE) + " AND " + " ACU.CONCEPTO  >= " + F("0001") + " AND " +
           " ACU.CONCEPTO <= " + F("0099") + " AND " + " ACU.ANO " + P + " ACU.MES " + P +
           " ACU.PERIODO >=  " + F(D) + " AND " + " ACU.ANO " + P + " ACU.MES " + P +
           " ACU.PERIODO <= " + F(H) + " ORDER BY ACU.CONCEPTO,ACU.EMPLEADO,ACU.ANO,ACU.MES,ACU.PERIODO",
       &Access_ACU,
       {"E001 0001 20240101", "E001 0001 20240201", "E002 0001 20240101", "E002 0002 20240201"},
       true},
      {"concepts in the database's order",
       " SELECT * FROM CPT  WHERE  CPT.CONCEPTO  >= " + F("0001") + " and " + " CPT.CONCEPTO <= " + F("0099"),
       &Access_CPT,
       {"0001", "0002"},
       false},
      {"employee range, one concept, payroll",
       " SELECT * FROM ACU  WHERE  ACU.EMPLEADO  >= " + F(E_D) + " AND " + " ACU.EMPLEADO <= " + F(E_H) +
           " AND " + " ACU.CONCEPTO = " + F(C) + " AND " + " ACU.ANO " + P + " ACU.MES " + P +
           " ACU.PERIODO >=  " + F(D) + " AND " + " ACU.ANO " + P + " ACU.MES " + P +
           " ACU.PERIODO <= " + F(H) + " AND " + " ACU.TIPO_NOM = " + F(TIPO) + " AND " +
           " ACU.CLASE_NOM = " + F(CLASE) + " ORDER BY ACU.ANO,ACU.MES,ACU.PERIODO",
       &Access_ACU,
       {"E001 0001 20240101", "E002 0001 20240101", "E001 0001 20240201"},
       false},
      {"SELECT * FROM ACU, EMP with the payroll",
       " SELECT * FROM ACU, EMP  WHERE  EMP.EMPLEADO   = ACU.EMPLEADO AND  EMP.TIPO_NOM   = " + F(TIPO) +
           " AND " + " EMP.CLASE_NOM  = " + F(CLASE) + " AND " + " EMP.EMPLEADO  >= " + F(E_D) + " AND " +
           " EMP.EMPLEADO <= " + F(E_H) + " AND " + " ACU.CONCEPTO  >= " + F("0001") + " AND " +
           " ACU.CONCEPTO <= " + F("0099") + " AND " + " ACU.ANO " + P + " ACU.MES " + P +
           " ACU.PERIODO >=  " + F(D) + " AND " + " ACU.ANO " + P + " ACU.MES " + P +
           " ACU.PERIODO <= " + F(H) + " ORDER BY ACU.CONCEPTO,ACU.EMPLEADO,ACU.ANO,ACU.MES,ACU.PERIODO",
       &Access_ACU,
       {"E001 0001 20240101", "E001 0001 20240201", "E002 0001 20240101", "E002 0002 20240201"},
       true},
      {"SELECT * FROM ACU, EMP without the payroll",
       " SELECT * FROM ACU, EMP  WHERE  EMP.EMPLEADO   = ACU.EMPLEADO AND  EMP.EMPLEADO  >= " + F("E002") +
           " AND " + " EMP.EMPLEADO <= " + F("E003") + " AND " + " ACU.CONCEPTO  >= " + F("0001") + " AND " +
           " ACU.CONCEPTO <= " + F("0099") + " AND " + " ACU.ANO " + P + " ACU.MES " + P +
           " ACU.PERIODO >=  " + F(D) + " AND " + " ACU.ANO " + P + " ACU.MES " + P +
           " ACU.PERIODO <= " + F(H) + " ORDER BY ACU.CONCEPTO,ACU.EMPLEADO,ACU.ANO,ACU.MES,ACU.PERIODO",
       &Access_ACU,
       {"E002 0001 20240101", "E003 0001 20240101", "E003 0001 20240102", "E002 0002 20240201"},
       true},
      {"per concept with the payroll",
       " SELECT * FROM ACU  WHERE  ACU.CONCEPTO  = " + F(C) + " AND " + " ACU.ANO " + P + " ACU.MES " + P +
           " ACU.PERIODO >=  " + F(D) + " AND " + " ACU.ANO " + P + " ACU.MES " + P +
           " ACU.PERIODO <= " + F(H) + " AND " + " ACU.TIPO_NOM = " + F(TIPO) + " AND " +
           " ACU.CLASE_NOM = " + F(CLASE) + " ORDER BY ACU.ANO,ACU.MES,ACU.PERIODO",
       &Access_ACU,
       {"E001 0001 20240101", "E002 0001 20240101", "E001 0001 20240201"},
       false},
      {"ACU.* FROM ACU,EMP per concept",
       " SELECT ACU.* FROM ACU,EMP  WHERE  ACU.EMPLEADO = EMP.EMPLEADO AND  ACU.CONCEPTO = " + F(C) +
           " AND " + " ACU.ANO " + P + " ACU.MES " + P + " ACU.PERIODO >=  " + F(D) + " AND " + " ACU.ANO " +
           P + " ACU.MES " + P + " ACU.PERIODO <= " + F(H) +
           " ORDER BY ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO",
       &Access_ACU,
       {"E001 0001 20240101", "E002 0001 20240101", "E003 0001 20240101", "E003 0001 20240102",
        "E001 0001 20240201"},
       false},
  };
  // Taken by reference and not const, because the expected rows may be sorted in place.
  for (Case& c : cases) {
    std::vector<std::string> got = run(*c.file, c.sql);
    // Sorting both sides leaves only the contents to compare. Ordered by period alone, for
    // example, E001 and E002 tie at 20240101 and either may come first. Duplicated or missing rows
    // are still noticed, as the lists must have the same length.
    if (!c.ordered) {
      std::sort(got.begin(), got.end());
      std::sort(c.rows.begin(), c.rows.end());
    }
    EXPECT_EQ(got, c.rows) << c.name << "\n" << c.sql;
  }
}

TEST(Statements, SelectStarOverTwoTablesFillsTheFirstTablesBuffer) {
  auto db = testsupport::payroll_fixture(testsupport::temp_dir());
  // The statement returns the columns of both tables, and several names, TIPO_NOM and CCOSTO among
  // them, occur in both. The file manager has to take the first table's columns for the ACU
  // buffer.
  ASSERT_TRUE(
      Access_ACU
          .set_sql(" SELECT * FROM ACU, EMP  WHERE  EMP.EMPLEADO   = ACU.EMPLEADO AND  EMP.EMPLEADO = 'E003'"
                   " ORDER BY ACU.PERIODO")
          .ok());
  // Added up over the loop so that the test also notices if no row arrives: the checks inside
  // would then pass without having run.
  double sum = 0;
  while (Access_ACU.next() == Step::Row) {
    EXPECT_EQ(ACU.TIPO_NOM.str(), "02");  // ACU's own column, not EMP's of the same name
    EXPECT_EQ(ACU.CCOSTO.str(), "CC10");
    sum += ACU.VALOR;
  }
  // Two rows of 900, for periods 01 and 02. Whole numbers of this size are exact in a double, so
  // plain equality is enough.
  EXPECT_EQ(sum, 1800);
}

TEST(Statements, DateFunctionsAndWorkFileColumnsAsText) {
  auto db = testsupport::payroll_fixture(testsupport::temp_dir());
  // The work file gets every column by position as text.
  ASSERT_TRUE(
      Access_WQBS
          .set_sql("SELECT ACU.EMPLEADO,ACU.CONCEPTO,ACU.HORAS,ACU.VALOR,(SELECT CPT.DESCRIPCION FROM "
                   "CPT WHERE CPT.CONCEPTO = ACU.CONCEPTO),CPR.DESCRIPCION,YEAR(CPR.F_INI),"
                   "MONTH(CPR.F_INI),DAY(CPR.F_INI),YEAR(CPR.F_FIN),MONTH(CPR.F_FIN),DAY(CPR.F_FIN) "
                   "FROM ACU INNER JOIN CPR ON ACU.TIPO_NOM = CPR.TIPO_NOM AND ACU.CLASE_NOM = "
                   "CPR.CLASE_NOM AND ACU.ANO = CPR.ANO AND  ACU.MES = CPR.MES AND ACU.PERIODO = "
                   "CPR.PERIODO  WHERE  ACU.EMPLEADO  >= 'E003' ORDER BY ACU.PERIODO")
          .ok())
      << Access_WQBS.status().message();
  std::vector<std::string> got;
  while (Access_WQBS.next() == Step::Row) {
    std::string line;
    // Thirteen fields are read although the statement selects twelve columns. The last one has to
    // be empty, which is why each expected line ends in two bars.
    for (const auto* c : {&WQBS.C1, &WQBS.C2, &WQBS.C3, &WQBS.C4, &WQBS.C5, &WQBS.C6, &WQBS.C7, &WQBS.C8,
                          &WQBS.C9, &WQBS.C10, &WQBS.C11, &WQBS.C12, &WQBS.C13})
      line += c->str() + "|";
    got.push_back(line);
  }
  // Numbers arrive in their shortest form: 120 without decimals and January as 1, not 01. The two
  // rows are the two halves of the month, from 1 to 15 and from 16 to 31.
  EXPECT_EQ(
      got, (std::vector<std::string>{"E003|0001|120|900|Sueldo básico|Periodo 01/01|2024|1|1|2024|1|15||",
                                     "E003|0001|120|900|Sueldo básico|Periodo 01/02|2024|1|16|2024|1|31||"}));
}

TEST(Statements, AnUnknownConcatenationOperatorIsRefused) {
  // The operator comes from a global setting, so the test changes that and not an argument.
  GLO_DRIVERPEGAR = "+";
  std::string op;
  rt::data::Status st = driver_pegar(op);
  EXPECT_FALSE(st.ok());
  // After a refusal the text holds no operator that a caller could go on to build a statement
  // with.
  EXPECT_TRUE(op.empty());
  EXPECT_NE(st.driver_text.find("'+'"), std::string::npos);
  // Put back because the other tests share the setting. The same call then succeeds, which shows
  // that the refusal left nothing behind.
  GLO_DRIVERPEGAR = "||";
  EXPECT_TRUE(driver_pegar(op).ok());
  EXPECT_EQ(op, "||");
}

}  // namespace

namespace {

// The grouping reports' selection: a sub-select on CAD, locally or in another allowed database.
TEST(Statements, GroupingSubSelectLocallyAndInAnotherDatabase) {
  std::string dir = testsupport::temp_dir();
  {
    // The second database gives grouping DEV the concept 0100, while the payroll's own CAD gives
    // it 0001. With the same grouping in both, the concept that comes back tells which database
    // was read. The fixture does not configure the data layer and ends with the block.
    vord55::Fixture other(dir + "/grupos.db", {}, false);
    ASSERT_TRUE(other.add("CAD", {{"AGRUPACION", "DEV"}, {"CONCEPTO", "0100"}, {"SIGNO", "-"}}).ok());
  }
  auto db = testsupport::payroll_fixture(dir);
  // Configured again on the same payroll, now with a list of the other databases that statements
  // may name, each with its file.
  ASSERT_TRUE(rt::data::configure(rt::data::Kind::SQLite, db->path(), {{"grupos", dir + "/grupos.db"}}).ok());
  std::string P = "||";
  // One employee and one period, so that just two rows remain, concepts 0001 and 0100. The
  // grouping part alone then decides which of them is returned.
  auto selection = [&](const std::string& grouping_part) {
    return " SELECT * FROM ACU  WHERE  ACU.ANO " + P + " ACU.MES " + P + " ACU.PERIODO >= " + F("20240101") +
           " AND " + " ACU.ANO " + P + " ACU.MES " + P + " ACU.PERIODO <= " + F("20240101") + " AND " +
           " ACU.EMPLEADO  >= " + F("E001") + " AND " + " ACU.EMPLEADO <= " + F("E001") + " AND " +
           grouping_part + " ORDER BY ACU.EMPLEADO,ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO";
  };
  std::string G = F("DEV");
  // No database is named, so CAD is the payroll's own and DEV stands for 0001.
  EXPECT_EQ(
      run(Access_ACU,
          selection(" ACU.CONCEPTO  IN (SELECT CAD.CONCEPTO FROM CAD WHERE CAD.AGRUPACION = " + G + ")")),
      (std::vector<std::string>{"E001 0001 20240101"}));
  // The form database..table is not SQLite's syntax, so the data layer must translate it before
  // the statement runs. It looks up the name in the configured list, and DEV now stands for 0100.
  EXPECT_EQ(run(Access_ACU, selection(" ACU.CONCEPTO  IN (SELECT CAD1.CONCEPTO FROM grupos..CAD CAD1 WHERE "
                                      " CAD1.AGRUPACION = " +
                                      G + ")")),
            (std::vector<std::string>{"E001 0100 20240101"}));
  // This name is not in the list. The refusal has to come from set_sql itself, before any row is
  // asked for, and its text must name the database.
  rt::data::Status st = Access_ACU.set_sql(selection(
      " ACU.CONCEPTO  IN (SELECT CAD1.CONCEPTO FROM otra..CAD CAD1 WHERE  CAD1.AGRUPACION = " + G + ")"));
  EXPECT_EQ(st.code, rt::data::kInvalidStatement);
  EXPECT_NE(st.driver_text.find("'otra'"), std::string::npos);
}

}  // namespace
