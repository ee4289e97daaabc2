// The zelk program run as a separate process with its own home folder, as a clerk or a script
// runs it: optionally under a file-size limit, in another folder, or sent a signal once a file
// appears. Its exit code and what it printed are read back.
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

namespace hosttest {

struct Launch {
  std::vector<std::string> args = {};
  std::filesystem::path home = {};  // HOME; no XDG folders
  std::filesystem::path cwd = {};   // empty: the test's own
  rlim_t file_limit = 0;            // bytes (RLIMIT_FSIZE); 0: none
  int signal = 0;                   // sent once `signal_when` exists
  std::filesystem::path signal_when = {};
};

struct Ran {
  int code = -1;  // the exit code, or 128 + the signal that ended it
  std::string out, err;
};

// Waits at most three minutes; a program that does not end is killed and the test fails.
Ran run_program(const Launch& run);

std::string read_file(const std::filesystem::path& path);

}  // namespace hosttest
