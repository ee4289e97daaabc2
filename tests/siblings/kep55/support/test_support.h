// Helpers of the KEP55 tests: a temporary folder, running a reader program with a bounded wait,
// and whole-file reads and writes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kep55_test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Names of the entries in the folder, sorted.
  std::vector<std::string> entries() const;

 private:
  std::string path_;
};

struct RunResult {
  int exit_code = -1;  // -1 when the program could not run or was stopped at the time limit
  std::string out;
  std::string err;
};

// Runs argv[0] (a path, no shell) and waits at most `timeout_seconds`.
RunResult run_program(const std::vector<std::string>& argv, int timeout_seconds = 60);

// Debian's own interpreter: another python3 may come first on PATH without the Debian modules.
inline constexpr const char* kPython = "/usr/bin/python3";
// A file of tests/siblings/kep55/support.
std::string support_file(const std::string& name);

// The SMTP server of smtp_sink.py, run by Debian's python3 on a free loopback port; stopped (by its
// process id) when the object goes.
class SmtpSink {
 public:
  // `folder` receives the messages and the server's log; `options` go to the script as they are.
  explicit SmtpSink(const std::string& folder, const std::vector<std::string>& options = {});
  ~SmtpSink();
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;
  // 0 when the server did not come up within 15 seconds.
  int port() const { return port_; }
  std::string log() const;
  // The path of msg-N.json once it is written (waiting at most `timeout_seconds`), else "".
  std::string wait_for_message(int n, int timeout_seconds = 10) const;

 private:
  std::string folder_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A loopback port that nothing listens on (it was free a moment ago).
int closed_port();

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);
bool file_exists(const std::string& path);

}  // namespace kep55_test
