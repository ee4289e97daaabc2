/*
 * Four threads read one SQLite test database at the same time, 50 rounds each, with a keyed fetch
 * into one buffer and a statement walk into another. Failures go into an atomic counter that is
 * checked after the join. Every thread works on a different code, so a row that strayed from
 * another thread shows as a wrong code or sum.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "rt/data/connection.h"
#include "rt/data/file.h"
#include "support/test_db.h"

namespace {

using namespace rt::data;

// Each thread reads through its own connection and buffers; nothing one thread reads shows in
// another's buffer.
TEST(DataThreads, EachThreadHasItsOwnConnectionAndBuffers) {
  testdb::make(testdb::temp_dir() + "/t.db");
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  const char* codes[] = {"P01", "P02", "P03", "P04"};
  // Sums of VALOR for the code at the same index; P04 has no PAG rows, so its walk ends at once
  // with 0.
  const double sums[] = {210, 200, 110, 0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      testdb::PAG_Record pag;
      testdb::PER_Record per;
      File fpag{testdb::PAG_Record::table(), &pag};
      File fper{testdb::PER_Record::table(), &per};
      for (int round = 0; round < 50; ++round) {
        per.CODIGO = codes[t];
        if (!fper.fetch(testdb::PER_Record::table().key_ref("PERLLAVE")).ok()) ++failures;
        if (!fpag.set_sql(std::string("SELECT * FROM PAG WHERE CODIGO = '") + codes[t] + "'").ok())
          ++failures;
        double sum = 0;
        while (fpag.next() == Step::Row) {
          if (pag.CODIGO.str() != codes[t]) ++failures;
          sum += pag.VALOR;
        }
        if (sum != sums[t] || per.CODIGO.str() != codes[t]) ++failures;
      }
      close_thread_connection();
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
