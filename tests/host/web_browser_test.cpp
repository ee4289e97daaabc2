// The front end loaded by a real browser (Debian's chromium, headless), when one is installed.
#include <gtest/gtest.h>

#ifdef ZELK_WEB_SERVER
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/web_program.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Opens the printed address, token included, in a headless browser that writes the resulting page
// to a file, then looks for the menu's title and bar in that text. The program object lives to the
// end of the test, so the server is there for as long as the browser runs.
TEST(WebBrowser, ChromiumShowsTheMenu) {
  const char* chromium = "/usr/bin/chromium";
  if (::access(chromium, X_OK) != 0) GTEST_SKIP() << "chromium is not installed";
  webtest::WebProgram program;
  std::string error;
  ASSERT_TRUE(program.start(error)) << error;

  // A profile folder of its own keeps the run apart from the user's browser settings and from an
  // instance already running.
  std::string tmpl = (fs::temp_directory_path() / "zelk-chromium-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  fs::path profile = tmpl, dom = profile / "dom.html";
  std::vector<std::string> args = {chromium,
                                   "--headless",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + (profile / "profile").string(),
                                   "--virtual-time-budget=8000",
                                   "--dump-dom"};
  // Chromium refuses to start as root while its sandbox is on.
  if (::geteuid() == 0) args.push_back("--no-sandbox");
  args.push_back(program.url);
  std::vector<char*> argv;
  // Taken after the last push_back, since a growing vector would move the strings these pointers
  // lead into.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 1 is where --dump-dom prints, so the page lands in dom.html; the browser's own
  // messages on descriptor 2 are dropped.
  posix_spawn_file_actions_addopen(&actions, 1, dom.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, chromium, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  bool ended = false;
  // 1200 polls of 50 ms give the 60 s in the message below.
  for (int i = 0; i < 1200 && !ended; ++i) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  std::ifstream in(dom);
  std::stringstream text;
  text << in.rdbuf();
  // These are EXPECT and not ASSERT, so a failure still reaches the removal of the profile folder.
  EXPECT_TRUE(ended) << "chromium did not end in 60 s";
  EXPECT_NE(text.str().find("Módulo de Informes"), std::string::npos) << text.str().substr(0, 2000);
  EXPECT_NE(text.str().find("class=\"menubar\""), std::string::npos);
  std::error_code ec;
  fs::remove_all(profile, ec);
}

}  // namespace
#endif
