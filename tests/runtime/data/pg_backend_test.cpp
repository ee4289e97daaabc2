// The data layer on a PostgreSQL server. Skipped unless ZELK_TEST_PG holds a connection string
// (scripts/ci-postgres starts a throwaway server and sets it).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "rt/data/connection.h"
#include "rt/data/file.h"
#include "rt/data/sql_text.h"
#include "rt/data/view.h"
#include "rt/date.h"
#include "rt/global.h"
#include "support/test_db.h"

namespace {

using namespace rt::data;
using testdb::PAG_Record;
using testdb::PER_Record;

// Filter texts reach these two by the names given here, so a name must match its use below:
// TPG:CODIGO carries the employee of the walk into a view's filter, TPG:NUMERO each number to be
// formatted.
rt::Global<rt::CString<9>> T_PG_CODIGO{"TPG:CODIGO"};
rt::Global<rt::LONG> T_PG_NUMERO{"TPG:NUMERO"};

// An unset variable and an empty one both give null, so callers have a single test to make.
const char* server() {
  const char* s = std::getenv("ZELK_TEST_PG");
  return s && *s ? s : nullptr;
}

// The columns come from the same definition the File objects use, so the tables cannot drift from
// the records. Text and number columns are NOT NULL with a default; other kinds stay nullable,
// which lets an employee without a date be found by F_ALTA IS NULL.
std::string ddl(const TableDef& def, const Connection& c) {
  std::string sql = "CREATE TABLE " + def.label() + " (";
  for (std::size_t i = 0; i < def.columns().size(); ++i) {
    const auto& col = def.columns()[i];
    sql += (i ? ", " : "") + col.name + " " + c.column_type_sql(col.kind, col.size);
    if (col.kind == ColumnKind::Text) sql += " NOT NULL DEFAULT ''";
    if (col.kind == ColumnKind::Real || col.kind == ColumnKind::Integer) sql += " NOT NULL DEFAULT 0";
  }
  return sql + ")";
}

// Two connections are at work. lock_ holds the database and makes the tables; the File objects
// work on the connection of the thread, the one thread_connection returns, so a BEGIN or ROLLBACK
// there covers what they add. Each test starts with four PER rows and nine PAG rows.
class PgTest : public ::testing::Test {
 protected:
  // A skip here leaves out the test's body, but TearDown still runs, so TearDown must also work
  // when nothing was opened.
  void SetUp() override {
    if (!server()) GTEST_SKIP() << "ZELK_TEST_PG is not set: no PostgreSQL server to test against";
    // Test programs may run at once on one server: each test holds the database for itself.
    Status st;
    // Opened directly from its own settings, so neither configure nor close_thread_connection
    // touches it.
    lock_ = open_connection(Settings{Kind::PostgreSQL, server(), {}}, st);
    ASSERT_TRUE(lock_) << st.message();
    // The lock belongs to the session and lasts until lock_ is destroyed. The number must be the
    // same in every test program that shares the server, or they would not wait for each other.
    ASSERT_TRUE(lock_->exec("SELECT pg_advisory_lock(7314102)").ok());
    // Tables are left behind when a test ends, so the leftovers go first. This must follow the
    // lock: before it, the tables could be those of a test still running elsewhere.
    ASSERT_TRUE(lock_
                    ->exec("DROP TABLE IF EXISTS PER; DROP TABLE IF EXISTS PAG; DROP SCHEMA IF EXISTS hist "
                           "CASCADE; DROP TABLE IF EXISTS HOSTIL")
                    .ok());
    ASSERT_TRUE(lock_
                    ->exec(ddl(PER_Record::table(), *lock_) + ";" + ddl(PAG_Record::table(), *lock_) +
                           "; CREATE UNIQUE INDEX PER_PERLLAVE ON PER (CODIGO);"
                           "CREATE INDEX PAG_X1 ON PAG ((ANO || MES))")
                    .ok());
    // From here on the File objects work on the server, so the tables must exist by now.
    ASSERT_TRUE(configure(Kind::PostgreSQL, server()).ok());
    // The rows are chosen for the tests below: initials that are capital, small and accented,
    // codes added out of order, E002 without a date, and E010 without any PAG rows.
    add_per("E003", "Ñandú", "B", 300, "2024-03-09");
    add_per("E001", "ana", "A", 100, "2023-12-31");
    add_per("E002", "Zoe", "A", 200, "");
    add_per("E010", "ábaco", "B", 0, "2024-02-29");
    for (const char* c : {"E001", "E002", "E003"})
      for (int m = 1; m <= 3; ++m) add_pag(c, "2024", m, m * 10.5);
  }
  // The thread's connection is closed before the settings go back to SQLite, so the next test does
  // not inherit this server. The advisory lock is still held at this point.
  void TearDown() override {
    close_thread_connection();
    configure(Kind::SQLite, "");
  }
  void add_per(const char* code, const char* name, const char* group, double pay, const char* date) {
    fper.clear();
    per.CODIGO = code;
    per.NOMBRE = name;
    per.GRUPO = group;
    per.SALARIO = pay;
    // An empty text becomes date 0, which the table holds as NULL.
    per.F_ALTA = *date ? rt::date_from_iso(date) : 0;
    // An ASSERT in a helper returns only from the helper: the failure is recorded, but the caller
    // goes on.
    ASSERT_TRUE(fper.add().ok()) << fper.status().message();
  }
  void add_pag(const char* code, const char* year, int month, double value) {
    fpag.clear();
    pag.CODIGO = code;
    pag.ANO = year;
    // Padding to two digits (3 becomes "03") makes text order the order of the months and gives
    // ANO || MES a fixed width, so that '202402' can be compared as text.
    pag.MES = (month < 10 ? "0" : "") + std::to_string(month);
    pag.VALOR = value;
    ASSERT_TRUE(fpag.add().ok()) << fpag.status().message();
  }
  // This replaces whatever walk fper had and overwrites per. The check is an EXPECT because an
  // ASSERT cannot be used in a function that returns a value.
  std::vector<std::string> codes(std::string_view sql) {
    std::vector<std::string> out;
    Status st = fper.set_sql(sql);
    EXPECT_TRUE(st.ok()) << sql << ": " << st.message();
    while (fper.next() == Step::Row) out.push_back(per.CODIGO.str());
    return out;
  }

  // Declared first, so destroyed last: the database stays locked until the files and records are
  // gone.
  std::unique_ptr<Connection> lock_;
  PER_Record per;
  PAG_Record pag;
  // The files keep the addresses of per and pag, reading rows into them and adding rows from them,
  // so the records must be declared before the files.
  File fper{PER_Record::table(), &per};
  File fpag{PAG_Record::table(), &pag};
};

using Codes = std::vector<std::string>;

TEST_F(PgTest, ConnectsAndRefusesBadSettingsClearly) {
  Status st;
  auto c = thread_connection(st);
  ASSERT_TRUE(c) << st.message();
  EXPECT_EQ(c->kind(), Kind::PostgreSQL);
  // Searching backwards from position 0 can match only at the start, so this checks a prefix.
  EXPECT_EQ(c->driver_name().rfind("PostgreSQL ", 0), 0u);

  // A server that is not there is named in the message.
  auto none = open_connection(Settings{Kind::PostgreSQL, "host=/nonexistent/zelk dbname=x", {}}, st);
  EXPECT_FALSE(none);
  EXPECT_NE(st.message().find("/nonexistent/zelk"), std::string::npos) << st.message();

  // A password is never part of a message.
  none = open_connection(Settings{Kind::PostgreSQL, "host=/nonexistent/zelk password=Secreto1", {}}, st);
  EXPECT_FALSE(none);
  EXPECT_EQ(st.message().find("Secreto1"), std::string::npos) << st.message();
  EXPECT_EQ(open_connection(Settings{Kind::PostgreSQL, "host=/x dbname='abierta", {}}, st), nullptr);
  EXPECT_EQ(st.code, kInvalidStatement);
  EXPECT_FALSE(st.server_lost);  // a bad text is no lost server

  // A report that starts while the server is down: its file says so, and the handler hears it.
  std::vector<std::string> told;
  // The handler refers to a local vector, so it has to be cleared before the test returns.
  set_server_lost_handler([&](const Status& lost) { told.push_back(lost.message()); });
  ASSERT_TRUE(configure(Kind::PostgreSQL, "host=/nonexistent/zelk dbname=x").ok());
  // A lost server gives the same code as a missing table; server_lost is what tells them apart.
  EXPECT_EQ(fper.set_sql("SELECT * FROM PER").code, kFileNotFound);
  EXPECT_TRUE(fper.status().server_lost);
  set_server_lost_handler({});
  ASSERT_FALSE(told.empty());
  EXPECT_NE(told[0].find("/nonexistent/zelk"), std::string::npos) << told[0];
  ASSERT_TRUE(configure(Kind::PostgreSQL, server()).ok());

  // The password file only when no one else may read it.
  std::string file = testdb::temp_dir() + "/db.pass";
  std::ofstream(file) << "Secreto2\n";
  ::chmod(file.c_str(), 0644);
  // The extra key is appended to the server's text, so ZELK_TEST_PG must be in key=value form and
  // not a URI.
  none = open_connection(
      Settings{Kind::PostgreSQL, std::string(server()) + " zelk_password_file=" + file, {}}, st);
  EXPECT_FALSE(none);
  EXPECT_EQ(st.code, kAccessDenied);
  EXPECT_EQ(st.message().find("Secreto2"), std::string::npos);
  ::chmod(file.c_str(), 0600);
  // Text and file are the same as in the refused attempt; only the mode has changed, from readable
  // by all to the owner alone.
  auto with_file = open_connection(
      Settings{Kind::PostgreSQL, std::string(server()) + " zelk_password_file=" + file, {}}, st);
  EXPECT_TRUE(with_file) << st.message();  // the test server trusts its socket: the password is not asked
}

TEST_F(PgTest, SchemaKeysDatesAndFunctionsBehaveAsOnSqlite) {
  EXPECT_TRUE(fper.check_table().ok()) << fper.status().message();
  EXPECT_EQ(fper.records(), 4);

  // Byte-wise order: capitals before small letters, accented letters after both (group A, then B).
  fper.clear_low();
  ASSERT_TRUE(fper.set_first(PER_Record::table().keys()[1]).ok());
  Codes order;
  while (fper.next() == Step::Row) order.push_back(per.NOMBRE.str());
  // In UTF-8 bytes, Z is 5A and a is 61, so Zoe precedes ana in group A. In group B, Ñ is C3 91
  // and á is C3 A1, so Ñandú comes first.
  EXPECT_EQ(order, (Codes{"Zoe", "ana", "Ñandú", "ábaco"}));  // by GRUPO, NOMBRE

  fper.clear();
  per.CODIGO = "E003";
  ASSERT_TRUE(fper.fetch(PER_Record::table().keys()[0]).ok());
  EXPECT_EQ(per.NOMBRE.str(), "Ñandú");
  EXPECT_EQ(per.F_ALTA, rt::date_from_iso("2024-03-09"));
  EXPECT_DOUBLE_EQ(per.SALARIO, 300);
  per.CODIGO = "E999";
  // A fetch that finds nothing leaves the other fields of the record as they were, so the name of
  // E003 is still there.
  EXPECT_EQ(fper.fetch(PER_Record::table().keys()[0]).code, kRecordNotFound);
  EXPECT_EQ(per.NOMBRE.str(), "Ñandú");

  // A walk from a partial key: the compares of the key's columns run on the server.
  fpag.clear_low();
  // The start is compared as a whole key, not column by column: E003/01 is in the walk although
  // its month is below 03, because its code is already greater than E002.
  pag.CODIGO = "E002";
  pag.ANO = "2024";
  pag.MES = "03";
  ASSERT_TRUE(fpag.set(PAG_Record::table().keys()[0]).ok()) << fpag.status().message();
  Codes from;
  while (fpag.next() == Step::Row) from.push_back(pag.CODIGO.str() + "/" + pag.MES.str());
  EXPECT_EQ(from, (Codes{"E002/03", "E003/01", "E003/02", "E003/03"}));

  EXPECT_EQ(codes("SELECT * FROM PER WHERE YEAR(F_ALTA) = 2024 AND MONTH(F_ALTA) = 2 AND DAY(F_ALTA) = 29"),
            Codes{"E010"});
  EXPECT_EQ(codes("SELECT * FROM PER WHERE F_ALTA IS NULL"), Codes{"E002"});
  // Case must change for accented letters as well: Ñandú matches only if ñ, ú and the like have
  // their capitals.
  EXPECT_EQ(codes("SELECT * FROM PER WHERE UPPER(NOMBRE) = 'ÑANDÚ' OR LOWER(NOMBRE) = 'zoe' ORDER BY CODIGO"),
            (Codes{"E002", "E003"}));
  // YEAR accepts a text as well as a date. Its condition is constant and true here, so the joined
  // group and code alone pick the row.
  EXPECT_EQ(codes("SELECT * FROM PER WHERE YEAR('2023-12-31') = 2023 AND GRUPO || CODIGO = 'AE001'"),
            Codes{"E001"});
  // 'Zoe' is greater than 'Z' because it is longer, and the small and accented initials follow by
  // their bytes. An order by language would put ana before Z and lose it.
  EXPECT_EQ(codes("SELECT * FROM PER WHERE NOMBRE > 'Z' ORDER BY NOMBRE"),
            (Codes{"E002", "E001", "E003", "E010"}));

  // A refused statement keeps the driver's reason; a missing table is "not found".
  EXPECT_EQ(fper.set_sql("SELECT * FROM NOEXISTE").code, kFileNotFound);
  EXPECT_EQ(fper.set_sql("SELECT 1; DELETE FROM PER").code, kInvalidStatement);
  // Still four rows: the refused text did not run its DELETE part either.
  EXPECT_EQ(fper.records(), 4);
}

// Each value makes a round trip: inserted as a literal, then found by an equal literal and read
// back unchanged. That PER still has its rows shows that no text inside a value ran as a
// statement.
TEST_F(PgTest, HostileLiteralsStayValues) {
  Status st;
  auto c = thread_connection(st);
  ASSERT_TRUE(c) << st.message();
  ASSERT_TRUE(c->exec("CREATE TABLE HOSTIL (N BIGINT, V TEXT COLLATE \"C\")").ok());
  const std::string values[] = {
      "O'Brien",
      "'; DROP TABLE PER; --",
      "\\'; DROP TABLE PER; --",
      "\\",
      "''",
      "$$; DROP TABLE PER; $$",
      "E'\\x27'",
      "? ? $1",
      "/* abierto",
      "línea\nnueva\ttab",
      "ÑÁÉÍÓÚ €",
  };
  int n = 0;
  for (const std::string& v : values) {
    auto lit = sql_literal(v);
    ASSERT_TRUE(lit);
    auto cur = c->prepare("INSERT INTO HOSTIL (N, V) VALUES (" + std::to_string(++n) + ", " + *lit + ")", st);
    ASSERT_TRUE(cur) << v << ": " << st.message();
    ASSERT_EQ(cur->step(), Step::End) << v << ": " << cur->status().message();
  }
  n = 0;
  for (const std::string& v : values) {
    ++n;
    auto cur = c->prepare("SELECT N, V FROM HOSTIL WHERE V = " + *sql_literal(v), st);
    ASSERT_TRUE(cur) << v << ": " << st.message();
    ASSERT_EQ(cur->step(), Step::Row) << v << ": " << cur->status().message();
    // The number ties the row to its place in the list, so a literal that matched another value's
    // row would show here.
    EXPECT_EQ(cur->column_int(0), n) << v;
    EXPECT_EQ(cur->column_text(1), v);
    EXPECT_EQ(cur->step(), Step::End) << v;
  }
  // The length is given because a plain C string would end at the zero byte. PostgreSQL text
  // cannot hold that byte, so there is no literal to return.
  EXPECT_FALSE(sql_literal(std::string("a\0b", 3)));
  EXPECT_EQ(fper.records(), 4);

  // Values bound as parameters are values too, even when they look like placeholders.
  auto cur = c->prepare("SELECT COUNT(*) FROM HOSTIL WHERE V = ? OR V = '?'", st);
  ASSERT_TRUE(cur) << st.message();
  // Only the bare question mark counts; the quoted one is text, and no row holds it alone. The
  // single match is therefore the bound value. Parameters are bound from index 0.
  EXPECT_EQ(cur->parameter_count(), 1);
  cur->bind_text(0, "? ? $1");
  ASSERT_EQ(cur->step(), Step::Row) << cur->status().message();
  EXPECT_EQ(cur->column_int(0), 1);
}

TEST_F(PgTest, ABackslashStaysItselfWhereTheServerDefaultSaysOtherwise) {
  // The text stops just after an opening quote, and the callers add the value, the closing quote
  // and the end of the block. A DO block is used because ALTER DATABASE takes no expression for
  // the name.
  const char* db_setting =
      "DO $$BEGIN EXECUTE format('ALTER DATABASE %I SET standard_conforming_strings = %s', "
      "current_database(), "
      "'";
  if (!lock_->exec(std::string(db_setting) + "off'); END$$").ok())
    GTEST_SKIP() << "the test user may not change the database's settings";
  Status st;
  // A database setting applies to sessions that start after it, so the connection has to be opened
  // between the two changes.
  auto c = open_connection(Settings{Kind::PostgreSQL, server(), {}}, st);
  // Put back before c is checked: a failed connection would otherwise end the test with the
  // database still changed.
  ASSERT_TRUE(lock_->exec(std::string(db_setting) + "on'); END$$").ok());
  ASSERT_TRUE(c) << st.message();
  auto cur = c->prepare(
      "SELECT " + *sql_literal("\\'; SELECT 1; --") + ", current_setting('standard_conforming_strings')", st);
  ASSERT_TRUE(cur) << st.message();
  ASSERT_EQ(cur->step(), Step::Row) << cur->status().message();
  // With the setting off, a backslash before a quote would escape it and the literal would not end
  // where it should. The connection reports "on" although the database said "off" when it started.
  EXPECT_EQ(cur->column_text(0), "\\'; SELECT 1; --");
  EXPECT_EQ(cur->column_text(1), "on");
}

TEST_F(PgTest, StatementPerEmployeeInsideAWalk) {
  fper.clear_low();
  ASSERT_TRUE(fper.set_first(PER_Record::table().keys()[0]).ok());
  std::vector<std::pair<std::string, double>> sums;
  View view(fpag);
  while (fper.next() == Step::Row) {
    // A statement of its own per employee, and a filtered view over a bound name, both while
    // the walk is open on the same connection.
    ASSERT_TRUE(fpag.set_sql("SELECT * FROM PAG WHERE CODIGO = " + *sql_literal(per.CODIGO.str()) +
                             " AND ANO || MES >= '202402'")
                    .ok())
        << fpag.status().message();
    // The statement gives months 02 and 03: 21 + 31.5 = 52.5.
    double sum = 0;
    while (fpag.next() == Step::Row) sum += pag.VALOR;
    T_PG_CODIGO = per.CODIGO.str();
    // The view adds month 01 times a thousand, 10.5 * 1000 = 10500, so the sum shows which of the
    // two sources went wrong. The global must be set before the view is opened.
    view.set_filter("PAG:CODIGO = TPG:CODIGO AND PAG:MES = '01'");
    ASSERT_TRUE(view.open().ok()) << view.status().message();
    while (view.next() == Step::Row) sum += 1000 * pag.VALOR;
    view.close();
    sums.emplace_back(per.CODIGO.str(), sum);
  }
  using Sums = std::vector<std::pair<std::string, double>>;
  // Comparing doubles exactly works because every amount is a multiple of one half.
  EXPECT_EQ(sums,
            (Sums{{"E001", 10500 + 52.5}, {"E002", 10500 + 52.5}, {"E003", 10500 + 52.5}, {"E010", 0}}));
}

TEST_F(PgTest, LargeResultIsStreamedBesideOtherStatements) {
  Status st;
  auto c = thread_connection(st);
  ASSERT_TRUE(c) << st.message();
  constexpr int kRows = 30000;
  ASSERT_TRUE(c->exec("INSERT INTO PAG (CODIGO, ANO, MES, VALOR) SELECT 'X' || g, '2025', '01', g FROM "
                      "generate_series(1, " +
                      std::to_string(kRows) + ") g")
                  .ok());
  ASSERT_TRUE(fpag.set_sql("SELECT * FROM PAG WHERE ANO = '2025' ORDER BY VALOR").ok())
      << fpag.status().message();
  long rows = 0;
  double sum = 0, last = 0;
  bool ordered = true;
  while (fpag.next() == Step::Row) {
    ++rows;
    sum += pag.VALOR;
    // VALOR runs 1, 2, 3 and so on, so a strict comparison catches a repeated row as well as one
    // out of order.
    ordered = ordered && pag.VALOR > last;
    last = pag.VALOR;
    if (rows % 5000 == 0) {  // fetches on another file while the rows come
      fper.clear();
      per.CODIGO = "E002";
      ASSERT_TRUE(fper.fetch(PER_Record::table().keys()[0]).ok()) << fper.status().message();
      EXPECT_EQ(per.NOMBRE.str(), "Zoe");
    }
  }
  // The end of the rows leaves its own code, which tells a finished walk from one broken off by an
  // error.
  EXPECT_EQ(fpag.status().code, kEndOfFile);
  EXPECT_EQ(rows, kRows);
  EXPECT_TRUE(ordered);
  EXPECT_DOUBLE_EQ(sum, double(kRows) * (kRows + 1) / 2);
}

TEST_F(PgTest, MoreStatementsOpenAtOnceThanSessionsStillReadEveryRow) {
  Status st;
  auto c = thread_connection(st);
  ASSERT_TRUE(c) << st.message();
  ASSERT_TRUE(c->exec("INSERT INTO PAG (CODIGO, ANO, MES, VALOR) SELECT 'X' || g, '2026', '01', g FROM "
                      "generate_series(1, 3000) g")
                  .ok());
  // Twelve statements open together, read in turns: the first ones stream on sessions of their
  // own, the rest through held cursors.
  std::vector<std::unique_ptr<Cursor>> open;
  for (int i = 0; i < 12; ++i) {
    open.push_back(c->prepare("SELECT VALOR FROM PAG WHERE ANO = '2026' AND VALOR > ? ORDER BY VALOR", st));
    ASSERT_TRUE(open.back()) << st.message();
    // Statement i reads the values from i * 100 + 1 to 3000, so each has a different sum and
    // mixed-up rows would show.
    open.back()->bind_int(0, i * 100);
  }
  std::vector<double> sums(open.size(), 0);
  std::vector<bool> done(open.size(), false);
  for (std::size_t left = open.size(); left > 0;) {
    for (std::size_t i = 0; i < open.size(); ++i) {
      if (done[i]) continue;
      // At most 250 steps a turn: statement 0 needs twelve full turns and finds its end in the
      // thirteenth, while statement 11, with 1900 rows, ends in its eighth.
      for (int k = 0; k < 250; ++k) {
        Step s = open[i]->step();
        ASSERT_NE(s, Step::Error) << open[i]->status().message();
        if (s == Step::End) {
          done[i] = true;
          --left;
          break;
        }
        sums[i] += open[i]->column_real(0);
      }
    }
    fper.clear();  // and a fetch by key between the turns
    per.CODIGO = "E003";
    ASSERT_TRUE(fper.fetch(PER_Record::table().keys()[0]).ok()) << fper.status().message();
  }
  for (std::size_t i = 0; i < open.size(); ++i) {
    double from = static_cast<double>(i) * 100;
    // The sum of 1 to 3000 less that of 1 to i * 100. For i = 1 this is 4501500 - 5050 = 4496450.
    EXPECT_DOUBLE_EQ(sums[i], 3000.0 * 3001 / 2 - from * (from + 1) / 2) << i;
  }
  // A statement left before its end gives its session back.
  open[0]->reset();
  ASSERT_EQ(open[0]->step(), Step::Row);
  // The first cursor goes with its rows unread, and the walk that follows must still find a
  // session to run on.
  open.clear();
  EXPECT_EQ(codes("SELECT * FROM PER WHERE GRUPO = 'B' ORDER BY CODIGO"), (Codes{"E003", "E010"}));
}

TEST_F(PgTest, AServerThatGoesAwayEndsTheWalkWithItsName) {
  Status st;
  auto c = thread_connection(st);
  ASSERT_TRUE(c) << st.message();
  ASSERT_TRUE(c->exec("INSERT INTO PAG (CODIGO, ANO, MES, VALOR) SELECT 'X' || g, '2025', '01', g FROM "
                      "generate_series(1, 200000) g")
                  .ok());
  // The session that will stream the walk: the first free one, which this statement takes and
  // gives back.
  auto pid = c->prepare("SELECT pg_backend_pid() FROM PAG WHERE ANO = '2025'", st);
  ASSERT_TRUE(pid && pid->step() == Step::Row) << st.message();
  // The number is copied out before the cursor goes. The reset below destroys the cursor itself,
  // unlike the one that restarts a statement, and so frees the session for the walk.
  std::string backend(pid->column_text(0));
  pid.reset();

  std::vector<Status> told;  // what the host would stop the procedure with
  set_server_lost_handler([&](const Status& lost) { told.push_back(lost); });
  ASSERT_TRUE(fpag.set_sql("SELECT * FROM PAG WHERE ANO = '2025'").ok()) << fpag.status().message();
  ASSERT_EQ(fpag.next(), Step::Row);
  ASSERT_TRUE(lock_->exec("SELECT pg_terminate_backend(" + backend + ")").ok());
  Step s = Step::Row;
  // One row was read before the session was ended. Rows already on their way may still arrive, so
  // the test asks only for fewer than all of them.
  int rows = 1;
  while ((s = fpag.next()) == Step::Row) ++rows;
  set_server_lost_handler({});
  EXPECT_EQ(s, Step::Error);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].server_lost);
  EXPECT_TRUE(fpag.status().server_lost);
  EXPECT_LT(rows, 200000);  // never reported as a complete result
  // Takes what stands between "host=" and the first space: "host=/tmp/s port=5433" gives "/tmp/s".
  // ZELK_TEST_PG must therefore begin with its host.
  std::string host = std::string(server()).substr(5, std::string(server()).find(' ') - 5);
  EXPECT_NE(fpag.status().message().find(host), std::string::npos) << fpag.status().message();

  // The next statement reconnects to the server that is still there, with the same session.
  EXPECT_EQ(codes("SELECT * FROM PER WHERE UPPER(NOMBRE) = 'ÑANDÚ'"), Codes{"E003"});
}

// PostgreSQL by itself refuses every further statement of a transaction once one has failed. The
// work that succeeds after each refusal here shows that the failure was contained.
TEST_F(PgTest, ARefusedStatementInsideATransactionLeavesItGoingOnAsOnSqlite) {
  Status st;
  auto c = thread_connection(st);
  ASSERT_TRUE(c) << st.message();
  ASSERT_TRUE(c->exec("BEGIN").ok());
  add_pag("T01", "2030", 1, 1);
  EXPECT_EQ(c->exec("INSERT INTO NOEXISTE VALUES (1)").code, kFileNotFound);
  // An unknown column has another code than an unknown table, though both are refused by the
  // server.
  EXPECT_EQ(fper.set_sql("SELECT * FROM PER WHERE NOEXISTE = 1").code, kFileSystemError);
  fper.clear();
  per.CODIGO = "E001";  // a key fetch and a walk inside the same transaction still work
  EXPECT_TRUE(fper.fetch(PER_Record::table().keys()[0]).ok()) << fper.status().message();
  EXPECT_EQ(codes("SELECT * FROM PER WHERE GRUPO = 'A' ORDER BY CODIGO"), (Codes{"E001", "E002"}));
  add_pag("T02", "2030", 2, 2);
  ASSERT_TRUE(c->exec("COMMIT").ok());
  auto n = c->prepare("SELECT COUNT(*) FROM PAG WHERE ANO = '2030'", st);
  ASSERT_TRUE(n && n->step() == Step::Row) << st.message();
  EXPECT_EQ(n->column_int(0), 2);

  // A failed one at the end still lets ROLLBACK undo the rest.
  ASSERT_TRUE(c->exec("BEGIN").ok());
  add_pag("T03", "2030", 3, 3);
  EXPECT_FALSE(c->exec("INSERT INTO NOEXISTE VALUES (1)").ok());
  ASSERT_TRUE(c->exec("ROLLBACK").ok());
  // The prepared count is run again; it would give 3 if T03 had outlived the ROLLBACK.
  n->reset();
  ASSERT_EQ(n->step(), Step::Row);
  EXPECT_EQ(n->column_int(0), 2);
}

TEST_F(PgTest, FormatPadsNumbersAsSqliteDoes) {
  // The sign counts in the width; a longer number is never cut; the value is cut to an integer.
  const std::pair<rt::LONG, const char*> cases[] = {{-5, "-05"},    {5, "005"},       {0, "000"},
                                                    {-123, "-123"}, {12345, "12345"}, {-1, "-01"}};
  View view(fper);
  for (const auto& [value, text] : cases) {
    T_PG_NUMERO = value;
    // The comparison is made on the server and the code limits it to one row, so getting a row
    // means the formatted text was equal. For -5 in three places that is "-05".
    view.set_filter("FORMAT(TPG:NUMERO, @N03) = " + *sql_literal(text) + " AND PER:CODIGO = 'E001'");
    ASSERT_TRUE(view.open().ok()) << view.status().message();
    EXPECT_EQ(view.next(), Step::Row) << value << " as " << text << ": " << view.statement();
    view.close();
  }
  // A text with no number in it is formatted as zero, so the code E003 gives '00'. The salary, 300
  // in four places, picks the row.
  view.set_filter("FORMAT(PER:SALARIO, @N04) = '0300' AND FORMAT(PER:CODIGO, @N02) = '00'");
  ASSERT_TRUE(view.open().ok()) << view.status().message();
  ASSERT_EQ(view.next(), Step::Row);
  EXPECT_EQ(per.CODIGO.str(), "E003");
}

TEST_F(PgTest, OtherDatabasesAreSchemasAllowedByName) {
  ASSERT_TRUE(
      lock_->exec("CREATE SCHEMA hist; CREATE TABLE hist.PER AS SELECT * FROM PER WHERE GRUPO = 'B'").ok());
  // The list names the other databases a statement may mention. HIST is on it and OTRA is not, so
  // OTRA is refused as invalid rather than reported as not found.
  ASSERT_TRUE(configure(Kind::PostgreSQL, server(), {{"HIST", ""}}).ok());
  // PER itself has four rows; getting only group B shows that the copy in the schema was read.
  EXPECT_EQ(codes("SELECT * FROM HIST..PER ORDER BY CODIGO"), (Codes{"E003", "E010"}));
  EXPECT_EQ(fper.set_sql("SELECT * FROM OTRA..PER").code, kInvalidStatement);
}

}  // namespace
