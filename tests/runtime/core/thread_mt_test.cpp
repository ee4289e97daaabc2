// Procedure threads: hooks, thread-local values, stops, the once guard and the per-thread error
// name. ThreadSanitizer runs these.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "rt/error.h"
#include "rt/thread.h"

namespace {

// Passed to each wait for the threads; a false answer then fails the test.
constexpr long kWaitMs = 20000;

// Hooks are process-wide and stay for the whole test program; they only record.
struct HookLog {
  // Guards the two maps. The flag below is atomic and is set and taken without the lock.
  std::mutex m;
  // Counts by thread id. The system may give an ended thread's id to a later one, so a count can
  // pass 1 and the checks ask for at least 1.
  std::map<std::thread::id, int> started, ended;
  // One-shot: the start hook that finds it true clears it in the same step, so a single thread
  // start throws.
  std::atomic<bool> throw_in_next_start{false};
};
HookLog& hook_log() {
  static HookLog log;
  return log;
}
// 0 in a thread until the start hook, running on that thread, sets its copy to 1. A body that
// reads 1 therefore shows that the hook ran on its own thread and before it.
rt::ThreadLocal<int> started_here{0};

// Called from each SetUp. Without the once flag every test would add the hooks again and a thread
// start would be counted several times.
void install_hooks_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    rt::install_error_status_hooks();
    rt::add_thread_start_hook([] {
      started_here.get() = 1;
      std::lock_guard lock(hook_log().m);
      ++hook_log().started[std::this_thread::get_id()];
    });
    rt::add_thread_start_hook([] {
      if (hook_log().throw_in_next_start.exchange(false)) throw rt::RuntimeStop(901, "hook falló");
    });
    rt::add_thread_end_hook([] {
      std::lock_guard lock(hook_log().m);
      ++hook_log().ended[std::this_thread::get_id()];
    });
  });
}

// The handler appends under m, so reports from several threads cannot corrupt the vector.
struct Stops {
  std::mutex m;
  std::vector<std::pair<int, std::string>> seen;
};

class ThreadTest : public testing::Test {
 protected:
  void SetUp() override {
    install_hooks_once();
    rt::set_stop_handler([this](int code, const std::string& text) {
      std::lock_guard lock(stops_.m);
      stops_.seen.emplace_back(code, text);
    });
  }
  // Waits first and drops the handler after: the handler writes into this fixture's stops_, which
  // dies right after TearDown.
  void TearDown() override {
    EXPECT_TRUE(rt::wait_for_threads(kWaitMs));
    rt::set_stop_handler(nullptr);
  }
  Stops stops_;
};

TEST_F(ThreadTest, HooksRunOnTheProcedureThreadAroundTheBody) {
  std::mutex m;
  std::vector<std::thread::id> ids;
  std::atomic<int> saw_start_hook{0}, saw_status{0};
  for (int i = 0; i < 8; ++i)
    ASSERT_TRUE(rt::start_thread([&] {
      if (started_here.get() == 1) ++saw_start_hook;
      if (rt::has_thread_error_status()) ++saw_status;
      std::lock_guard lock(m);
      ids.push_back(std::this_thread::get_id());
    }));
  // The bodies hold references to the locals above. After this wait no body is left to write, so
  // ids can be read without m.
  ASSERT_TRUE(rt::wait_for_threads(kWaitMs));
  EXPECT_EQ(rt::running_threads(), 0u);
  EXPECT_EQ(saw_start_hook.load(), 8);
  EXPECT_EQ(saw_status.load(), 8);
  std::lock_guard lock(hook_log().m);
  ASSERT_EQ(ids.size(), 8u);
  // operator[] makes a zero entry for an id that was not recorded, so a missing hook call shows as
  // a failed check, not as an exception.
  for (auto id : ids) {
    EXPECT_GE(hook_log().started[id], 1);
    EXPECT_GE(hook_log().ended[id], 1);  // recorded before the thread counted as ended
  }
}

// Counts its living instances. The copy constructor counts too, so the sum stays right whether a
// thread's value is built in place or copied from an initial one.
struct Probe {
  static std::atomic<int> alive;
  Probe() { ++alive; }
  Probe(const Probe&) { ++alive; }
  ~Probe() { --alive; }
  int value = 0;
};
std::atomic<int> Probe::alive{0};

TEST_F(ThreadTest, ThreadLocalValuesAreMadeOncePerThreadAndDieWithIt) {
  static rt::ThreadLocal<Probe> per_thread;
  // A baseline rather than 0, so an instance that exists before the threads start does not matter.
  int before = Probe::alive.load();
  std::atomic<int> wrong{0};
  std::barrier sync(6);
  for (int i = 0; i < 6; ++i)
    ASSERT_TRUE(rt::start_thread([&, i] {
      // made() has to be asked before the first get(), because get() makes the value.
      if (per_thread.made()) ++wrong;
      per_thread.get().value = i;
      sync.arrive_and_wait();  // all six exist at once
      if (per_thread.get().value != i) ++wrong;
    }));
  ASSERT_TRUE(rt::wait_for_threads(kWaitMs));
  EXPECT_EQ(wrong.load(), 0);
  // Once every thread counts as ended, its values are gone too.
  EXPECT_EQ(Probe::alive.load(), before);
}

TEST_F(ThreadTest, AThreadLocalResetLeavesTheOthersOfItsThread) {
  static rt::ThreadLocal<int> a{1}, b{2}, c{3};
  std::atomic<int> wrong{0};
  ASSERT_TRUE(rt::start_thread([&] {
    a.get() = 10, b.get() = 20, c.get() = 30;
    b.reset();  // the one in the middle
    if (b.made() || a.get() != 10 || c.get() != 30) ++wrong;
    if (b.get() != 2 || !b.made()) ++wrong;  // made again from its initial value, after the others
    a.reset();
    if (a.made() || b.get() != 2 || c.get() != 30 || a.get() != 1) ++wrong;
  }));
  ASSERT_TRUE(rt::wait_for_threads(kWaitMs));
  EXPECT_EQ(wrong.load(), 0);
}

// Each thread is waited for before the next one starts, which fixes the order of the entries in
// seen: 411, then 0, then 901.
TEST_F(ThreadTest, StopsAndExceptionsAreCaughtAndReported) {
  ASSERT_TRUE(rt::start_thread([] { throw rt::RuntimeStop(411, "Error 411"); }));
  ASSERT_TRUE(rt::wait_for_threads(kWaitMs));
  // An exception that is no RuntimeStop carries no code; it is reported as code 0 with its what()
  // text.
  ASSERT_TRUE(rt::start_thread([] { throw std::runtime_error("sin memoria"); }));
  ASSERT_TRUE(rt::wait_for_threads(kWaitMs));
  // A failing start hook is reported and the thread still ends in order.
  hook_log().throw_in_next_start = true;
  // Becomes true although a start hook threw: the failure is reported and the body still runs.
  std::atomic<bool> body_ran{false};
  ASSERT_TRUE(rt::start_thread([&] { body_ran = true; }));
  ASSERT_TRUE(rt::wait_for_threads(kWaitMs));
  EXPECT_TRUE(body_ran.load());

  std::lock_guard lock(stops_.m);
  ASSERT_EQ(stops_.seen.size(), 3u);
  EXPECT_EQ(stops_.seen[0], (std::pair<int, std::string>{411, "Error 411"}));
  EXPECT_EQ(stops_.seen[1], (std::pair<int, std::string>{0, "sin memoria"}));
  EXPECT_EQ(stops_.seen[2], (std::pair<int, std::string>{901, "hook falló"}));
}

TEST_F(ThreadTest, StackIsLargeEnoughWhateverIsAsked) {
  std::atomic<int> sum{0};
  ASSERT_TRUE(rt::start_thread(
      [&] {
        // 2 << 20 is 2097152 bytes, over eighty times the 25000 asked for. Filling the whole array
        // touches its pages, so a stack of the asked size would overflow here.
        char big[2 << 20];  // 2 MiB of frame on a thread asked for 25000 bytes
        std::memset(big, 1, sizeof big);
        // First and last byte are both 1, so the sum is 2.
        sum = big[0] + big[sizeof big - 1];
      },
      25000));
  ASSERT_TRUE(rt::wait_for_threads(kWaitMs));
  EXPECT_EQ(sum.load(), 2);
}

// The states run 0 (not begun), -1 (set-up running), 1 (done). begin() answers false to the caller
// that must run the set-up and true once it is done; a begin() in between throws RuntimeStop 411.
TEST_F(ThreadTest, OnceGuardPerThread) {
  static rt::ThreadOnceGuard guard;
  std::atomic<int> wrong{0};
  // Holds all four threads at -1 together, so no end() comes before every thread has tried its
  // second begin().
  std::barrier sync(4);
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(rt::start_thread([&] {
      if (guard.state() != 0) ++wrong;
      if (guard.begin()) ++wrong;  // not done yet: set-up runs
      if (guard.state() != -1) ++wrong;
      try {
        guard.begin();  // re-entered while the set-up runs
        ++wrong;
      } catch (const rt::RuntimeStop& e) {
        if (e.code() != 411) ++wrong;
      }
      sync.arrive_and_wait();  // the others' set-ups do not change this thread's state
      guard.end();
      if (guard.state() != 1 || !guard.begin()) ++wrong;  // done: later calls skip the set-up
    }));
  ASSERT_TRUE(rt::wait_for_threads(kWaitMs));
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(guard.state(), 0);  // this thread never ran the set-up
}

TEST_F(ThreadTest, RequestCodesArePerThread) {
  // Set on the main thread before the others start: they must still begin with RequestNone, not
  // with this value.
  rt::GLOBALREQUEST = rt::RequestSelect;
  std::atomic<int> wrong{0};
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(rt::start_thread([&, i] {
      if (rt::GLOBALREQUEST.get() != rt::RequestNone) ++wrong;
      // The values 0 to 3 differ between the threads, and the yield below gives another thread the
      // chance to write before the value is read back.
      rt::GLOBALREQUEST = static_cast<rt::BYTE>(i);
      rt::GLOBALRESPONSE = rt::RequestCancelled;
      std::this_thread::yield();
      if (rt::GLOBALREQUEST.get() != i) ++wrong;
    }));
  ASSERT_TRUE(rt::wait_for_threads(kWaitMs));
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(rt::GLOBALREQUEST.get(), rt::RequestSelect);
  EXPECT_EQ(rt::GLOBALRESPONSE.get(), rt::RequestNone);
  // Put back because later tests run on this same thread.
  rt::GLOBALREQUEST = rt::RequestNone;
}

TEST_F(ThreadTest, ProcedureNamesOfTheErrorManagerArePerThread) {
  static rt::ErrorClass errors;  // one manager for every thread, as the current one is
  errors.Init(rt::thread_error_status());
  std::mutex m;
  std::vector<rt::ErrorReport> seen;
  // The sink refers to the local m and seen while errors is static and outlives them, so it is
  // taken out again at the end of the test.
  errors.set_sink([&](const rt::ErrorReport& r) {
    std::lock_guard lock(m);
    seen.push_back(r);
  });
  constexpr int kProcs = 8;
  std::barrier sync(kProcs);
  std::atomic<int> wrong{0};
  for (int i = 0; i < kProcs; ++i)
    ASSERT_TRUE(rt::start_thread([&, i] {
      std::string name = "wel:acu6" + std::to_string(10 + i) + "r";
      errors.SetProcedureName(name);
      sync.arrive_and_wait();  // every thread has set its name before anyone reports
      // The code i goes along with each report, so the check at the end can rebuild the name that
      // belongs to it: code 3 must come with "wel:acu613r".
      for (int k = 0; k < 20; ++k) errors.report(rt::Level::Fatal, i, "archivo no abre", "ACU");
      if (errors.last_error().code != i || errors.procedure_name() != name) ++wrong;
      // 20 is this thread's own share; a status shared by the eight threads would count up to 160.
      if (rt::thread_error_status().count() != 20 || rt::thread_error_status().last().procedure != name)
        ++wrong;
      errors.SetProcedureName();
    }));
  ASSERT_TRUE(rt::wait_for_threads(kWaitMs));
  EXPECT_EQ(wrong.load(), 0);
  ASSERT_EQ(seen.size(), kProcs * 20u);
  for (auto& r : seen) EXPECT_EQ(r.procedure, "wel:acu6" + std::to_string(10 + r.code) + "r");
  EXPECT_EQ(errors.procedure_name(), "");  // the main thread set none
  errors.set_sink(nullptr);
}

}  // namespace
