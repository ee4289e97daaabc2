// Statements read ahead on a second connection and a worker thread give the rows, the values and
// the errors the connection itself gives; walks ended early stop the worker; where the second
// connection would not see what this one sees, the statement is read as usual.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "rt/data/connection.h"
#include "rt/data/file.h"
#include "support/test_db.h"

namespace {

using namespace rt::data;
using testdb::PAG_Record;

// Read-ahead workers of this process, known by their name.
std::size_t workers() {
  std::size_t n = 0;
  for (auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(e.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name == "rt-read-ahead") ++n;
  }
  return n;
}

// No worker left: a joined thread can still be listed for a moment while the system ends it.
bool none_left() {
  for (int i = 0; i < 10000 && workers() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return workers() == 0;
}

// Everything a caller can read of the current row, in the order fill_record reads it.
struct Value {
  ValueType type;
  std::string value_text;
  std::int64_t i;
  double r;
  std::string text;
  bool operator==(const Value&) const = default;
};
std::vector<Value> row_of(Cursor& c) {
  std::vector<Value> row;
  for (int i = 0; i < c.column_count(); ++i) {
    Value v;
    std::string_view t;
    v.type = c.column_value(i, t);
    v.value_text = std::string(t);
    v.i = c.column_int(i);
    v.r = c.column_real(i);
    v.text = std::string(c.column_text(i));
    row.push_back(std::move(v));
  }
  return row;
}

// A walk from start to end: its rows, and what ended it.
struct Walk {
  std::vector<std::vector<Value>> rows;
  Step last = Step::Row;
  std::string error;
};
Walk walk(Cursor& c) {
  Walk w;
  Step s;
  while ((s = c.step()) == Step::Row) w.rows.push_back(row_of(c));
  w.last = s;
  if (s == Step::Error) w.error = c.status().driver_text;
  return w;
}

// Rows 1..n of x, as a statement of no table.
std::string counting(long n, const std::string& select) {
  return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_string(n) +
         ") SELECT " + select + " FROM c";
}

class ReadAhead : public ::testing::Test {
 protected:
  void SetUp() override {
    testdb::make(testdb::temp_dir() + "/t.db");
    conn_ = thread_connection(st_);
    ASSERT_TRUE(conn_) << st_.message();
    // Every type, NULLs, a column whose type changes from row to row, and long texts that close
    // chunks early by their size.
    ASSERT_TRUE(conn_->exec(
                         "CREATE TABLE V (I INTEGER, R REAL, T TEXT, M, L TEXT);"
                         "INSERT INTO V " +
                         counting(3000,
                                  "x, CASE WHEN x % 7 = 0 THEN NULL ELSE x * 1.25 - 1000 END, "
                                  "CASE WHEN x % 11 = 0 THEN NULL ELSE 'fila ' || x || ' ñ' END, "
                                  "CASE x % 9 WHEN 0 THEN NULL WHEN 1 THEN x WHEN 2 THEN x / 3.0 "
                                  "WHEN 3 THEN '  -' || x || 'abc' WHEN 4 THEN '3.5e2' WHEN 5 THEN 1e20 "
                                  "WHEN 6 THEN -0.5e-7 WHEN 7 THEN 9.9e300 ELSE '' END, "
                                  "CASE WHEN x % 97 = 0 THEN replace(hex(zeroblob(35000 + x)), '0', 'z') ELSE NULL END"))
                    .ok());
  }
  void TearDown() override { close_thread_connection(); }

  Walk direct(const std::string& sql) {
    auto c = conn_->prepare(sql, st_);
    EXPECT_TRUE(c) << st_.message();
    return c ? walk(*c) : Walk{};
  }

  Status st_;
  std::shared_ptr<Connection> conn_;
};

TEST_F(ReadAhead, RowsReadAheadAreTheRowsReadDirectly) {
  const std::string sql = "SELECT I, R, T, M, L FROM V ORDER BY I";
  const Walk expected = direct(sql);
  ASSERT_EQ(expected.rows.size(), 3000u);

  auto c = conn_->prepare_read_ahead(sql, st_);
  ASSERT_TRUE(c);
  Walk got;
  Step s;
  while ((s = c->step()) == Step::Row) {
    got.rows.push_back(row_of(*c));
    // The worker reads ahead from row 257; more chunks are left than the queue holds, so it is
    // still there.
    if (got.rows.size() == 257) {
      EXPECT_EQ(workers(), 1u);
    }
  }
  got.last = s;
  EXPECT_EQ(got.last, Step::End);
  ASSERT_EQ(got.rows.size(), expected.rows.size());
  for (std::size_t i = 0; i < got.rows.size(); ++i) ASSERT_EQ(got.rows[i], expected.rows[i]) << "row " << i + 1;

  // After reset the statement runs again from its first row, on the caller's thread at first.
  c->reset();
  EXPECT_EQ(walk(*c).rows.size(), 3000u);
  c.reset();
  EXPECT_TRUE(none_left());
}

TEST_F(ReadAhead, AnErrorArrivesAfterTheRowsBeforeItWithTheDriversText) {
  for (long at : {100L, 2000L}) {  // before and after the worker starts
    const std::string sql =
        counting(3000, "x, 'texto', CASE WHEN x = " + std::to_string(at) + " THEN abs(-9223372036854775808) ELSE x END");
    const Walk expected = direct(sql);
    ASSERT_EQ(expected.last, Step::Error);
    ASSERT_EQ(expected.rows.size(), static_cast<std::size_t>(at - 1));
    auto c = conn_->prepare_read_ahead(sql, st_);
    ASSERT_TRUE(c);
    const Walk got = walk(*c);
    EXPECT_EQ(got.last, Step::Error);
    EXPECT_EQ(got.rows.size(), expected.rows.size());
    EXPECT_EQ(got.error, expected.error);
    EXPECT_NE(got.error.find("integer overflow"), std::string::npos) << got.error;

    // Through a file: the rows, then the error as the file's status.
    PAG_Record pag;
    File f{PAG_Record::table(), &pag};
    ASSERT_TRUE(f.set_sql(sql).ok()) << f.status().message();
    long rows = 0;
    Step s;
    while ((s = f.next()) == Step::Row) {
      ++rows;
      ASSERT_EQ(pag.CODIGO.str(), std::to_string(rows));
    }
    EXPECT_EQ(s, Step::Error);
    EXPECT_EQ(rows, at - 1);
    EXPECT_EQ(f.status().driver_text, expected.error);
  }
}

TEST_F(ReadAhead, AWalkEndedEarlyStopsTheWorkerAndTheConnectionWorksAfter) {
  struct Case {
    const char* name;
    std::string sql;
    bool destroy;  // the file goes; otherwise reset_walk
  };
  // A long statement leaves the worker waiting on a full queue; one whose rows stop coming leaves
  // it inside a step that never ends by itself.
  const std::string endless =
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c WHERE x <= 600";
  const Case cases[] = {
      {"full queue, reset_walk", counting(1000000, "x, 'a', 1.5"), false},
      {"full queue, destroyed", counting(1000000, "x, 'a', 1.5"), true},
      {"inside a step, reset_walk", endless, false},
      {"inside a step, destroyed", endless, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
      PAG_Record pag;
    std::optional<File> f;
    f.emplace(PAG_Record::table(), &pag);
    ASSERT_TRUE(f->set_sql(k.sql).ok()) << f->status().message();
    for (int i = 1; i <= 400; ++i) {
      ASSERT_EQ(f->next(), Step::Row);
      ASSERT_EQ(pag.CODIGO.str(), std::to_string(i));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(workers(), 1u);
    if (k.destroy)
      f.reset();
    else
      f->reset_walk();
    EXPECT_TRUE(none_left());

    // The second connection reads ahead again, to the end.
    auto c = conn_->prepare_read_ahead("SELECT I, L FROM V", st_);
    ASSERT_TRUE(c);
    EXPECT_EQ(walk(*c).rows.size(), 3000u);
    c.reset();
    PAG_Record again;
    File g{PAG_Record::table(), &again};
    ASSERT_TRUE(g.set_sql("SELECT T FROM V WHERE I = 5").ok());
    ASSERT_EQ(g.next(), Step::Row);
    EXPECT_EQ(again.CODIGO.str(), "fila 5 ñ");
  }
}

// The second connection's read would hold off this connection's commit in a rollback-journal
// database: the walk moves to this connection, past its rows, before the write.
TEST_F(ReadAhead, AWriteDuringAWalkGoesThroughAndTheWalkGoesOnWithTheSameRows) {
  struct Case {
    long at;         // rows read when the write comes
    bool statement;  // a prepared write; otherwise exec
  };
  for (const Case k : {Case{100, true}, Case{100, false}, Case{1000, true}, Case{2999, false}}) {
    SCOPED_TRACE(k.at);
    PAG_Record pag;
    File f{PAG_Record::table(), &pag};
    ASSERT_TRUE(f.set_sql("SELECT I, T, L FROM V ORDER BY I").ok());
    long rows = 0;
    Step s;
    while ((s = f.next()) == Step::Row) {
      ASSERT_EQ(pag.CODIGO.str(), std::to_string(++rows));
      if (rows != k.at) continue;
      EXPECT_EQ(pag.ANO.str(), k.at % 11 ? "fila" : "");  // the current row is still there
      const std::string insert = "INSERT INTO PAG VALUES ('W" + std::to_string(k.at) + "', '2025', '01', 1)";
      if (k.statement) {
        auto w = conn_->prepare(insert, st_);
        ASSERT_TRUE(w) << st_.message();
        ASSERT_EQ(w->step(), Step::End) << w->status().driver_text;
      } else {
        ASSERT_TRUE(conn_->exec(insert).ok());
      }
      EXPECT_TRUE(none_left());
      EXPECT_TRUE(conn_->prepare_read_ahead("SELECT 1", st_));  // given back
    }
    EXPECT_EQ(s, Step::End);
    EXPECT_EQ(rows, 3000);
  }
  EXPECT_EQ(direct("SELECT COUNT(*) FROM PAG WHERE CODIGO LIKE 'W%'").rows.at(0).at(0).i, 4);
}

TEST_F(ReadAhead, WhereTheSecondConnectionWouldSeeOtherRowsTheStatementIsReadAsUsual) {
  const std::string sql = "SELECT I, T FROM V ORDER BY I";

  // A second walk while one is read ahead on this thread.
  {
    auto outer = conn_->prepare_read_ahead(sql, st_);
    ASSERT_TRUE(outer);
    ASSERT_EQ(outer->step(), Step::Row);
    EXPECT_FALSE(conn_->prepare_read_ahead(sql, st_));
    PAG_Record pag;
    File inner{PAG_Record::table(), &pag};
    ASSERT_TRUE(inner.set_sql(counting(500, "x")).ok());
    long rows = 0;
    while (inner.next() == Step::Row) ASSERT_EQ(pag.CODIGO.str(), std::to_string(++rows));
    EXPECT_EQ(rows, 500);
    EXPECT_EQ(walk(*outer).rows.size(), 2999u);
  }
  EXPECT_TRUE(conn_->prepare_read_ahead(sql, st_));  // given back

  // Inside a transaction: its own rows, not yet committed, are read.
  ASSERT_TRUE(conn_->exec("BEGIN; DELETE FROM V WHERE I > 10").ok());
  EXPECT_FALSE(conn_->prepare_read_ahead(sql, st_));
  {
    PAG_Record pag;
    File f{PAG_Record::table(), &pag};
    ASSERT_TRUE(f.set_sql(sql).ok());
    long rows = 0;
    while (f.next() == Step::Row) ++rows;
    EXPECT_EQ(rows, 10);
  }
  ASSERT_TRUE(conn_->exec("ROLLBACK").ok());

  // A TEMP table, even one named as a table of the database, is this connection's own.
  ASSERT_TRUE(conn_->exec("CREATE TEMP TABLE V (I INTEGER, T TEXT); INSERT INTO temp.V VALUES (1, 'temporal')").ok());
  EXPECT_FALSE(conn_->prepare_read_ahead(sql, st_));
  EXPECT_FALSE(conn_->prepare_read_ahead("SELECT * FROM PAG", st_));
  {
    PAG_Record pag;
    File f{PAG_Record::table(), &pag};
    ASSERT_TRUE(f.set_sql("SELECT T FROM V").ok());
    ASSERT_EQ(f.next(), Step::Row);
    EXPECT_EQ(pag.CODIGO.str(), "temporal");
    EXPECT_EQ(f.next(), Step::End);
  }
  ASSERT_TRUE(conn_->exec("DROP TABLE temp.V").ok());
  EXPECT_TRUE(conn_->prepare_read_ahead(sql, st_));

  // A statement that writes.
  for (const char* write : {"DELETE FROM V WHERE I = 1", "INSERT INTO V (I) VALUES (0)",
                            "UPDATE V SET T = 'x' WHERE I = 2", "CREATE TABLE W (A)"})
    EXPECT_FALSE(conn_->prepare_read_ahead(write, st_)) << write;
  EXPECT_EQ(direct("SELECT COUNT(*) FROM V").rows.at(0).at(0).i, 3000);

  // No database file.
  auto memory = open_connection({Kind::SQLite, ":memory:", {}}, st_, true);
  ASSERT_TRUE(memory) << st_.message();
  EXPECT_FALSE(memory->prepare_read_ahead("SELECT 1", st_));
}

}  // namespace
