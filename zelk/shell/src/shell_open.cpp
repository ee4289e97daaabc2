/*
 * Opens a file with the desktop's own handler and answers with numeric codes in the ShellExecute
 * style, where values above 32 mean success. ShellOpen checks the file first, then picks the first
 * configured opener that is installed, starts it and waits a short time for its exit status. An
 * opener still running after that counts as success. OpenFileWithShell adds a message box for the
 * failures that have a text. The opener list and the wait are shared by all threads under one
 * mutex.
 */
#include "zelk/shell_open.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "rt/text.h"
#include "rt/ui/display.h"

extern char** environ;

namespace zelk {
namespace {

// Each opener is a program followed by its leading arguments, and the file name is added last.
// List order is the order of preference.
struct Config {
  std::mutex m;
  std::vector<ShellOpener> openers{{"xdg-open"}, {"gio", "open"}};
  long wait_ms = 3000;
};

Config& config() {
  static Config c;
  return c;
}

// Programs are looked up here only, not along the caller's PATH.
constexpr const char* kProgramFolders[] = {"/usr/local/bin", "/usr/bin", "/bin"};

bool executable(const std::string& path) {
  struct stat st;
  // Directories usually carry the execute bit too, so the regular-file test is needed beside
  // access().
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string find_program(const std::string& program) {
  if (program.empty()) return {};
  // A name with a slash is taken as a path and used as it stands, without searching the folders.
  if (program.find('/') != std::string::npos) return executable(program) ? program : std::string();
  for (const char* dir : kProgramFolders) {
    std::string p = std::string(dir) + "/" + program;
    if (executable(p)) return p;
  }
  return {};
}

// What the file itself says before any program is asked.
int check_file(const std::filesystem::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return ::access(path.c_str(), R_OK) == 0 ? 0 : kShellAccessDenied;
  if (errno == EACCES) return kShellAccessDenied;
  // Some part of the path before the last is a file, not a folder.
  if (errno == ENOTDIR) return kShellPathNotFound;
  std::error_code ec;
  std::filesystem::path parent = path.parent_path();
  // For "/a/b/c.pdf", a missing "/a/b" gives path not found; if that folder exists, the answer is
  // file not found.
  if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) return kShellPathNotFound;
  return kShellFileNotFound;
}

// The opener's exit status as an outcome code.
int from_exit(int status) {
  // An opener ended by a signal has no exit status to read.
  if (!WIFEXITED(status)) return kShellNoAssociation;
  switch (WEXITSTATUS(status)) {
    case 0:
      return kShellOpenDone;
    case 2:
      return kShellFileNotFound;  // xdg-open: a file that does not exist
    default:
      return kShellNoAssociation;  // no tool, no handler, or the action failed
  }
}

int spawn(const std::string& program, const ShellOpener& opener, const std::string& file, long wait_ms) {
  std::vector<std::string> args(opener.begin(), opener.end());
  args.push_back(file);
  std::vector<char*> argv;
  // Pointers are taken only once args is complete, since a later push_back could move the strings.
  // args must outlive the spawn call.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error code directly instead of setting errno.
  if (rc == ENOMEM || rc == EAGAIN) return kShellOutOfMemory;
  if (rc != 0) return kShellNoAssociation;

  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    // Polled before the time is checked, so even a wait of 0 looks once at the child.
    if (done == pid) return from_exit(status);
    if (done < 0 && errno != EINTR) return kShellOpenDone;  // reaped elsewhere: nothing to learn
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Still running: it shows the file itself. Reap it when it ends so it leaves no zombie.
  std::thread([pid] {
    int status = 0;
    // Blocks in its own thread until the opener ends, and retries when a signal interrupts the
    // wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return kShellOpenDone;
}

}  // namespace

std::string_view shell_open_message(int result) {
  switch (result) {
    case 0:
      return "Out of memory or file is corrupt when running program";
    case 2:
      return "File not found";
    case 3:
      return "Path not found";
    case 5:
      return "Sharing violation";
    case 6:
      return "Data segment error";
    case 8:
      return "Not enough memory to run program";
    case 10:
      return "Incorrect Windows version";
    case 11:
      return "Invalid program file.  Non Windows or corrupt .exe file";
    case 12:
      return "Not a Windows program";
    case 13:
      return "MS-DOS 4.0 program";
    case 14:
      return "Unknown program type";
    case 15:
      return "Can not run a real mode program";
    case 16:
      return "This program is already running and can only have one instance running";
    case 19:
      return "This is a compressed program file";
    case 20:
      return "One or more run time libraries are missing or corrupt";
    case 21:
      return "This program requires 32bit extension for Windows";
    case 31:
      return "No program associated with this file";
    default:
      return {};
  }
}

int ShellOpen(std::string_view file_name) {
  std::string name = rt::cut(rt::clip(file_name), 255);
  if (name.empty()) return kShellFileNotFound;
  // An absolute path never begins with "-", so no opener can read the name as an option.
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(name, ec);
  if (ec) return kShellPathNotFound;
  // Checked before any opener starts, so a missing or unreadable file gets its exact code rather
  // than whatever the opener would report.
  if (int bad = check_file(path)) return bad;

  std::vector<ShellOpener> openers;
  long wait_ms;
  {
    auto& c = config();
    std::lock_guard lock(c.m);
    // Copied out so that the lock is not held while spawn() waits for the opener.
    openers = c.openers;
    wait_ms = c.wait_ms;
  }
  for (const ShellOpener& opener : openers) {
    if (opener.empty()) continue;
    std::string program = find_program(opener.front());
    if (program.empty()) continue;
    // Only the first installed opener is tried. With the default list, "gio open" runs when
    // xdg-open is not found, but not when xdg-open runs and fails.
    return spawn(program, opener, path.string(), wait_ms);
  }
  return kShellNoAssociation;
}

void OpenFileWithShell(rt::ui::WindowId window, std::string_view file_name) {
  (void)window;  // the box belongs to the calling thread's window
  std::string name = rt::cut(rt::clip(file_name), 255);
  int result = ShellOpen(name);
  if (result > 32) return;
  std::string_view text = shell_open_message(result);
  // A failure code without a text, such as 4, ends silently.
  if (text.empty()) return;
  rt::ui::message(rt::clip(text) + "|" + name);
}

void set_shell_openers(std::vector<ShellOpener> openers) {
  auto& c = config();
  std::lock_guard lock(c.m);
  c.openers = std::move(openers);
}

std::vector<ShellOpener> shell_openers() {
  auto& c = config();
  std::lock_guard lock(c.m);
  return c.openers;
}

void set_shell_open_wait(long ms) {
  auto& c = config();
  std::lock_guard lock(c.m);
  c.wait_ms = ms;
}

}  // namespace zelk
