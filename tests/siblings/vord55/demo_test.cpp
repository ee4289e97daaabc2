/*
 * Writes one demo payroll database for the whole suite and checks it with SQL counts and sums,
 * then through the file managers as a report would. The suite's set-up keeps the folder, the write
 * status and the counts in statics. Before each test that status is asserted, SQLite is configured
 * on the file and the thread's connection is taken. The second test writes the database again to
 * compare the bytes, then tries targets that must be refused.
 */
#include "vord55/demo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "rt/data/connection.h"
#include "support/temp.h"
#include "vord55/vord55.h"

namespace {

using rt::data::Step;

// Reads in binary mode so that no line-end translation hides a difference; a file that cannot be
// opened gives an empty string.
std::string bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tests share one database, so they only read demo.db and write other files beside it.
class DemoDatabase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::string(testsupport::temp_dir());
    // The status is kept instead of asserted here, so that each test fails in SetUp with the
    // writer's own message.
    status_ = new rt::data::Status(vord55::write_demo_database(*dir_ + "/demo.db", 1, &stats_));
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete status_;
  }
  void SetUp() override {
    ASSERT_TRUE(status_->ok()) << status_->message();
    ASSERT_TRUE(rt::data::configure(rt::data::Kind::SQLite, *dir_ + "/demo.db").ok());
    conn_ = rt::data::thread_connection(st_);
    ASSERT_TRUE(conn_) << st_.message();
  }
  // Gives the first column of the first row. A statement that does not prepare fails the test, and
  // it or a missing row gives -1, which no count can equal.
  double number(const std::string& sql) {
    auto cur = conn_->prepare(sql, st_);
    EXPECT_TRUE(cur) << sql << st_.message();
    if (!cur || cur->step() != Step::Row) return -1;
    return cur->column_real(0);
  }
  static std::string* dir_;
  static rt::data::Status* status_;
  static vord55::DemoStats stats_;
  rt::data::Status st_;
  std::shared_ptr<rt::data::Connection> conn_;
};
std::string* DemoDatabase::dir_;
rt::data::Status* DemoDatabase::status_;
vord55::DemoStats DemoDatabase::stats_;

TEST_F(DemoDatabase, HoldsAWholePayrollThatAddsUp) {
  EXPECT_TRUE(vord55::check_schema(*conn_).ok());
  EXPECT_EQ(stats_.employees, 300u);
  EXPECT_EQ(number("SELECT COUNT(*) FROM EMP"), 300);
  // Three payrolls with employees, and one of another class without employees.
  EXPECT_EQ(number("SELECT COUNT(*) FROM NOM"), 4);
  EXPECT_EQ(number("SELECT COUNT(*) FROM NOM, EMP WHERE NOM.TIPO_NOM = EMP.TIPO_NOM AND "
                   "NOM.CLASE_NOM = EMP.CLASE_NOM AND NOM.CLASE_NOM = '02'"),
            0);
  // Two years: monthly, fortnightly and monthly calendars; half a year of the fourth payroll.
  EXPECT_EQ(number("SELECT COUNT(*) FROM CPR"), 2 * (12 + 24 + 12) + 6);
  EXPECT_GE(number("SELECT COUNT(*) FROM CPT"), 60);
  EXPECT_GE(number("SELECT COUNT(*) FROM CPT WHERE TIPO = '1'"), 25);
  EXPECT_GE(number("SELECT COUNT(*) FROM CVR WHERE VARIABLE_ = 'Especie'"), 3);
  EXPECT_EQ(number("SELECT COUNT(*) FROM VSV WHERE UPPER(IDVARIABLE) = 'RPT:LOGO'"), 1);
  // Every table but the work files has rows.
  for (const vord55::FileEntry& f : vord55::files()) {
    if (f.def->is_table()) {
      EXPECT_GT(number("SELECT COUNT(*) FROM " + f.def->label()), 0) << f.def->label();
    }
  }
  // Fifteen concepts per employee and period, all of the employee's own payroll and cost centre.
  EXPECT_EQ(number("SELECT COUNT(*) FROM (SELECT COUNT(*) N FROM ACU GROUP BY EMPLEADO, TIPO_NOM, ANO, MES, "
                   "PERIODO HAVING N <> 15)"),
            0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM ACU, EMP WHERE ACU.EMPLEADO = EMP.EMPLEADO AND (ACU.TIPO_NOM <> "
                   "EMP.TIPO_NOM OR ACU.CCOSTO <> EMP.CCOSTO)"),
            0);
  // Each accumulated row needs a calendar period with the same type, class, year, month and
  // period, whose end date is also the row's F_P.
  EXPECT_EQ(
      number(
          "SELECT COUNT(*) FROM ACU WHERE NOT EXISTS (SELECT 1 FROM CPR WHERE CPR.TIPO_NOM = ACU.TIPO_NOM "
          "AND CPR.CLASE_NOM = ACU.CLASE_NOM AND CPR.ANO = ACU.ANO AND CPR.MES = ACU.MES AND CPR.PERIODO = "
          "ACU.PERIODO AND CPR.F_FIN = ACU.F_P)"),
      0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM ACU"), static_cast<double>(stats_.acu_rows));

  // Histories and distributions add up to the accumulated values.
  double acu = number("SELECT SUM(VALOR) FROM ACU");
  EXPECT_GT(acu, 0);
  EXPECT_DOUBLE_EQ(number("SELECT SUM(VALOR) FROM HCC"), acu);
  EXPECT_DOUBLE_EQ(number("SELECT SUM(VALOR) FROM HCM"), acu);
  // Year and month are joined as text, so RDV is compared with July 2024 onwards and not with the
  // whole of ACU.
  double acu_late = number("SELECT SUM(VALOR) FROM ACU WHERE ANO || MES >= '202407'");
  // The sums may differ by half a unit for each RDV row, as rounding each part to whole units
  // would cause: 1,000 rows allow a difference of 500.
  EXPECT_NEAR(number("SELECT SUM(VALOR) FROM RDV"), acu_late, 0.5 * number("SELECT COUNT(*) FROM RDV"));
  EXPECT_GT(
      number("SELECT COUNT(*) FROM (SELECT EMPLEADO, CONCEPTO, ANO, MES, PERIODO FROM RDV GROUP BY 1,2,3,4,5 "
             "HAVING COUNT(*) > 1)"),
      0);  // some employees' pay is split over two cost centres

  // A report's statement reads it through the files.
  vord55::CPT.CONCEPTO = "0001";
  // The fetch takes its key from the CONCEPTO just set in the buffer and fills the rest of the
  // record.
  ASSERT_TRUE(vord55::Access_CPT.Fetch(vord55::CPT_CPTLLAVE).ok());
  EXPECT_EQ(vord55::CPT.DESCRIPCION.str(), "Sueldo básico");
  // The bounds are year, month and period joined: periods 01 and 02 of January 2024.
  ASSERT_TRUE(vord55::Access_ACU
                  .set_sql("SELECT * FROM ACU  WHERE  ACU.CONCEPTO = '0001' AND  ACU.ANO || ACU.MES || "
                           "ACU.PERIODO   >= '20240101' AND  ACU.ANO || ACU.MES || ACU.PERIODO  <= "
                           "'20240102' ORDER BY ACU.ANO,ACU.MES,ACU.PERIODO,ACU.CONCEPTO,ACU.EMPLEADO")
                  .ok());
  int rows = 0;
  while (vord55::Access_ACU.next() == Step::Row) ++rows;
  EXPECT_GT(rows, 250);
}

TEST_F(DemoDatabase, IsTheSameEveryTimeAndRefusesBadTargets) {
  vord55::DemoStats again;
  ASSERT_TRUE(vord55::write_demo_database(*dir_ + "/again.db", 1, &again).ok());
  EXPECT_EQ(again.rows, stats_.rows);
  // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both binary files on a mismatch.
  EXPECT_TRUE(bytes(*dir_ + "/again.db") == bytes(*dir_ + "/demo.db"));

  // A folder that cannot be written: an error, and the file that was there stays.
  std::string target = *dir_ + "/missing/demo.db";
  rt::data::Status st = vord55::write_demo_database(target, 1);
  EXPECT_FALSE(st.ok());
  EXPECT_NE(st.message().find("missing"), std::string::npos) << st.message();
  // The folder can be written here, so it is the 0 as second argument that is refused.
  EXPECT_FALSE(vord55::write_demo_database(*dir_ + "/x.db", 0).ok());
}

}  // namespace
