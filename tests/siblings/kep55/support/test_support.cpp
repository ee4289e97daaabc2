/*
 * Supplies the tests with temporary folders, small file helpers, child processes and a local mail
 * server. A child process is started with posix_spawn, and its end is always collected with
 * waitpid. The mail server talks to the tests through files in its folder: it writes its port
 * there, then one JSON file per message, and the helpers poll for them until a deadline. Most
 * failures come back as empty or default values, so callers have to check them.
 */
#include "test_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace kep55_test {

// mkdtemp replaces the X's in place, so tmpl holds the real folder name afterwards.
TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kep55-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

// Both calls take an error code, so a failed cleanup cannot throw out of the destructor.
TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken the write right away; give it back so the folder can go.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               ec);
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> TempDir::entries() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path_))
    names.push_back(e.path().filename().string());
  // The directory iterator promises no order, and sorting makes the lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

// Runs a program and collects its output and error text. Both pipes are read side by side through
// poll, because a child that fills one while the parent waits on the other would block for good.
RunResult run_program(const std::vector<std::string>& argv, int timeout_seconds) {
  RunResult r;
  int out_pipe[2], err_pipe[2];
  // Close-on-exec keeps the original pipe ends out of the child. The copies made on 1 and 2 do not
  // inherit that flag, so they stay open.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return r;
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return r;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so the first argument has to be a path to the program.
  int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write ends, or the reads would never see the end of the output.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (spawned != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    r.err = "cannot start " + argv[0];
    return r;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_fds = 2;
  bool timed_out = false;
  while (open_fds > 0) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The time left is worked out anew on each round, so steady output cannot stretch the limit.
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[8192];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll skips negative descriptors, and the cleanup after the loop uses the same mark to
        // avoid closing twice.
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  if (timed_out) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program that exits with 3 gives 3; one that timed out or was ended by a signal gives -1.
  r.exit_code = !timed_out && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Starts the server script and waits up to 15 seconds for it to write its port. The constructor
// does not throw when the start fails, so a test has to check port() before sending.
SmtpSink::SmtpSink(const std::string& folder, const std::vector<std::string>& options) : folder_(folder) {
  const std::string port_file = folder + "/sink.port";
  std::vector<std::string> argv = {kPython,  support_file("smtp_sink.py"), "--out", folder, "--port-file",
                                   port_file};
  argv.insert(argv.end(), options.begin(), options.end());
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log_file = folder + "/sink.log";
  posix_spawn_file_actions_addopen(&actions, 1, log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // This copy comes after the open, so both streams end in the same log file.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  int spawned = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string text = read_file(port_file);
    if (!text.empty()) {
      port_ = std::stoi(text);
      return;
    }
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {  // it ended before it listened
      // The child has already been collected, and -1 keeps the destructor from signalling a
      // process id that may since belong to another process.
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Asks the server to stop and allows it five seconds before it is killed. A waitpid result of 0
// means that it is still running.
SmtpSink::~SmtpSink() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string SmtpSink::log() const {
  return read_file(folder_ + "/sink.log");
}

// Returns the path of the message file, msg-1.json for n = 1, or an empty string when the time
// runs out.
std::string SmtpSink::wait_for_message(int n, int timeout_seconds) const {
  const std::string path = folder_ + "/msg-" + std::to_string(n) + ".json";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  while (!file_exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return path;
}

// Port 0 in the zeroed address makes the system pick a free port, which getsockname then reports.
// The socket never listens and is closed again, so a connection to that port should be refused. A
// failure returns 0.
int closed_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

// The source folder is fixed when the tests are built, so the working directory does not matter.
std::string support_file(const std::string& name) {
  return std::string(ZELK_SOURCE_DIR) + "/tests/siblings/kep55/support/" + name;
}

// A missing file reads as an empty string, which the wait for the port file relies on.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // The flush pushes the buffered text out first, so that a write error is seen here and not lost
  // when the stream closes.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

bool file_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace kep55_test
