/*
 * Checks that ReportThreadItems gives each thread its own file and view, makes them at the first
 * Begin, keeps them on a rerun and releases them when the thread ends. Two further tests cover a
 * set-up that calls Begin again and a thread that never calls it. The worker threads leave their
 * findings in atomics, which the test reads after waiting for the threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "rt/data/text_file.h"
#include "rt/error.h"
#include "rt/thread.h"
#include "vord55/vord55.h"
#include "zelk/thread_items.h"
#include "zelk_test_support.h"

namespace {

using zelk::ReportThreadItems;

// Tries 1000 times with 5 ms between, about five seconds, and the last call catches a condition
// that came true during the final sleep.
bool wait_until(const std::function<bool()>& f) {
  for (int i = 0; i < 1000; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return f();
}

// Whether another thread (or process) holds the file open for writing.
bool locked(const std::string& path) {
  // A failed open of whatever kind counts as locked, a missing file included, so the answer means
  // something only for a file that exists.
  rt::data::TextFile f;
  f.set_name(path);
  bool opened = f.open_read().ok();
  if (opened) f.close();
  return !opened;
}

// The flag stays set once released, so a release that comes before the wait is not lost. The
// ten-second limit lets the waiting thread end even if the test fails before releasing it.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  void release() {
    std::lock_guard lock(m);
    open = true;
    cv.notify_all();
  }
  bool wait() {
    std::unique_lock lock(m);
    return cv.wait_for(lock, std::chrono::seconds(10), [&] { return open; });
  }
};

TEST(ReportThreadItems, MadeOncePerThreadAndReleasedWhenThatThreadEnds) {
  zelktest::TempDir dir;
  std::atomic<int> views{0};
  ReportThreadItems items([&] {
    ++views;
    return std::make_unique<rt::data::View>(vord55::Access_CPT);
  });
  // alive() is shared by all instances, so the test compares against its value at the start
  // instead of against zero.
  const long before = ReportThreadItems::alive();
  Gate second_may_end;
  std::atomic<bool> same_on_rerun{false}, made_once{false};

  auto report = [&](const std::string& file, Gate* hold) {
    ReportThreadItems::Items& first = items.Begin();
    first.ASC4->set_name(file);
    EXPECT_TRUE(first.ASC4->create().ok());
    EXPECT_TRUE(first.ASC4->open_read_write().ok());
    ReportThreadItems::Items& again = items.Begin();  // the report run again on this thread
    // The addresses are compared: the second Begin must return the very same object, with the
    // guard at 1 for a finished set-up.
    if (&first == &again && items.guard_state() == 1) same_on_rerun = true;
    made_once = first.file_made == 1 && first.view_made == 1;
    if (hold) hold->wait();
  };
  // One file per thread, so that each thread's hold on its file can be probed separately.
  const std::string a = dir.file("a.syt"), b = dir.file("b.syt");
  ASSERT_TRUE(rt::start_thread([&] { report(a, nullptr); }));
  ASSERT_TRUE(rt::start_thread([&] { report(b, &second_may_end); }));

  // The first thread has ended and taken its items along; the second still holds its own.
  ASSERT_TRUE(wait_until([&] { return views == 2 && ReportThreadItems::alive() == before + 1; }));
  EXPECT_FALSE(locked(a));
  EXPECT_TRUE(locked(b));
  second_may_end.release();
  ASSERT_TRUE(rt::wait_for_threads(10000));
  EXPECT_EQ(ReportThreadItems::alive(), before);
  EXPECT_FALSE(locked(b));
  EXPECT_EQ(views.load(), 2);  // one per thread, not one per run
  EXPECT_TRUE(same_on_rerun);
  EXPECT_TRUE(made_once);
  EXPECT_EQ(items.current(), nullptr);  // never run on this thread
  EXPECT_EQ(items.guard_state(), 0);
}

TEST(ReportThreadItems, ReenteringTheSetUpOnTheSameThreadStopsWithError411) {
  // The set-up has to call Begin on the object it is being passed to, so it goes through a pointer
  // that is filled in after construction and before the first Begin.
  ReportThreadItems* self = nullptr;
  ReportThreadItems items([&]() -> std::unique_ptr<rt::data::View> {
    self->Begin();
    return nullptr;
  });
  self = &items;
  std::atomic<int> code{0}, later{0};
  std::atomic<long> state{0};
  ASSERT_TRUE(rt::start_thread([&] {
    // The stop is caught inside the thread so that the same thread can then read its guard and try
    // again.
    try {
      items.Begin();
    } catch (const rt::RuntimeStop& e) {
      code = e.code();
    }
    // The guard stays at -1 after the stop, which is why the second Begin also ends in 411 instead
    // of making the items.
    state = items.guard_state();
    try {
      items.Begin();  // the set-up never finished on this thread
    } catch (const rt::RuntimeStop& e) {
      later = e.code();
    }
  }));
  ASSERT_TRUE(rt::wait_for_threads(10000));
  EXPECT_EQ(code.load(), 411);
  EXPECT_EQ(state.load(), -1);
  EXPECT_EQ(later.load(), 411);
}

TEST(ReportThreadItems, AThreadThatRanNoReportHasOnlyItsErrorStatus) {
  ReportThreadItems items;
  const long before = ReportThreadItems::alive();
  std::atomic<bool> status_made{false}, nothing_made{false};
  ASSERT_TRUE(rt::start_thread([&] {
    status_made = rt::has_thread_error_status();  // made by the thread's start hook
    nothing_made = items.current() == nullptr && ReportThreadItems::alive() == before;
  }));
  ASSERT_TRUE(rt::wait_for_threads(10000));
  EXPECT_TRUE(status_made);
  EXPECT_TRUE(nothing_made);
  EXPECT_EQ(ReportThreadItems::alive(), before);
}

}  // namespace
