// The error manager and the per-thread error status. Expected failures of the data layer (a file
// that does not open, a refused statement) are reported through the error manager in use, under the
// name of the procedure running on the reporting thread. Where the reports go is a sink that the UI
// layer installs; until then they are kept and written to stderr.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// The levels an operation answers with.
struct Level {
  static constexpr int GoOn = 0;
  static constexpr int Fatal = 3;  // the window or report does not open or run
  static constexpr int Notify = 5;
};

struct ErrorReport {
  int level = Level::GoOn;
  int code = 0;  // 0: no error
  std::string text;
  std::string file;       // label of the file concerned, empty when none
  std::string procedure;  // procedure name on the reporting thread, empty when none
};

// The error status of one thread: the last error reported on it and how many there were. Used
// only by its own thread.
class ErrorStatusClass {
 public:
  ErrorStatusClass();
  ~ErrorStatusClass();
  ErrorStatusClass(const ErrorStatusClass&) = delete;
  ErrorStatusClass& operator=(const ErrorStatusClass&) = delete;

  const ErrorReport& last() const { return last_; }
  std::size_t count() const { return count_; }
  void record(const ErrorReport& r);
  void clear();

 private:
  friend class ErrorClass;
  ErrorReport last_;
  std::size_t count_ = 0;
  std::shared_ptr<int> alive_;  // lets an error manager notice that the status is gone
};

// The calling thread's error status. The thread hooks make it when a thread starts and destroy it
// when the thread ends; a thread that has none gets one on first use.
ErrorStatusClass& thread_error_status();
bool has_thread_error_status();
void make_thread_error_status();
void destroy_thread_error_status();
// Adds the start and end hooks that make and destroy each thread's error status (once per process).
void install_error_status_hooks();

class ErrorClass {
 public:
  using Sink = std::function<void(const ErrorReport&)>;
  static constexpr std::size_t kRecordedLimit = 1000;  // the default sink keeps the newest ones

  ErrorClass();
  ~ErrorClass();
  ErrorClass(const ErrorClass&) = delete;
  ErrorClass& operator=(const ErrorClass&) = delete;

  // Errors reported on the calling thread go to `status`; on every other thread they go to that
  // thread's own error status.
  void Init(ErrorStatusClass& status);

  // The procedure name is per thread: two procedures on two threads never see each other's.
  void SetProcedureName(std::string_view name);
  void SetProcedureName();
  std::string procedure_name() const;

  // Reports an error under this thread's procedure name: kept as this thread's last error, recorded
  // in its error status and passed to the sink. Answers `level`, for the caller to return.
  int report(int level, int code, std::string_view text, std::string_view file = {});

  // The last error this manager reported on the calling thread (code 0 when none).
  ErrorReport last_error() const;
  void clear_last_error();

  // The UI layer's sink; an empty one restores the default (keep and write to stderr).
  void set_sink(Sink sink);
  // What the default sink kept, oldest first.
  std::vector<ErrorReport> recorded() const;
  void clear_recorded();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt
