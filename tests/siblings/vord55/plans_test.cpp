// The plans of the accumulated-value reports' statements over a payroll of some size, with the
// schema's indexes and statistics: the database reaches ACU through a key wherever the statement
// names one, and never re-reads ACU for every row of the payroll calendar. On SQLite always; on a
// PostgreSQL server too when ZELK_TEST_PG names one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "rt/data/connection.h"
#include "support/temp.h"
#include "vord55/fixture.h"
#include "vord55/schema.h"

namespace {

// Three payrolls of 40 employees each, 24 periods, 50 concepts: 144,000 accumulated rows, more than
// the calendar's periods times a thousand (a sample of that size once made ACU look small).
const char* const kRows[] = {
    "INSERT INTO CPT (CONCEPTO, DESCRIPCION, TIPO) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
    "WHERE i < 49) SELECT CAST(1000 + i AS TEXT), 'Concepto', CASE WHEN i < 30 THEN '1' ELSE '2' END FROM n",
    "INSERT INTO CAD (AGRUPACION, CONCEPTO, SIGNO) SELECT 'DEVS', CONCEPTO, '+' FROM CPT WHERE TIPO = '1'",
    "INSERT INTO EMP (EMPLEADO, APELLIDO, NOMBRE, TIPO_NOM, CLASE_NOM) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
    "SELECT i + 1 FROM n WHERE i < 119) SELECT CAST(10000000 + i AS TEXT), 'Sosa', 'Eva', '0' || CAST(1 + i % 3 "
    "AS TEXT), '01' FROM n",
    "INSERT INTO CPR (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, DESCRIPCION) WITH RECURSIVE n(i) AS (SELECT 0 UNION "
    "ALL SELECT i + 1 FROM n WHERE i < 71) SELECT '0' || CAST(1 + i / 24 AS TEXT), '01', CAST(2023 + (i % 24) / 12 "
    "AS TEXT), substr(CAST(101 + i % 12 AS TEXT), 2), '01', 'Periodo' FROM n",
    "INSERT INTO ACU (EMPLEADO, CONCEPTO, ANO, MES, PERIODO, TIPO_NOM, CLASE_NOM, HORAS, VALOR) WITH RECURSIVE "
    "n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 143999) SELECT CAST(10000000 + (i / 50) % 120 AS "
    "TEXT), CAST(1000 + i % 50 AS TEXT), CAST(2023 + (i / 6000) / 12 AS TEXT), substr(CAST(101 + (i / 6000) % 12 "
    "AS TEXT), 2), '01', '0' || CAST(1 + ((i / 50) % 120) % 3 AS TEXT), '01', 8, 1000 FROM n",
};

// The reports' statements as they build them, over the widest range of payroll 01/01 or one
// concept and period, with what the plan must and must not say on each engine. A plan line that
// must not appear is matched anywhere; `acu_first` asks that ACU drive a join with the calendar.
struct Case {
  const char* report;
  std::string sql;
  const char* sqlite_must;  // a text the SQLite plan holds (empty: none asked)
  const char* pg_must;      // the same on the server
  bool acu_first = false;
  bool acu_from_index = false;  // SQLite: ACU's rows from an index alone, in the statement's order
};

std::vector<Case> cases() {
  const std::string range =
      " ACU.ANO || ACU.MES || ACU.PERIODO   >= '00000000' AND  ACU.ANO || ACU.MES || ACU.PERIODO  <= '99999999'";
  return {
      {"WEL:ACU610R",
       "SELECT * FROM ACU  WHERE  ACU.CONCEPTO = '1003' AND " + range +
           " ORDER BY ACU.ANO,ACU.MES,ACU.PERIODO,ACU.CONCEPTO,ACU.EMPLEADO",
       "SEARCH ACU USING INDEX ACU_X1 (CONCEPTO=?", "acu_x1"},
      {"WEL:ACU610SR",
       "SELECT * FROM ACU  WHERE  ACU.CONCEPTO = '1003' AND  ACU.ANO  = '2024' AND  ACU.MES = '03' AND  "
       "ACU.PERIODO = '01' ORDER BY ACU.EMPLEADO",
       "ANO=? AND MES=? AND PERIODO=?", "acu_acullave2"},  // with the concept, in whichever index
      {"WEL:ACU650R",
       " SELECT ACU.* FROM ACU, EMP  WHERE  ACU.EMPLEADO   = EMP.EMPLEADO AND  EMP.EMPLEADO  >= '' AND  "
       "EMP.EMPLEADO <= 'ZZZZZZZZZZ' AND  EMP.TIPO_NOM   = '01' AND  EMP.CLASE_NOM  = '01' AND  ACU.CONCEPTO  >= "
       "'' AND  ACU.CONCEPTO <= 'ZZZZ' AND " +
           range + " ORDER BY ACU.CONCEPTO,ACU.EMPLEADO,ACU.ANO,ACU.MES,ACU.PERIODO",
       "SEARCH ACU USING INDEX ACU_X2 (EMPLEADO=?", ""},
      {"WEL:ACU680R",
       " SELECT * FROM ACU  WHERE  ACU.TIPO_NOM   = '01' AND  ACU.CLASE_NOM  = '01' AND " + range +
           " AND  ACU.CONCEPTO  IN (SELECT CAD.CONCEPTO FROM CAD WHERE CAD.AGRUPACION = 'DEVS') ORDER BY "
           "ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO,ACU.EMPLEADO",
       "SEARCH ACU USING INDEX", ""},
      {"WEL:ACU630R",
       "SELECT ACU.EMPLEADO,ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO,ACU.TIPO_NOM,ACU.CLASE_NOM,ACU.HORAS,ACU.VALOR,"
       "(SELECT CPT.DESCRIPCION FROM CPT WHERE CPT.CONCEPTO = ACU.CONCEPTO),CPR.DESCRIPCION,YEAR(CPR.F_INI),"
       "MONTH(CPR.F_INI),DAY(CPR.F_INI),YEAR(CPR.F_FIN),MONTH(CPR.F_FIN),DAY(CPR.F_FIN), (SELECT CPT.TIPO FROM CPT "
       "WHERE CPT.CONCEPTO = ACU.CONCEPTO) FROM ACU INNER JOIN CPR ON ACU.TIPO_NOM = CPR.TIPO_NOM AND ACU.CLASE_NOM "
       "= CPR.CLASE_NOM AND ACU.ANO = CPR.ANO AND  ACU.MES = CPR.MES AND ACU.PERIODO = CPR.PERIODO  WHERE  "
       "ACU.EMPLEADO  >= '' AND  ACU.EMPLEADO <= 'ZZZZZZZZZZ' AND  ACU.CONCEPTO  >= '' AND  ACU.CONCEPTO <= 'ZZZZ' "
       "AND " +
           range + " ORDER BY ACU.EMPLEADO,ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO",
       "SEARCH CPR USING INDEX CPR_CPRLLAVE (TIPO_NOM=? AND CLASE_NOM=? AND ANO=? AND MES=? AND PERIODO=?)", "",
       true, true},
  };
}

class ReportPlans : public ::testing::Test {
 protected:
  void fill() {
    for (const char* sql : kRows) ASSERT_TRUE(db->exec(sql).ok()) << sql << ": " << db->exec(sql).message();
    rt::data::Status st;
    conn = rt::data::thread_connection(st);
    ASSERT_TRUE(conn) << st.message();
    // The indexes and statistics the schema makes, once the rows are there (as the demo writer does).
    rt::data::Status made = vord55::create_indexes(*conn);
    ASSERT_TRUE(made.ok()) << made.message();
  }

  std::string plan(const std::string& sql) {
    rt::data::Status st;
    const bool sqlite = conn->kind() == rt::data::Kind::SQLite;
    auto cur = conn->prepare((sqlite ? "EXPLAIN QUERY PLAN " : "EXPLAIN ") + sql, st);
    EXPECT_TRUE(cur) << st.message();
    std::string out;
    while (cur && cur->step() == rt::data::Step::Row)
      out += std::string(cur->column_text(sqlite ? 3 : 0)) + "\n";
    return out;
  }

  void check_all() {
    const bool sqlite = conn->kind() == rt::data::Kind::SQLite;
    for (const Case& c : cases()) {
      const std::string p = plan(c.sql);
      SCOPED_TRACE(std::string(c.report) + "\n" + p);
      ASSERT_FALSE(p.empty());
      const std::string must = sqlite ? c.sqlite_must : c.pg_must;
      if (!must.empty()) {
        EXPECT_NE(p.find(must), std::string::npos);
      }
      if (sqlite) {
        EXPECT_EQ(p.find("SCAN ACU"), std::string::npos);
        if (c.acu_first) {
          EXPECT_EQ(p.find("ACU"), p.find("SEARCH ") + 7);  // ACU is the outer loop
        }
        if (c.acu_from_index) {
          EXPECT_NE(p.find("SEARCH ACU USING COVERING INDEX"), std::string::npos);
          EXPECT_EQ(p.find("TEMP B-TREE"), std::string::npos);
        }
      } else if (c.acu_first) {
        // The calendar is never the outer side of a loop that reads ACU again for each period.
        const auto loop = p.find("Nested Loop");
        const auto cpr = p.find(" on cpr");
        const auto acu = p.find(" on acu");
        EXPECT_TRUE(loop == std::string::npos || acu < cpr);
      }
    }
  }

  std::shared_ptr<rt::data::Connection> conn;
  std::unique_ptr<vord55::Fixture> db;
};

TEST_F(ReportPlans, OnSqliteEveryStatementReachesAcuThroughAKey) {
  const std::string dir = testsupport::temp_dir();
  db = std::make_unique<vord55::Fixture>(dir + "/plans.db");
  ASSERT_TRUE(db->ok());
  fill();
  check_all();
}

TEST_F(ReportPlans, OnTheServerNoStatementRereadsAcuPerPeriod) {
  const char* server = std::getenv("ZELK_TEST_PG");
  if (!server || !*server) GTEST_SKIP() << "ZELK_TEST_PG is not set: no PostgreSQL server to test against";
  db = vord55::Fixture::on_server(server);
  ASSERT_TRUE(db->ok()) << db->status().message();
  fill();
  check_all();
}

}  // namespace
