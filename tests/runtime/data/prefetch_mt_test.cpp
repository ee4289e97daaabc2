// A statement started ahead on a worker is taken by set_sql of its very text with the rows and the
// errors set_sql gives without it; any other next statement, a write, or the end of the file or
// the connection gives it up and stops its worker.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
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

// Workers of this process, known by their name.
std::size_t workers(const std::string& named = "rt-prefetch") {
  std::size_t n = 0;
  for (auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(e.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name == named) ++n;
  }
  return n;
}

// Waits (up to ten seconds) for what a worker does on its own; a joined thread, too, can still be
// listed for a moment while the system ends it.
bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 10000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

// Rows 1..n, sorted in their first step (descending by a text, then by number).
std::string sorted(long n) {
  return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_string(n) +
         ") SELECT x, 'a' || (x % 13), x * 0.5 FROM c ORDER BY 2 DESC, 1";
}
// A first step that never ends by itself.
const std::string kEndless =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c ORDER BY x DESC";
// Further ones, each its own text.
std::string endless(int n) {
  return "WITH RECURSIVE c(x) AS (SELECT " + std::to_string(n) +
         " UNION ALL SELECT x + 1 FROM c) SELECT x FROM c ORDER BY x DESC";
}

// What a file gives for a statement: its rows' fields, or the refusal.
struct Outcome {
  std::vector<std::string> rows;
  std::string error;
  bool operator==(const Outcome&) const = default;
};
// `then` runs once the statement is set, before its rows are read.
Outcome read_all(File& f, PAG_Record& pag, const std::string& sql, const std::function<void()>& then = {}) {
  Outcome o;
  if (Status st = f.set_sql(sql); !st.ok()) {
    o.error = st.message();
    return o;
  }
  if (then) then();
  Step s;
  while ((s = f.next()) == Step::Row) o.rows.push_back(pag.CODIGO.str() + "|" + pag.ANO.str() + "|" + pag.MES.str());
  if (s == Step::Error) o.error = f.status().message();
  return o;
}

class Prefetched : public ::testing::Test {
 protected:
  void SetUp() override {
    testdb::make(testdb::temp_dir() + "/t.db");
    conn_ = thread_connection(st_);
    ASSERT_TRUE(conn_) << st_.message();
    ASSERT_TRUE(conn_->prefetches());
  }
  void TearDown() override { close_thread_connection(); }

  Status st_;
  std::shared_ptr<Connection> conn_;
};

TEST_F(Prefetched, TheStatementTakenGivesTheRowsAndErrorsOfAPlainSetSql) {
  struct Case {
    const char* name;
    std::string sql;
    bool taken;  // a statement that fails is set as usual, and fails there
  };
  const Case cases[] = {
      {"sorted rows, read ahead past the first ones", sorted(3000), true},
      {"no rows", "SELECT CODIGO FROM PAG WHERE CODIGO = 'nadie' ORDER BY ANO", true},
      {"a step that fails", "SELECT x, abs(-9223372036854775808) FROM (SELECT 1 AS x) ORDER BY 1", false},
      {"no such table", "SELECT * FROM NADA ORDER BY 1", false},
      {"two statements", "SELECT 1; SELECT 2", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PAG_Record pag;
    File plain{PAG_Record::table(), &pag};
    const Outcome expected = read_all(plain, pag, k.sql);
    EXPECT_EQ(expected.error.empty(), k.taken) << expected.error;

    // Taken from the handle, its first step done.
    auto p = conn_->prefetch(k.sql);
    ASSERT_TRUE(p);
    Step first = Step::Error;
    auto cur = p->take(k.sql, first);
    EXPECT_EQ(cur != nullptr, k.taken);
    if (cur) {
      EXPECT_EQ(first, expected.rows.empty() ? Step::End : Step::Row);
    }
    cur.reset();
    EXPECT_TRUE(eventually([] { return workers() == 0; }));

    // Through a file.
    File ahead{PAG_Record::table(), &pag};
    ahead.set_sql_ahead(k.sql);
    EXPECT_EQ(read_all(ahead, pag, k.sql), expected);
    EXPECT_TRUE(eventually([] { return workers() == 0; }));
  }
}

// Taken inside a walk that is read ahead, its rows are stepped on the caller's thread, as a second
// walk's would be.
TEST_F(Prefetched, WithinAWalkReadAheadItStartsNoFurtherReader) {
  auto outer = conn_->prepare_read_ahead(sorted(10), st_);
  ASSERT_TRUE(outer);
  ASSERT_EQ(outer->step(), Step::Row);
  PAG_Record pag;
  File f{PAG_Record::table(), &pag};
  f.set_sql_ahead(sorted(3000));
  ASSERT_TRUE(f.set_sql(sorted(3000)).ok());
  long rows = 0;
  while (f.next() == Step::Row) {
    ++rows;
    if (rows == 1000) {
      EXPECT_EQ(workers("rt-read-ahead"), 0u);
    }
  }
  EXPECT_EQ(rows, 3000);
}

// A statement that writes is never run on the other connection.
TEST_F(Prefetched, AWriteIsNotTakenAhead) {
  const std::string del = "DELETE FROM PAG";
  if (auto p = conn_->prefetch(del)) {
    Step first;
    EXPECT_FALSE(p->take(del, first));
  }
  PAG_Record pag;
  File f{PAG_Record::table(), &pag};
  EXPECT_EQ(read_all(f, pag, "SELECT COUNT(*) FROM PAG").rows, std::vector<std::string>{"5||"});
}

TEST_F(Prefetched, AStatementNotTakenIsGivenUpAndItsWorkerStopped) {
  struct Case {
    const char* name;
    std::function<void(std::optional<File>&)> leave;
  };
  const Case cases[] = {
      {"another statement set", [](std::optional<File>& f) { ASSERT_TRUE(f->set_sql("SELECT 1").ok()); }},
      {"the walk reset", [](std::optional<File>& f) { f->reset_walk(); }},
      {"the file gone", [](std::optional<File>& f) { f.reset(); }},
      {"another started ahead", [](std::optional<File>& f) { f->set_sql_ahead(sorted(10)); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PAG_Record pag;
    std::optional<File> f;
    f.emplace(PAG_Record::table(), &pag);
    f->set_sql_ahead(kEndless);
    EXPECT_TRUE(eventually([] { return workers() == 1; }));
    k.leave(f);
    const std::size_t left = k.name == std::string("another started ahead") ? 1u : 0u;
    EXPECT_TRUE(eventually([left] { return workers() <= left; }));
    f.reset();
    EXPECT_TRUE(eventually([] { return workers() == 0; }));
  }

  // The connection gone first: the handle is left with nothing to give.
  auto p = conn_->prefetch(kEndless);
  ASSERT_TRUE(p);
  EXPECT_TRUE(eventually([] { return workers() == 1; }));
  conn_.reset();
  close_thread_connection();
  EXPECT_TRUE(eventually([] { return workers() == 0; }));
  Step first;
  EXPECT_FALSE(p->take(kEndless, first));
}

// In a rollback-journal database the other connection's read would hold off this one's commit,
// and it would not see the write: the statement is given up first, and set_sql reads the write.
TEST_F(Prefetched, AWriteAfterTheStartGoesThroughAndIsSeen) {
  struct Case {
    const char* name;
    std::function<Status(Connection&, Cursor& prepared_before)> write;
    const char* written;  // the row's code
  };
  auto insert = [](int n) { return "INSERT INTO PAG VALUES ('W" + std::to_string(n) + "', '2030', '01', 1)"; };
  const Case cases[] = {
      {"exec", [&](Connection& c, Cursor&) { return c.exec(insert(1)); }, "W1"},
      {"a write prepared now",
       [&](Connection& c, Cursor&) {
         Status st;
         auto w = c.prepare(insert(2), st);
         if (!w) return st;
         return w->step() == Step::End ? Status::success() : w->status();
       },
       "W2"},
      {"a write prepared before",
       [&](Connection&, Cursor& w) { return w.step() == Step::End ? Status::success() : w.status(); }, "W3"},
      {"a transaction",
       [&](Connection& c, Cursor&) {
         if (Status st = c.exec("BEGIN IMMEDIATE"); !st.ok()) return st;
         if (Status st = c.exec(insert(4)); !st.ok()) return st;
         return c.exec("COMMIT");
       },
       "W4"},
  };
  // Its first step ends with PAG read (and the read still open) after a while of sorting.
  const std::string sql = "SELECT CODIGO, ANO, MES FROM PAG WHERE (SELECT COUNT(*) FROM (" + sorted(100000) +
                          ")) > 0 ORDER BY ANO DESC, CODIGO DESC";
  long expected_rows = 5;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto before = conn_->prepare(insert(3), st_);
    ASSERT_TRUE(before) << st_.message();
    PAG_Record pag;
    File f{PAG_Record::table(), &pag};
    f.set_sql_ahead(sql);
    if (eventually([] { return workers() == 1; })) eventually([] { return workers() == 0; });
    Status st = k.write(*conn_, *before);
    ASSERT_TRUE(st.ok()) << st.message();
    ++expected_rows;
    EXPECT_TRUE(eventually([] { return workers() == 0; }));
    const Outcome got = read_all(f, pag, sql);
    ASSERT_EQ(static_cast<long>(got.rows.size()), expected_rows) << got.error;
    EXPECT_EQ(got.rows.front(), std::string(k.written) + "|2030|01");
  }
}

// Several statements started ahead at once: each is taken with its own rows, in any order, and a
// file walking a list of them gives every statement the rows and errors of a plain set_sql.
TEST_F(Prefetched, SeveralStartedAheadGiveEachWalkItsRows) {
  auto a = conn_->prefetch(sorted(300));
  auto b = conn_->prefetch(sorted(200));
  ASSERT_TRUE(a && b);
  Step first = Step::Error;
  auto cb = b->take(sorted(200), first);
  ASSERT_TRUE(cb);
  EXPECT_EQ(first, Step::Row);
  long rows = 1;
  while (cb->step() == Step::Row) ++rows;
  EXPECT_EQ(rows, 200);
  auto ca = a->take(sorted(300), first);
  ASSERT_TRUE(ca);
  EXPECT_EQ(ca->column_int(0), 9);  // 'a9' comes first, then by number
  cb.reset();
  ca.reset();

  const std::vector<std::string> sqls = {sorted(2000),
                                         "SELECT CODIGO, ANO, MES FROM PAG ORDER BY ANO, CODIGO",
                                         sorted(10),
                                         "SELECT CODIGO FROM PAG WHERE CODIGO = 'nadie'",
                                         "SELECT * FROM NADA ORDER BY 1",
                                         sorted(3000),
                                         sorted(1)};
  PAG_Record pag;
  std::vector<Outcome> expected;
  {
    File plain{PAG_Record::table(), &pag};
    for (const std::string& sql : sqls) expected.push_back(read_all(plain, pag, sql));
  }
  for (std::size_t window : {1u, 2u, 3u}) {
    SCOPED_TRACE(window);
    File f{PAG_Record::table(), &pag};
    for (std::size_t i = 0; i < sqls.size(); ++i) {
      SCOPED_TRACE(i);
      // What a report's loop does: the next statements are started as this one is set.
      const Outcome got = read_all(f, pag, sqls[i], [&] {
        f.set_sql_ahead(std::vector<std::string>(
            sqls.begin() + static_cast<long>(i) + 1,
            sqls.begin() + static_cast<long>(std::min(sqls.size(), i + 1 + window))));
      });
      EXPECT_EQ(got, expected[i]);
    }
  }
  EXPECT_TRUE(eventually([] { return workers() == 0; }));
}

// Setting a later one of the statements started ahead gives up those before it and keeps those
// after it; anything else set, or a write, gives up all of them; no more are started at once than
// there are connections for.
TEST_F(Prefetched, AWindowIsGivenUpBeforeTheStatementSetAndWhollyOnAWrite) {
  PAG_Record pag;
  File f{PAG_Record::table(), &pag};
  f.set_sql_ahead({endless(1), sorted(10), endless(2)});
  EXPECT_TRUE(eventually([] { return workers() == 2; }));
  const Outcome got = read_all(f, pag, sorted(10));
  EXPECT_EQ(got.rows.size(), 10u) << got.error;
  EXPECT_TRUE(eventually([] { return workers() == 1; }));  // endless(2) goes on
  ASSERT_TRUE(f.set_sql("SELECT 1").ok());
  EXPECT_TRUE(eventually([] { return workers() == 0; }));

  f.set_sql_ahead({endless(3), endless(4)});
  EXPECT_TRUE(eventually([] { return workers() == 2; }));
  ASSERT_TRUE(conn_->exec("INSERT INTO PAG VALUES ('W9', '2030', '01', 1)").ok());
  EXPECT_TRUE(eventually([] { return workers() == 0; }));
  EXPECT_EQ(read_all(f, pag, "SELECT CODIGO FROM PAG WHERE CODIGO = 'W9'").rows,
            std::vector<std::string>{"W9||"});

  std::vector<std::string> many;
  for (int n = 10; n < 20; ++n) many.push_back(endless(n));
  f.set_sql_ahead(many);  // each worker is there once it returns
  EXPECT_GE(workers(), 2u);
  EXPECT_LT(workers(), many.size());
  f.reset_walk();
  EXPECT_TRUE(eventually([] { return workers() == 0; }));
}

}  // namespace
