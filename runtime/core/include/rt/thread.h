// Threads: procedures started on their own detached thread, thread hooks, per-thread request
// codes and the once-per-thread guard of a report's set-up.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

#include "rt/global.h"
#include "rt/text.h"

namespace rt {

// A runtime stop: the procedure ends with a numbered runtime error. Caught where a
// procedure is started; it never crosses a procedure boundary.
class RuntimeStop : public std::runtime_error {
 public:
  RuntimeStop(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// Smallest stack a procedure thread gets, whatever is asked for: frames and sanitizers need more
// than the 25000 bytes the procedures name.
inline constexpr std::size_t kMinThreadStack = 8u << 20;

// Starts `body` on a new detached thread with at least `stack_bytes` of stack. The start hooks
// run first on the new thread, the end hooks after the body. A RuntimeStop or any other exception
// escaping the body is passed to the stop handler, never further. Returns false if the thread
// could not be made.
bool start_thread(std::function<void()> body, std::size_t stack_bytes = 25000);

using ThreadHook = std::function<void()>;
void add_thread_start_hook(ThreadHook hook);
void add_thread_end_hook(ThreadHook hook);
// Runs the hooks for a thread that was not started by start_thread (the host's main thread).
void run_thread_start_hooks();
void run_thread_end_hooks();

using StopHandler = std::function<void(int code, const std::string& text)>;
void set_stop_handler(StopHandler handler);
void report_stop(int code, const std::string& text);

// Waits until every thread made by start_thread has ended, or the timeout passes (ms).
bool wait_for_threads(long timeout_ms);
std::size_t running_threads();

// Per-thread request codes of the class library.
extern ThreadGlobal<BYTE> GLOBALREQUEST;
extern ThreadGlobal<BYTE> GLOBALRESPONSE;
extern ThreadGlobal<BYTE> VCRREQUEST;

inline constexpr BYTE RequestNone = 0;
inline constexpr BYTE RequestChange = 2;
inline constexpr BYTE RequestSelect = 4;
inline constexpr BYTE RequestViewOnly = 6;
inline constexpr BYTE RequestCompleted = 1;  // as a response
inline constexpr BYTE RequestCancelled = 2;  // as a response

// The once-per-thread guard at the top of every report: 0 not done, -1 in progress, 1 done.
class ThreadOnceGuard {
 public:
  // true when the set-up on this thread is already done; on -1 stops with runtime error 411.
  bool begin();
  void end();
  LONG state() const { return state_.get(); }

 private:
  ThreadLocal<LONG> state_{0};
};

}  // namespace rt
