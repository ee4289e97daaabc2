/*
 * Three threads work at once on the same global names, each with its own employee code, and count
 * whatever they read that belongs to another thread. In each round a thread does a keyed fetch
 * into EMP, sets GLO_RPMTO and walks the ACU rows of its code. The shared count is atomic and is
 * checked after the joins.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "rt/data/connection.h"
#include "rt/error.h"
#include "support/payroll_fixture.h"
#include "support/temp.h"
#include "vord55/vord55.h"

namespace {

using namespace vord55;

// Record buffers, file managers, break texts and registered field names are the calling thread's.
TEST(ThreadBuffers, EachThreadReadsIntoItsOwnBuffersAndNames) {
  auto db = testsupport::payroll_fixture(testsupport::temp_dir());
  rt::ErrorClass errors;
  VORD55_INIT(&errors, nullptr);
  std::atomic<int> failures{0};
  const char* codes[] = {"E001", "E002", "E003"};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      rt::Variable* name = rt::Registry::global().find("emp:empleado");
      for (int round = 0; round < 100; ++round) {
        EMP.EMPLEADO = codes[t];
        if (!Access_EMP.Fetch(EMP_EMPLLAVE).ok()) ++failures;
        GLO_RPMTO = codes[t];
        if (!Access_ACU.set_sql(std::string("SELECT * FROM ACU WHERE EMPLEADO = '") + codes[t] + "'").ok())
          ++failures;
        while (Access_ACU.next() == rt::data::Step::Row)
          if (ACU.EMPLEADO.str() != codes[t]) ++failures;
        if (!name || name->text() != codes[t] || GLO_RPMTO.get().str() != codes[t]) ++failures;
      }
      // A thread made after the hand-over reports through the same error manager.
      if (Access_NOM.Errors() != nullptr || rt::data::default_errors() != &errors) ++failures;
      // Each worker closes its own connection before it ends.
      rt::data::close_thread_connection();
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  // Runs after the joins, so no worker still uses what VORD55_INIT set up.
  VORD55_KILL();
}

}  // namespace
