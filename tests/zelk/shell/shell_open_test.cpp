/*
 * Checks how a file is handed to an outside opener program and what the user is told when that
 * fails. The fixture replaces the openers with a small shell script that logs its arguments and
 * ends with a chosen exit code, and a headless display records the message boxes. Tests then
 * compare the log, the returned code and the boxes. Openers and waiting time are settings of the
 * whole process, so they are put back after each test.
 */
#include "zelk/shell_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "rt/ui/headless.h"
#include "zelk_test_support.h"

namespace {

using zelktest::TempDir;

class ShellOpenTest : public ::testing::Test {
 protected:
  // Saved in the constructor, not in SetUp: one test calls SetUp again after installing a fake
  // opener, and the saved list must not pick that up.
  ShellOpenTest() : saved_(zelk::shell_openers()) {}
  void SetUp() override {
    headless = std::make_shared<rt::ui::HeadlessDisplay>();
    rt::ui::install_display(headless);
  }
  void TearDown() override {
    zelk::set_shell_openers(saved_);
    zelk::set_shell_open_wait(3000);
    rt::ui::install_display(nullptr);
  }
  // An opener that writes its arguments, one per line, and ends with `exit_code` after `sleep_s`.
  std::string fake_opener(int exit_code, int sleep_s = 0) {
    std::string path = dir.file("opener.sh");
    std::ofstream f(path);
    // The quoted "$@" keeps each argument whole, so a name with blanks is logged as one line.
    f << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << log() << "'\n";
    if (sleep_s) f << "sleep " << sleep_s << "\n";
    f << "exit " << exit_code << "\n";
    // The script must be written out and closed before it is run; Linux refuses to execute a file
    // that is still open for writing.
    f.close();
    ::chmod(path.c_str(), 0700);
    // Replaces the whole list, so no opener installed on the machine can be reached.
    zelk::set_shell_openers({{path}});
    return path;
  }
  std::string log() const { return dir.file("opener.log"); }
  std::vector<std::string> opener_arguments() const {
    std::ifstream in(log());
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  std::string touch(const std::string& name) {
    std::string p = dir.file(name);
    std::ofstream(p) << "x";
    return p;
  }
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (auto& m : headless->messages()) out.push_back(m.request.box.text);
    return out;
  }

  TempDir dir;
  std::shared_ptr<rt::ui::HeadlessDisplay> headless;

 private:
  const std::vector<zelk::ShellOpener> saved_;
};

TEST_F(ShellOpenTest, AFileThatOpensShowsNothingAndReachesTheOpenerAsOneAbsoluteArgument) {
  fake_opener(0);
  std::string file = touch("Registro de proceso; $(touch pwned) `id`.txt");
  // The trailing blanks must be gone when the name reaches the opener, while the blanks and shell
  // characters inside it arrive unchanged.
  zelk::OpenFileWithShell(0, file + "   ");
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(opener_arguments(), std::vector<std::string>{file});
  EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
}

TEST_F(ShellOpenTest, ANameThatLooksLikeAnOptionIsPassedAsAnAbsolutePath) {
  fake_opener(0);
  touch("-n");
  auto cwd = std::filesystem::current_path();
  // The relative name depends on the working folder, which belongs to the process. It is put back
  // before the checks, so a failed one does not leave other tests in the temporary folder.
  std::filesystem::current_path(dir.path());
  int result = zelk::ShellOpen("-n");
  std::filesystem::current_path(cwd);
  EXPECT_EQ(result, zelk::kShellOpenDone);
  EXPECT_EQ(opener_arguments(), std::vector<std::string>{(dir.path() / "-n").string()});
}

TEST_F(ShellOpenTest, FailuresShowTheirTextALineBreakAndTheName) {
  // In the first two rows the opener would report success, so their texts come from the missing
  // file or folder. In the others the file exists and the exit code decides: 3 and 4 mean no
  // program, 2 means not found.
  struct Case {
    int exit_code;
    std::string name;  // relative to the folder; "" = an existing file
    const char* text;
  } cases[] = {
      {0, "no-existe.log", "File not found"},
      {0, "carpeta/no/existe.log", "Path not found"},
      {3, "", "No program associated with this file"},  // no tool for the file type
      {4, "", "No program associated with this file"},  // the action failed
      {2, "", "File not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Gives each case a new display, so that exactly one message is expected every time.
    SetUp();
    fake_opener(c.exit_code);
    std::string name = c.name.empty() ? touch("rru.log") : dir.file(c.name);
    zelk::OpenFileWithShell(0, name);
    EXPECT_EQ(boxes(), std::vector<std::string>{std::string(c.text) + "|" + name});
    auto msgs = headless->messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].request.box.buttons, unsigned(rt::ui::ButtonOk));
    EXPECT_EQ(msgs[0].request.box.icon, rt::ui::Icon::None);
  }
}

TEST_F(ShellOpenTest, WithoutAnyOpenerTheFileHasNoAssociatedProgram) {
  // Covers both ways to name an opener: a full path that does not exist and a bare program name
  // that cannot be found.
  zelk::set_shell_openers({{dir.file("no-such-opener")}, {"no-such-opener-anywhere"}});
  std::string file = touch("rru.log");
  EXPECT_EQ(zelk::ShellOpen(file), zelk::kShellNoAssociation);
  zelk::OpenFileWithShell(0, file);
  EXPECT_EQ(boxes(), std::vector<std::string>{"No program associated with this file|" + file});
}

TEST_F(ShellOpenTest, AnOpenerThatKeepsShowingTheFileIsNotWaitedFor) {
  // The script would fail with 1, but only after 5 seconds. The wait ends after 100 ms and counts
  // as opened, so the late exit code changes nothing; the limit of 3 seconds lies well between the
  // two.
  fake_opener(1, 5);
  zelk::set_shell_open_wait(100);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(zelk::ShellOpen(touch("rru.log")), zelk::kShellOpenDone);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST(ShellOpenMessages, SeventeenCodesHaveTheirTextAndTheOthersUpTo32None) {
  EXPECT_EQ(zelk::shell_open_message(5), "Sharing violation");
  EXPECT_EQ(zelk::shell_open_message(11), "Invalid program file.  Non Windows or corrupt .exe file");
  EXPECT_EQ(zelk::shell_open_message(0), "Out of memory or file is corrupt when running program");
  EXPECT_EQ(zelk::shell_open_message(21), "This program requires 32bit extension for Windows");
  int with_text = 0;
  // Of the 33 codes from 0 to 32, 17 have a text and 16 give an empty one; nine of the latter are
  // named below.
  for (int code = 0; code <= 32; ++code) with_text += !zelk::shell_open_message(code).empty();
  EXPECT_EQ(with_text, 17);
  for (int code : {1, 4, 7, 9, 17, 18, 22, 30, 32})
    EXPECT_TRUE(zelk::shell_open_message(code).empty()) << code;
}

}  // namespace
