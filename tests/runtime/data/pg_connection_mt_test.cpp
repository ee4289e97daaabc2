// Several threads on one PostgreSQL server at once. Skipped unless ZELK_TEST_PG is set.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "rt/data/connection.h"

namespace {

using namespace rt::data;

// The first connections of several threads find the database without the layer's functions and
// all want to make them at once: one does, the others wait and use them.
TEST(PgThreads, FirstConnectionsAtOnceMakeTheFunctionsOnce) {
  const char* server = std::getenv("ZELK_TEST_PG");
  if (!server || !*server) GTEST_SKIP() << "ZELK_TEST_PG is not set: no PostgreSQL server to test against";
  Status st;
  auto lock = open_connection(Settings{Kind::PostgreSQL, server, {}}, st);
  ASSERT_TRUE(lock) << st.message();
  ASSERT_TRUE(lock->exec("SELECT pg_advisory_lock(7314102)").ok());
  std::string drop;
  for (const char* f : {"year(date)", "month(date)", "day(date)", "year(text)", "month(text)", "day(text)",
                        "upper(text)", "lower(text)"})
    drop += std::string("DROP FUNCTION IF EXISTS public.") + f + ";";
  ASSERT_TRUE(lock->exec(drop).ok());
  ASSERT_TRUE(configure(Kind::PostgreSQL, server).ok());

  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&] {
      Status s;
      auto c = thread_connection(s);
      if (!c) {
        ADD_FAILURE() << s.message();
        ++failures;
        return;
      }
      for (int round = 0; round < 20; ++round) {
        auto cur = c->prepare("SELECT UPPER('ñandú'), YEAR(DATE '2024-02-29') + ?", s);
        if (!cur) {
          ++failures;
          continue;
        }
        cur->bind_int(0, round);
        if (cur->step() != Step::Row || cur->column_text(0) != "ÑANDÚ" || cur->column_int(1) != 2024 + round)
          ++failures;
      }
      close_thread_connection();
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  configure(Kind::SQLite, "");
}

}  // namespace
