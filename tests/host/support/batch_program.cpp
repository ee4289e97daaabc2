/*
 * Forks a child that redirects its output into two files under the home folder and execs the
 * program with a short, fixed environment. The parent meanwhile polls for its end, sends the
 * requested signal at most once, and then builds the result from the wait status and the two
 * files. The home folder must exist beforehand, because the child opens its output files there and
 * nothing here creates it.
 */
#include "batch_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace hosttest {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Ran run_program(const Launch& run) {
  Ran r;
  const std::string out = (run.home / "stdout").string(), err = (run.home / "stderr").string();
  const pid_t pid = fork();
  if (pid == 0) {
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(o, 1);
    ::dup2(e, 2);
    if (!run.cwd.empty() && ::chdir(run.cwd.c_str()) != 0) ::_exit(126);
    if (run.file_limit) {
      // Soft and hard limit are equal, so an unprivileged program cannot raise it again. It covers
      // the redirected stdout and stderr files too.
      rlimit l{run.file_limit, run.file_limit};
      ::setrlimit(RLIMIT_FSIZE, &l);
    }
    std::vector<std::string> env = {"HOME=" + run.home.string(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
    // A sanitizer build of the program reads its options (the leak suppressions) as the test did.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
      if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
    std::vector<char*> argv{const_cast<char*>(ZELK_PROGRAM)}, envp;
    std::vector<std::string> args = run.args;
    // The strings are all in place before their addresses are taken; adding one afterwards could
    // move them and leave dangling pointers for execve.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    ::execve(ZELK_PROGRAM, argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  // Starts true when no signal was asked for, so signal_when is not looked at. While a signal is
  // pending the loop polls every 1 ms, to send it soon after the file appears.
  bool signalled = run.signal == 0;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (!signalled && fs::exists(run.signal_when)) {
      ::kill(pid, run.signal);
      signalled = true;
    }
    if (std::chrono::steady_clock::now() > limit) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << "the program did not end";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(signalled ? 5 : 1));
  }
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = read_file(out);
  r.err = read_file(err);
  return r;
}

}  // namespace hosttest
