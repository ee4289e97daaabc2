/*
 * Runs the program as a child in a fresh temporary home folder and learns its address by rereading
 * the file that its stdout goes to. start() comes first, as it sets the folder and process id that
 * the other methods work with. The id drops back to -1 once the child is reaped, so finish() can
 * be called again, and the destructor ends whatever still runs.
 */
#include "web_program.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace webtest {

namespace fs = std::filesystem;

std::string WebProgram::out() const {
  std::ifstream in(home_ / "stdout");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WebProgram::start(std::string& error) {
  std::string tmpl = (fs::temp_directory_path() / "zelk-web-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return error = "mkdtemp", false;
  home_ = tmpl;
  std::string out = (home_ / "stdout").string(), err = (home_ / "stderr").string();
  pid_ = fork();
  if (pid_ == 0) {
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(o, 1);
    ::dup2(e, 2);
    std::vector<std::string> env = {"HOME=" + home_.string(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8",
                                    "ZELK_WEB=1", std::string("ZELK_WEB_DIR=") + ZELK_SOURCE_DIR + "/web"};
    std::vector<char*> argv{const_cast<char*>(ZELK_PROGRAM), nullptr}, envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    ::execve(ZELK_PROGRAM, argv.data(), envp.data());
    ::_exit(127);
  }
  // A half-written line does not match: all 64 hex digits of the token must be in the file first.
  std::regex address(R"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{64}))");
  // 600 rounds of 50 ms make the 30 s named in the error. After that the child still runs and is
  // left to finish() or the destructor.
  for (int i = 0; i < 600; ++i) {
    std::smatch m;
    std::string text = this->out();
    if (std::regex_search(text, m, address)) {
      url = m[0];
      port = std::stoi(m[1]);
      token = m[2];
      base = "http://127.0.0.1:" + std::to_string(port);
      return true;
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is reaped, and its id may be given to another process, so finish() must not
      // signal it.
      pid_ = -1;
      return error = "the program ended: " + text, false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return error = "no address printed in 30 s", false;
}

int WebProgram::finish(int wait_ms) {
  if (pid_ < 0) return -1;
  int status = 0;
  // With 20000 this polls 400 times; with 0 it is skipped and the child is killed at once.
  for (int waited = 0; waited < wait_ms; waited += 50) {
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return 128 + SIGKILL;
}

WebProgram::~WebProgram() {
  // The program has to be gone before its folder is removed, or it could still write there. The
  // error_code overload keeps a failed removal from throwing out of the destructor.
  finish(0);
  std::error_code ec;
  if (!home_.empty()) fs::remove_all(home_, ec);
}

}  // namespace webtest
