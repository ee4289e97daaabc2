/*
 * Hand-written SQL pieces go through the text functions and the results are checked: values quoted
 * as literals, concatenation operators accepted or refused, db..table names rewritten, the outer
 * ORDER BY cut off. Two tests also run such text through a File on a temporary SQLite database,
 * where the rows read show how the database understood it. The database names that may be
 * rewritten come from the configure call, whose settings outlive it, so tests relying on them
 * configure before they handle a statement.
 */
#include "rt/data/sql_text.h"

#include <gtest/gtest.h>

#include "rt/data/connection.h"
#include "rt/data/file.h"
#include "support/test_db.h"

namespace {

using namespace rt::data;

// Values a user could type: each must come back from the database exactly as it went in.
const std::string kHostile[] = {
    "O'Brien",    "'; DROP TABLE PER; --",
    "a''b",       "back\\slash\\'",
    "/* c */ x",  "-- comment",
    "semi;colon", "'",
    "''",         "\"dq\"",
    "ñandú Ñ",    "x' OR '1'='1",
    "   ",        "",
    "%_*?",
};

TEST(SqlLiteral, DoublesQuotesAndRefusesNul) {
  // The inner quote is doubled and one more is put on either side: 7 characters become 10.
  EXPECT_EQ(*sql_literal("O'Brien"), "'O''Brien'");
  EXPECT_EQ(*sql_literal(""), "''");
  // The length is passed because a string built from the bare array would stop at the NUL and hold
  // just "a".
  EXPECT_FALSE(sql_literal(std::string("a\0b", 3)).has_value());
}

TEST(SqlLiteral, EveryHostileValueReachesTheStatementOnlyAsALiteral) {
  std::string dir = testdb::temp_dir();
  testdb::make(dir + "/t.db");
  testdb::PER_Record per;
  File f{testdb::PER_Record::table(), &per};
  for (const std::string& v : kHostile) {
    auto lit = sql_literal(v);
    ASSERT_TRUE(lit);
    // The value is selected as a constant for the one row P01, so it arrives in the record's first
    // field, CODIGO, and a second next must find the end.
    ASSERT_TRUE(f.set_sql("SELECT " + *lit + " FROM PER WHERE CODIGO = 'P01'").ok())
        << v << f.status().message();
    ASSERT_EQ(f.next(), Step::Row) << v;
    // CODIGO is a CString<9>, and the expected value is cut to 8 characters to match, so longer
    // values are compared by their beginning.
    EXPECT_EQ(per.CODIGO.str(), rt::cut(v, 8)) << v;
    EXPECT_EQ(f.next(), Step::End) << v;
    // As a compared value it matches nothing and changes nothing.
    ASSERT_TRUE(f.set_sql("SELECT * FROM PER WHERE NOMBRE = " + *lit).ok()) << v;
    EXPECT_EQ(f.next(), Step::End) << v;
  }
  // make inserts four PER rows; finding 4 after the loop shows that no value ran as a statement of
  // its own, though the last statement set matched no row.
  EXPECT_EQ(f.records(), 4);
}

TEST(ConcatOperator, OnlyTheDatabasesOperatorIsAccepted) {
  EXPECT_TRUE(is_concat_operator("||"));
  // Blanks after the operator are tolerated, but not further text: "|| 1=1 --" is refused below.
  EXPECT_TRUE(is_concat_operator("||   "));
  for (const char* bad : {"+", "", "|| 1=1 --", "; DROP", "&", "concat"}) {
    EXPECT_FALSE(is_concat_operator(bad)) << bad;
    EXPECT_NE(check_concat_operator(bad).driver_text.find(bad), std::string::npos);
  }
}

TEST(StatementText, OnlyTheAllowedCrossDatabaseFormIsRewritten) {
  // The name is configured as Nomina2 and used below as nomina2 and NOMINA2: case doesn't matter
  // for the match, and the rewritten text keeps the statement's own spelling.
  ASSERT_TRUE(configure(Kind::SQLite, "x.db", {{"Nomina2", "other.db"}}).ok());
  std::string out;
  struct Case {
    const char* in;
    const char* out;  // null: refused
  } cases[] = {
      {" ACU.CONCEPTO  IN (SELECT CAD1.CONCEPTO FROM nomina2..CAD CAD1 WHERE  CAD1.AGRUPACION = 'A')",
       " ACU.CONCEPTO  IN (SELECT CAD1.CONCEPTO FROM nomina2.CAD CAD1 WHERE  CAD1.AGRUPACION = 'A')"},
      {"SELECT * FROM ACU  WHERE  ACU.ANO || ACU.MES  >= 'a..b'",
       "SELECT * FROM ACU  WHERE  ACU.ANO || ACU.MES  >= 'a..b'"},
      {"SELECT \"x..y\" -- z..w\n FROM T", "SELECT \"x..y\" -- z..w\n FROM T"},
      {"SELECT * FROM otra..CAD", nullptr},
      {"SELECT * FROM NOMINA2..CAD, x..CAD", nullptr},
  };
  for (const Case& c : cases) {
    // One unknown name refuses the whole statement: in the last case NOMINA2 is configured but x
    // is not. Double dots inside literals, quoted names and comments are no database names and
    // stay as they are.
    Status st = prepare_statement_text(c.in, out);
    if (c.out) {
      EXPECT_TRUE(st.ok()) << c.in << st.message();
      EXPECT_EQ(out, c.out);
    } else {
      EXPECT_EQ(st.code, kInvalidStatement) << c.in;
    }
  }
  EXPECT_FALSE(prepare_statement_text(std::string("SELECT '\0'", 10), out).ok());
  // 10039 characters is the limit, counted in characters, not bytes.
  std::string at_limit = "SELECT '" + std::string(10030, 'x') + "'";
  // 8 characters up to and including the opening quote, 10030 of text and the closing quote make
  // 10039; the blank added below counts too and makes 10040.
  EXPECT_EQ(at_limit.size(), 10039u);
  EXPECT_TRUE(prepare_statement_text(at_limit, out).ok());
  EXPECT_FALSE(prepare_statement_text(at_limit + " ", out).ok());
  std::string accents = "SELECT '";
  // Each ñ takes two bytes in UTF-8, so this statement has 20069 bytes but still 10039 characters.
  for (int i = 0; i < 10030; ++i) accents += "ñ";
  EXPECT_TRUE(prepare_statement_text(accents + "'", out).ok());
}

TEST(StatementText, RowsPartLeavesOutOnlyTheOuterOrder) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"SELECT * FROM ACU WHERE ACU.ANO = '2024' ORDER BY ACU.CONCEPTO,ACU.EMPLEADO",
       "SELECT * FROM ACU WHERE ACU.ANO = '2024' "},
      {"select * from acu order  by concepto desc", "select * from acu "},
      {"SELECT * FROM ACU ORDER\n BY 1;  \n", "SELECT * FROM ACU "},
      {"SELECT * FROM ACU   ", "SELECT * FROM ACU"},
      {"SELECT * FROM ACU;", "SELECT * FROM ACU"},
      // What follows the order decides which rows come: kept.
      {"SELECT * FROM ACU ORDER BY ACU.CONCEPTO LIMIT 10", "SELECT * FROM ACU ORDER BY ACU.CONCEPTO LIMIT 10"},
      {"SELECT * FROM ACU ORDER BY 1 offset 5", "SELECT * FROM ACU ORDER BY 1 offset 5"},
      {"SELECT * FROM ACU ORDER BY 1 FETCH FIRST 3 ROWS ONLY", "SELECT * FROM ACU ORDER BY 1 FETCH FIRST 3 ROWS ONLY"},
      // An order inside parentheses, literals, quoted names or comments is not the outer one.
      {"SELECT * FROM (SELECT * FROM ACU ORDER BY 1 LIMIT 2) t", "SELECT * FROM (SELECT * FROM ACU ORDER BY 1 LIMIT 2) t"},
      {"SELECT * FROM ACU WHERE ACU.CONCEPTO IN (SELECT CONCEPTO FROM CPT ORDER BY 1) ORDER BY 1",
       "SELECT * FROM ACU WHERE ACU.CONCEPTO IN (SELECT CONCEPTO FROM CPT ORDER BY 1) "},
      {"SELECT * FROM ACU WHERE ACU.EMPLEADO = 'ORDER BY x'", "SELECT * FROM ACU WHERE ACU.EMPLEADO = 'ORDER BY x'"},
      {"SELECT * FROM ACU WHERE ACU.EMPLEADO = 'it''s ORDER BY x' LIMIT 1",
       "SELECT * FROM ACU WHERE ACU.EMPLEADO = 'it''s ORDER BY x' LIMIT 1"},
      {"SELECT \"ORDER BY\", [ORDER BY], `ORDER BY` FROM T", "SELECT \"ORDER BY\", [ORDER BY], `ORDER BY` FROM T"},
      {"SELECT * FROM T -- ORDER BY 1\n", "SELECT * FROM T -- ORDER BY 1"},
      {"SELECT * FROM T /* ORDER BY 1 */ LIMIT 3", "SELECT * FROM T /* ORDER BY 1 */ LIMIT 3"},
      {"SELECT * FROM T ORDER BY (SELECT 1 LIMIT 1), x", "SELECT * FROM T "},
      // Names that only hold the words.
      {"SELECT BORDER, ORDER_BY FROM T ORDER BY BORDER", "SELECT BORDER, ORDER_BY FROM T "},
      {"SELECT * FROM T ORDER BYX", "SELECT * FROM T ORDER BYX"},
      // A second statement: nothing is taken out of it.
      {"SELECT * FROM T ORDER BY 1; SELECT 2", "SELECT * FROM T ORDER BY 1; SELECT 2"},
  };
  // The comparison is exact, blanks included: the blank before a removed ORDER BY stays, while a
  // statement without one loses its trailing blanks. LIMIT keeps the order only when it stands
  // outside parentheses, so "ORDER BY (SELECT 1 LIMIT 1), x" is still cut.
  for (const Case& c : cases) EXPECT_EQ(rows_part(c.in), c.out) << c.in;
}

TEST(StatementText, AnAttachedDatabaseIsReadThroughTheRewrittenName) {
  std::string dir = testdb::temp_dir();
  testdb::make(dir + "/other.db");
  testdb::make(dir + "/main.db");
  {
    Status st;
    auto c = open_connection({Kind::SQLite, dir + "/other.db", {}}, st);
    ASSERT_TRUE(c);
    // Both files hold the same rows, so the changed NOMBRE is what tells which of them was read.
    ASSERT_TRUE(c->exec("UPDATE PER SET NOMBRE = 'de la otra'").ok());
  }
  // Needed after both make calls, since each of them configures its own path without attached
  // databases.
  ASSERT_TRUE(configure(Kind::SQLite, dir + "/main.db", {{"otra", dir + "/other.db"}}).ok());
  testdb::PER_Record per;
  File f{testdb::PER_Record::table(), &per};
  ASSERT_TRUE(f.set_sql("SELECT P.* FROM otra..PER P WHERE P.CODIGO = 'P02'").ok()) << f.status().message();
  ASSERT_EQ(f.next(), Step::Row);
  EXPECT_EQ(per.NOMBRE.str(), "de la otra");
}

}  // namespace
