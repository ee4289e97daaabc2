/*
 * Checks that a started procedure runs on another thread than its caller.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "rt/thread.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

TEST(ProcedureTable, StartsAProcedureOnItsOwnThread) {
  // Shared ownership keeps the flag alive for the registered body; it is atomic because another
  // thread writes it.
  auto other_thread = std::make_shared<std::atomic<bool>>(false);
  auto caller = std::this_thread::get_id();
  register_procedure("WEL:NOM605", [other_thread, caller](std::string_view) {
    *other_thread = std::this_thread::get_id() != caller;
  });
  ASSERT_EQ(start_procedure("WEL:NOM605"), CallResult::Done);
  ASSERT_TRUE(rt::wait_for_threads(5000));
  EXPECT_TRUE(*other_thread);
}

}  // namespace
}  // namespace zelk
