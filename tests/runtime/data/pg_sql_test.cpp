// The PostgreSQL engine's text work that needs no server.
#include "../../../runtime/data/src/pg_sql.h"

#include <gtest/gtest.h>

namespace {

using namespace rt::data;

// Each case gives a text, the expected text with $1, $2 and so on, and the number of parameters.
// Question marks in quotes, dollar quotes and comments, nested ones too, stay as they are. A final
// semicolon is dropped, but the space before it is kept.
TEST(PgSqlText, PlaceholdersAreNumberedOnlyOutsideQuotedText) {
  struct Case {
    const char* in;
    const char* out;
    int params;
  };
  const Case cases[] = {
      {"SELECT * FROM PER WHERE A = ? AND B > ?", "SELECT * FROM PER WHERE A = $1 AND B > $2", 2},
      {"SELECT '?', \"?\" FROM T WHERE X = ?", "SELECT '?', \"?\" FROM T WHERE X = $1", 1},
      {"SELECT 'it''s ?' , ? ;", "SELECT 'it''s ?' , $1 ", 1},
      {"SELECT E'\\' ?' , ?", "SELECT E'\\' ?' , $1", 1},
      {"SELECT 'a\\' , ?", "SELECT 'a\\' , $1", 1},  // a backslash means itself in a plain literal
      {"SELECT $$ ? $$, $q$ ?' $q$, ?", "SELECT $$ ? $$, $q$ ?' $q$, $1", 1},
      {"SELECT 1 -- ?\n, ? /* ? /* ? */ ? */", "SELECT 1 -- ?\n, $1 /* ? /* ? */ ? */", 1},
  };
  for (const Case& c : cases) {
    std::string out;
    // Starts at a value no case expects, so a count that was never written cannot pass.
    int n = -1;
    Status st = pg::number_placeholders(c.in, out, n);
    ASSERT_TRUE(st.ok()) << c.in << ": " << st.message();
    EXPECT_EQ(out, c.out) << c.in;
    EXPECT_EQ(n, c.params) << c.in;
  }
}

// Semicolons may close a statement, even several with blanks between, but any text after them is a
// second statement. The quoted one in the second case does not count. A text with no statement at
// all is refused too.
TEST(PgSqlText, SecondStatementsAndEmptyTextAreRefused) {
  for (const char* in : {"SELECT 1; DROP TABLE PER", "SELECT ';' ; SELECT 2", "SELECT 1;;x", "  ", ";"}) {
    std::string out;
    int n = 0;
    EXPECT_EQ(pg::number_placeholders(in, out, n).code, kInvalidStatement) << in;
  }
  std::string out;
  int n = 0;
  EXPECT_TRUE(pg::number_placeholders("SELECT 1 ; ; \n", out, n).ok());
}

// The first word decides, after blanks, comments and opening brackets are passed over. It must
// match as a whole, in either case, so SELECTX is no query.
TEST(PgSqlText, QueriesAreToldFromOtherStatements) {
  EXPECT_TRUE(pg::is_query("  select 1"));
  EXPECT_TRUE(pg::is_query("(SELECT 1) UNION (SELECT 2)"));
  EXPECT_TRUE(pg::is_query("-- x\nWITH a AS (SELECT 1) SELECT * FROM a"));
  EXPECT_FALSE(pg::is_query("INSERT INTO T VALUES (1)"));
  EXPECT_FALSE(pg::is_query("SELECTX"));
}

// The result is -1 when the statement has no limit of its own at the end: one inside a subquery
// does not count, nor does a longer word that ends in LIMIT. A number beyond 32 bits gives -1 as
// well.
TEST(PgSqlText, AFinalLimitIsFound) {
  EXPECT_EQ(pg::final_limit("SELECT * FROM T WHERE A = $1 LIMIT 1"), 1);
  EXPECT_EQ(pg::final_limit("SELECT * FROM T limit\n 20 ;"), 20);
  EXPECT_EQ(pg::final_limit("SELECT * FROM T"), -1);
  EXPECT_EQ(pg::final_limit("SELECT * FROM T WHERE X = (SELECT MAX(A) FROM U LIMIT 1)"), -1);
  EXPECT_EQ(pg::final_limit("SELECT * FROM T WHERE NOLIMIT 1"), -1);
  EXPECT_EQ(pg::final_limit("SELECT A1 FROM T"), -1);
  EXPECT_EQ(pg::final_limit("SELECT * FROM T LIMIT 99999999999"), -1);
}

// The layer's own keys are taken out and stored apart; the rest goes on in its order, with its
// quotes. One result object serves several calls, so each call must replace what the last one
// left.
TEST(PgSqlText, ConnectionTextKeepsThePasswordOut) {
  pg::ConnectionText ct;
  ASSERT_TRUE(
      pg::split_connection_text(
          "host=/tmp/s port=5433 dbname='mi base' zelk_password_file='/home/a/db pass' user=clerk", ct)
          .ok());
  EXPECT_EQ(ct.conninfo, "host=/tmp/s port=5433 dbname='mi base' user=clerk");
  EXPECT_EQ(ct.password_file, "/home/a/db pass");

  ASSERT_TRUE(pg::split_connection_text("host=x password = 'se cr\\'eto'", ct).ok());
  // Only the blanks around the equals sign are gone.
  EXPECT_EQ(ct.conninfo, "host=x password='se cr\\'eto'");  // passed on as written, for libpq to read
  EXPECT_EQ(pg::split_connection_text("host=x dbname='abierta", ct).code, kInvalidStatement);

  // The payroll's schema is ours too, and only a plain identifier.
  ASSERT_TRUE(pg::split_connection_text("host=x zelk_schema=Nomina_2024 dbname=n", ct).ok());
  EXPECT_EQ(ct.conninfo, "host=x dbname=n");
  EXPECT_EQ(ct.schema, "Nomina_2024");
  EXPECT_EQ(pg::split_connection_text("host=x zelk_schema='a; DROP SCHEMA public'", ct).code,
            kInvalidStatement);
  EXPECT_EQ(pg::split_connection_text("host=x zelk_schema=1abc", ct).code, kInvalidStatement);
  // A word without an equals sign is refused.
  EXPECT_EQ(pg::split_connection_text("host", ct).code, kInvalidStatement);
}

}  // namespace
