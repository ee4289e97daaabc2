/*
 * Runs bodies on detached threads and counts them, since a detached thread cannot be joined.
 * start_thread prepares the window values, raises the count and creates the thread; thread_main
 * runs the start hooks, the body and the end hooks, clears the thread's own values, lowers the
 * count and wakes the waiters. What a hook or a body throws goes to the stop handler, or to stderr
 * when none is set.
 */
#include "rt/thread.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace rt {

ThreadGlobal<BYTE> GLOBALREQUEST{"GLOBALREQUEST"};
ThreadGlobal<BYTE> GLOBALRESPONSE{"GLOBALRESPONSE"};
ThreadGlobal<BYTE> VCRREQUEST{"VCRREQUEST"};

namespace {

// m guards every other field; cv is notified when running goes down.
struct State {
  std::mutex m;
  std::condition_variable cv;
  std::vector<ThreadHook> start_hooks;
  std::vector<ThreadHook> end_hooks;
  StopHandler stop_handler;
  std::size_t running = 0;
};

State& state() {
  static State* s = new State;  // outlives every thread, also at process exit
  return *s;
}

// Copies under the lock so that hooks and the handler run without it; they may then add hooks or
// report a stop themselves without a deadlock.
template <class V>
V copy_locked(const V& v) {
  std::lock_guard lock(state().m);
  return v;
}

struct Start {
  std::function<void()> body;
  std::uint64_t window_thread = 0;  // the thread's own copies of the window globals
};

// Nothing thrown by a hook or a body may leave the thread: it ends the process.
template <class F>
void guarded(F&& f) {
  try {
    f();
  } catch (const RuntimeStop& e) {
    report_stop(e.code(), e.what());
  } catch (const std::exception& e) {
    report_stop(0, e.what());
  } catch (...) {
    report_stop(0, "unknown error");
  }
}

void* thread_main(void* arg) {
  std::unique_ptr<Start> start(static_cast<Start*>(arg));
  // Kept apart because `start` is destroyed before the values are forgotten.
  const std::uint64_t window_thread = start->window_thread;
  detail::adopt_window_thread(window_thread);
  run_thread_start_hooks();
  guarded(start->body);
  run_thread_end_hooks();
  // Destroys the body and whatever it captured while the thread still counts as running.
  start.reset();
  // The thread's own values die before it counts as ended, so that whoever waits for the threads
  // never sees one of them still alive.
  detail::ThreadSlots::current().clear();
  detail::adopt_window_thread(0);
  detail::forget_window_values(window_thread);
  {
    auto& s = state();
    std::lock_guard lock(s.m);
    --s.running;
  }
  state().cv.notify_all();
  return nullptr;
}

}  // namespace

bool start_thread(std::function<void()> body, std::size_t stack_bytes) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, std::max(stack_bytes, kMinThreadStack));
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  // The new thread starts from the values its starter sees now.
  auto* start = new Start{std::move(body), detail::new_window_thread()};
  detail::inherit_window_values(detail::window_thread(), start->window_thread);
  {
    std::lock_guard lock(state().m);
    // Counted before the thread exists: a wait begun right after start_thread includes it, and a
    // very quick thread cannot take the count below zero.
    ++state().running;
  }
  pthread_t tid;
  int rc = pthread_create(&tid, &attr, thread_main, start);
  pthread_attr_destroy(&attr);
  // thread_main never ran, so `start` still belongs to this function and each preparation is
  // undone here. After a success the new thread owns it, and it must not be touched.
  if (rc != 0) {
    detail::forget_window_values(start->window_thread);
    delete start;
    std::lock_guard lock(state().m);
    --state().running;
    state().cv.notify_all();
    return false;
  }
  return true;
}

void add_thread_start_hook(ThreadHook hook) {
  std::lock_guard lock(state().m);
  state().start_hooks.push_back(std::move(hook));
}

void add_thread_end_hook(ThreadHook hook) {
  std::lock_guard lock(state().m);
  state().end_hooks.push_back(std::move(hook));
}

void run_thread_start_hooks() {
  for (auto& h : copy_locked(state().start_hooks)) guarded(h);
}

// Last added runs first, the reverse of the start hooks. A hook that throws is reported and the
// others still run.
void run_thread_end_hooks() {
  auto hooks = copy_locked(state().end_hooks);
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) guarded(*it);
}

void set_stop_handler(StopHandler handler) {
  std::lock_guard lock(state().m);
  state().stop_handler = std::move(handler);
}

void report_stop(int code, const std::string& text) {
  StopHandler h = copy_locked(state().stop_handler);
  if (h) {
    h(code, text);
  } else {
    std::fprintf(stderr, "runtime error %d: %s\n", code, text.c_str());
  }
}

// False means the time ran out with threads still running. A thread started here counts itself, so
// it cannot wait for zero with success.
bool wait_for_threads(long timeout_ms) {
  auto& s = state();
  std::unique_lock lock(s.m);
  return s.cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return s.running == 0; });
}

std::size_t running_threads() {
  std::lock_guard lock(state().m);
  return state().running;
}

// 1 means done and -1 under way. On false the caller must do the set-up and then call end();
// without that call the state stays at -1 and the next begin() throws.
bool ThreadOnceGuard::begin() {
  LONG& s = state_.get();
  if (s == 1) return true;
  if (s == -1) throw RuntimeStop(411, "Error 411: set-up of this report re-entered on the same thread");
  s = -1;
  return false;
}

void ThreadOnceGuard::end() { state_.get() = 1; }

}  // namespace rt
