// The zelk program started as the clerk starts it (no command), serving the browser front end,
// with its own home folder; the address it prints is read back for the tests.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace webtest {

class WebProgram {
 public:
  // Starts the program and waits (bounded) until it prints its address; false when it did not.
  bool start(std::string& error);
  // Ends it: waits up to `wait_ms` for it to end by itself, then kills it. Its exit code, or
  // 128 + signal.
  int finish(int wait_ms);
  ~WebProgram();

  int port = 0;
  std::string token, url, base;  // base: http://127.0.0.1:<port>
  std::string out() const;
  // The program's home folder (its settings, data and output folders are the defaults under it).
  const std::filesystem::path& home() const { return home_; }

 private:
  pid_t pid_ = -1;
  std::filesystem::path home_;
};

}  // namespace webtest
