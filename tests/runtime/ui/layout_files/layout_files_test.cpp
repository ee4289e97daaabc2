// Every layout file in the repository: valid against the schema, loadable, every control name
// unique, every bound variable known. The module's and the siblings' layouts are checked against
// the registry; the test fixtures bind test variables and are checked by their own tests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "rt/ui/layout.h"

// Handed to posix_spawn below, so that the child gets this process's environment. POSIX leaves the
// declaration to the program.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The searches below start here, and the tests name a layout by its path relative to it.
const fs::path kRoot = ZELK_SOURCE_DIR;

std::vector<fs::path> json_files(const fs::path& dir) {
  std::vector<fs::path> out;
  // A missing directory gives an empty list; directory_iterator would throw on it. That lets
  // product_layouts() ask for the layouts of a sibling that has none.
  if (!fs::is_directory(dir)) return out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path());
  // The order of directory_iterator is unspecified; sorting keeps the order within a directory the
  // same from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

// The module's and the siblings' layouts.
std::vector<fs::path> product_layouts() {
  std::vector<fs::path> out = json_files(kRoot / "zelk" / "layouts");
  if (fs::is_directory(kRoot / "siblings"))
    for (auto& lib : fs::directory_iterator(kRoot / "siblings")) {
      auto more = json_files(lib.path() / "layouts");
      out.insert(out.end(), more.begin(), more.end());
    }
  return out;
}

// Layout fixtures of the tests.
std::vector<fs::path> fixture_layouts() {
  std::vector<fs::path> out;
  // Directories named "layouts" are taken at any depth. Unlike the siblings, tests must exist, or
  // the iterator throws.
  for (auto& e : fs::recursive_directory_iterator(kRoot / "tests"))
    if (e.is_directory() && e.path().filename() == "layouts") {
      auto more = json_files(e.path());
      out.insert(out.end(), more.begin(), more.end());
    }
  return out;
}

std::string read(const fs::path& p) {
  // A file that cannot be opened gives an empty string, not an exception.
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs Debian's python3 with its jsonschema on the files; the exit status and what it printed.
int run_jsonschema(const std::vector<fs::path>& files, std::string& output) {
  // The process id keeps test processes running at the same time from writing to one file.
  fs::path out_file =
      fs::temp_directory_path() / ("zelk_layout_schema_" + std::to_string(::getpid()) + ".txt");
  std::vector<std::string> args = {"/usr/bin/python3", "-m", "jsonschema", "-o", "pretty"};
  for (auto& f : files) {
    args.push_back("-i");
    args.push_back(f.string());
  }
  args.push_back(ZELK_LAYOUT_SCHEMA);
  // The pointers lead into the strings of args, so args must neither change nor go away until the
  // spawn is done.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The order matters: descriptor 1 is opened on the file first, then 2 is made a copy of it. The
  // other way round, error output would go to the old standard output and be lost to the caller.
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  // Waiting comes before reading, so that the output is complete.
  waitpid(pid, &status, 0);
  output = read(out_file);
  fs::remove(out_file);
  // A child ended by a signal has no exit status and gives -1, the same value as a failed spawn.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LayoutFiles, MatchTheSchema) {
  std::vector<fs::path> files = product_layouts();
  auto fixtures = fixture_layouts();
  files.insert(files.end(), fixtures.begin(), fixtures.end());
  ASSERT_FALSE(fixtures.empty()) << "the layout fixtures of the tests are missing";
  std::string output;
  int rc = run_jsonschema(files, output);
  ASSERT_NE(rc, -1) << "cannot run /usr/bin/python3 -m jsonschema (package python3-jsonschema)";
  EXPECT_EQ(rc, 0) << output;
}

TEST(LayoutFiles, TheSchemaRefusesABrokenLayout) {
  fs::path bad = fs::temp_directory_path() / ("zelk_bad_layout_" + std::to_string(::getpid()) + ".json");
  // The stream is a temporary, destroyed at the end of this statement; the text is thus written
  // out and the file closed before the validator opens it.
  std::ofstream(bad)
      << R"({"module": "X", "structures": {"WINDOW": {"controls": [{"kind": "entry", "items": "a|b"}]}}})";
  std::string output;
  int rc = run_jsonschema({bad}, output);
  fs::remove(bad);
  EXPECT_NE(rc, 0);
  // Checked besides the line above because -1, a validator that did not run, is also different
  // from 0.
  EXPECT_NE(rc, -1);
}

TEST(LayoutFiles, LoadAndNameOnlyKnownVariables) {
  for (const fs::path& f : product_layouts()) {
    std::string origin = fs::relative(f, kRoot).string();
    SCOPED_TRACE(origin);
    auto parsed = rt::ui::parse_layout(read(f), origin);
    for (auto& e : parsed.errors) ADD_FAILURE() << e;
    // A text that failed to parse has no layout to look into. Its errors are already reported, and
    // as those failures are not fatal the remaining files are still checked.
    if (!parsed.layout) continue;
    EXPECT_EQ(parsed.layout->module, f.stem().string()) << "a layout file is named after its module";
    for (auto& p : rt::ui::check_layout(*parsed.layout)) ADD_FAILURE() << p;
  }
  for (const fs::path& f : fixture_layouts()) {
    std::string origin = fs::relative(f, kRoot).string();
    auto parsed = rt::ui::parse_layout(read(f), origin);
    for (auto& e : parsed.errors) ADD_FAILURE() << e;
  }
}

}  // namespace
