// Two reports on two threads check their rows at the same time: each thread's KEP:SELFSV is its
// own, so neither ever checks the other's row.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "kep55/kep55.h"
#include "kep55/rights.h"
#include "pasko/pasko.h"
#include "rt/data/connection.h"
#include "support/pasko_fixture.h"

namespace pasko {
namespace {

class VisibilityThreadsTest : public pasko_test::PaskoTest {};

TEST_F(VisibilityThreadsTest, EachThreadChecksItsOwnRow) {
  ASSERT_TRUE(kep55::put_visibility_rule(conn(), "ana", {1, "100", "199"}).ok());
  std::atomic<int> wrong{0};
  auto report = [&](const char* employee, rt::BYTE expected) {
    for (int i = 0; i < 2000; ++i) {
      kep55::SELFSV_t& s = kep55::KEP_SELFSV.get();
      rt::clear_record(s);
      s.EMPLEADO = employee;
      std::this_thread::yield();
      if (O_VERSELFSV(0, 0) != expected) ++wrong;
    }
    rt::data::close_thread_connection();
  };
  std::thread visible(report, "150", rt::BYTE{1});
  std::thread hidden(report, "250", rt::BYTE{0});
  visible.join();
  hidden.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_TRUE(reports().empty());
}

}  // namespace
}  // namespace pasko
