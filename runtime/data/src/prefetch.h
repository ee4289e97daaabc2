// A statement's first step taken on a worker thread before the caller asks for the statement. It
// knows no engine: `open` prepares the statement on the worker, on a connection the worker alone
// uses meanwhile; the caller later takes the cursor with its first step, or gives it up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "rt/data/backend.h"

namespace rt::data::detail {

// The worker's name, as the system shows its threads.
inline constexpr const char* kPrefetchThreadName = "rt-prefetch";

struct PrefetchHooks {
  // On the worker: the statement prepared, or nullptr when it is not to be taken ahead.
  std::function<std::unique_ptr<Cursor>()> open;
  // From the caller's thread: ends the worker's step in progress.
  std::function<void()> interrupt;
  // On the caller's thread, when no cursor was made (a cursor gives its connection back itself).
  std::function<void()> release;
};

class PrefetchJob {
 public:
  // Starts the worker; without a thread to be had the job is given up at once.
  PrefetchJob(std::string sql, PrefetchHooks hooks);
  ~PrefetchJob();
  PrefetchJob(const PrefetchJob&) = delete;
  PrefetchJob& operator=(const PrefetchJob&) = delete;

  const std::string& sql() const { return sql_; }
  // Neither taken nor given up.
  bool active() const { return active_; }
  // Interrupts and joins the worker and frees the statement; nothing once taken or given up.
  void cancel();
  // Waits for the worker: the statement and its first step when that gave a row or the end;
  // otherwise it is freed and nullptr comes back.
  std::unique_ptr<Cursor> take(Step& first);

 private:
  void finish(bool interrupt);

  std::string sql_;
  PrefetchHooks hooks_;
  std::unique_ptr<Cursor> cursor_;  // the worker's until it is joined
  Step first_ = Step::Error;
  bool active_ = true;
  std::thread worker_;
};

}  // namespace rt::data::detail
