/*
 * Exercises an INI store against real files in a temporary folder. Reads, writes and removals go
 * through an open object, and results are compared with the exact text on disk or with what a
 * second object reads after its own Init. Writes reach the file at once, so its text can be
 * checked before Kill; a failed write stays in memory and Kill tries it again. Matching ignores
 * letter case, while comments, blank lines and the order of entries survive a save.
 */
#include "rt/ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "rt/paths.h"

namespace fs = std::filesystem;

namespace {

class IniTest : public testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep simultaneous runs out of each other's folder.
    dir_ = fs::temp_directory_path() / ("zelk-ini-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by an interrupted run could carry the same name; it
    // is emptied before use.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode leaves line ends untranslated, so a stray carriage return would show up in a
  // comparison.
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // caller opens the file.
  static void spit(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

  fs::path dir_;
};

TEST_F(IniTest, RoundTripKeepsCommentsOrderAndCase) {
  fs::path file = dir_ / "ZELK.INI";
  // The input mixes a byte order mark, CRLF ends, blanks around "=", inner quotes and a second "="
  // in a value. The first write below saves it without the mark and with plain LF ends.
  spit(file,
       "\xEF\xBB\xBF; ventana de vista previa\r\n"
       "[Preview]\r\n"
       "X = 10\r\n"
       "Titulo=Vista \"previa\"\r\n"
       "\r\n"
       "# otra\r\n"
       "[Otra]\r\n"
       "a=1=2\r\n");
  rt::INIClass ini;
  ASSERT_TRUE(ini.Init(file.string(), 0, 0));
  EXPECT_EQ(ini.read("preview", "x"), "10");
  EXPECT_EQ(ini.read("PREVIEW", "TITULO"), "Vista \"previa\"");
  // The line splits at its first "=", so "a=1=2" gives key "a" and value "1=2".
  EXPECT_EQ(ini.read("Otra", "A"), "1=2");
  EXPECT_EQ(ini.read("Otra", "b", "defecto"), "defecto");
  EXPECT_FALSE(ini.find("Nada", "x"));
  EXPECT_EQ(ini.read_long("Preview", "X", -1), 10);
  // Text that is not a number yields the caller's default, as a missing key would.
  EXPECT_EQ(ini.read_long("Preview", "Titulo", -1), -1);
  EXPECT_EQ(ini.sections(), (std::vector<std::string>{"Preview", "Otra"}));
  EXPECT_EQ(ini.keys("preview"), (std::vector<std::string>{"X", "Titulo"}));

  // The key matches without regard to case, but its line is rewritten in the caller's spelling: "X
  // = 10" becomes "x=20".
  ASSERT_TRUE(ini.write("Preview", "x", "20"));
  ASSERT_TRUE(ini.write("Preview", "Zoom", "  150 "));  // blanks at the ends survive, quoted
  ASSERT_TRUE(ini.write("Nueva", "Ñandú", "sí"));
  // A value with quotes at both ends gets a second pair, because reading strips one; Vista
  // "previa" does not start with a quote and stays bare.
  ASSERT_TRUE(ini.write("Otra", "q", "\"citado\""));
  // A new key goes after the last entry of its section, before the blank line that follows; a new
  // section goes to the end behind a blank line.
  EXPECT_EQ(slurp(file),
            "; ventana de vista previa\n"
            "[Preview]\n"
            "x=20\n"
            "Titulo=Vista \"previa\"\n"
            "Zoom=\"  150 \"\n"
            "\n"
            "# otra\n"
            "[Otra]\n"
            "a=1=2\n"
            "q=\"\"citado\"\"\n"
            "\n"
            "[Nueva]\n"
            "Ñandú=sí\n");
  ASSERT_TRUE(ini.Kill());

  rt::INIClass again;
  ASSERT_TRUE(again.Init(file.string()));
  EXPECT_EQ(again.read("preview", "zoom"), "  150 ");
  EXPECT_EQ(again.read("otra", "q"), "\"citado\"");
  // Case folding must reach beyond ASCII: "Ñandú" is found as "ÑANDÚ".
  EXPECT_EQ(again.read("NUEVA", "ÑANDÚ"), "sí");
  ASSERT_TRUE(again.remove("Preview", "zoom"));
  ASSERT_TRUE(again.remove_section("otra"));
  EXPECT_FALSE(again.find("Otra", "a"));
  EXPECT_EQ(again.sections(), (std::vector<std::string>{"Preview", "Nueva"}));
}

TEST_F(IniTest, AFirstLineThatStartsWithTheByteOrderMarkKeepsIt) {
  // A reader takes one mark off the file: a line that starts with one more keeps its own.
  const std::string mark = "\xEF\xBB\xBF";
  fs::path file = dir_ / "b.ini";
  spit(file, mark + mark + "k=1\n[S]\nx=1\n");
  {
    rt::INIClass ini;
    ASSERT_TRUE(ini.Init(file.string()));
    EXPECT_EQ(ini.read("", mark + "k"), "1");
    ASSERT_TRUE(ini.write("S", "x", "2"));
    // An empty section name addresses the lines before the first header.
    ASSERT_TRUE(ini.write("", mark + "n", "3"));  // written at the head of the file
  }
  rt::INIClass again;
  ASSERT_TRUE(again.Init(file.string()));
  EXPECT_EQ(again.read("", mark + "k"), "1");
  EXPECT_EQ(again.read("", mark + "n"), "3");
  EXPECT_EQ(again.read("S", "x"), "2");
}

TEST_F(IniTest, BareNameLivesInTheConfigurationFolderMadePrivate) {
  // The user paths are shared by the whole process, so they are put back before the checks that
  // could end the test early.
  rt::UserPaths saved = rt::user_paths();
  rt::set_user_paths({dir_ / "cfg" / "zelk", dir_ / "data", dir_ / "out"});
  {
    rt::INIClass ini;
    ASSERT_TRUE(ini.Init("ZELK.INI", 0, 0));  // the folder does not exist yet: nothing to read
    EXPECT_EQ(ini.path(), dir_ / "cfg" / "zelk" / "ZELK.INI");
    EXPECT_EQ(ini.read("Preview", "X", "0"), "0");
    ASSERT_TRUE(ini.write("Preview", "X", "5")) << ini.last_error();
  }
  rt::set_user_paths(saved);
  struct stat st {};
  // Both missing levels were created by the write, and each must be closed to other users, not
  // just the innermost.
  ASSERT_EQ(::stat((dir_ / "cfg" / "zelk").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((dir_ / "cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((dir_ / "cfg" / "zelk" / "ZELK.INI").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(slurp(dir_ / "cfg" / "zelk" / "ZELK.INI"), "[Preview]\nX=5\n");
  // Only the file: no temporary left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "cfg" / "zelk"), fs::directory_iterator{}), 1);
}

TEST_F(IniTest, AFailedSaveKeepsTheValueAndTheOldFile) {
  // The folder cannot be made (a file stands in its place): the write fails, the value is kept and
  // saved once the folder can be made.
  spit(dir_ / "blocked", "x");
  fs::path file = dir_ / "blocked" / "ZELK.INI";
  rt::INIClass ini;
  ASSERT_TRUE(ini.Init(file.string()));
  // The failed write still updates the copy in memory, which the read below sees.
  EXPECT_FALSE(ini.write("S", "k", "v"));
  EXPECT_NE(ini.last_error().find("no es una carpeta"), std::string::npos) << ini.last_error();
  EXPECT_EQ(ini.read("S", "k"), "v");
  // With the obstacle gone, Kill can make the folder and save the pending value.
  fs::remove(dir_ / "blocked");
  EXPECT_TRUE(ini.Kill()) << ini.last_error();
  EXPECT_EQ(slurp(file), "[S]\nk=v\n");

  // A file that exists but cannot be read is never overwritten.
  fs::path locked = dir_ / "dir.ini";
  fs::create_directories(locked);
  rt::INIClass other;
  // A missing file opens as empty, but a path that exists and cannot be read makes Init fail, and
  // later writes are refused.
  EXPECT_FALSE(other.Init(locked.string()));
  EXPECT_FALSE(other.write("S", "k", "v"));
  EXPECT_TRUE(fs::is_directory(locked));
}

TEST_F(IniTest, RefusesNamesAndValuesThatWouldChangeTheFile) {
  fs::path file = dir_ / "a.ini";
  rt::INIClass ini;
  ASSERT_TRUE(ini.Init(file.string()));
  ASSERT_TRUE(ini.write("S", "k", "1"));
  // Line breaks would add lines, "=" would move the split, "]" would end the header early, and a
  // leading "[" or ";" would turn the entry into a header or comment.
  struct Case {
    const char *section, *key, *value;
  } bad[] = {
      {"S", "k", "1\n[Evil]\nx=1"},
      {"S", "k", "a\rb"},
      {"S", "", "1"},
      {"S", "a=b", "1"},
      {"S]x", "k", "1"},
      {"S", "[k", "1"},
      {"S", " k", "1"},
      {"S\n", "k", "1"},
      {"S", ";k", "1"},
      {"S", "k\n", "1"},
  };
  for (auto& c : bad) {
    EXPECT_FALSE(ini.write(c.section, c.key, c.value)) << c.section << "|" << c.key << "|" << c.value;
    EXPECT_FALSE(ini.last_error().empty());
  }
  // The explicit length keeps the zero byte; built from the literal alone, the string would end at
  // "a".
  std::string nul("a\0b", 3);
  EXPECT_FALSE(ini.write("S", "k", nul));
  EXPECT_EQ(slurp(file), "[S]\nk=1\n");
  EXPECT_FALSE(ini.find("Evil", "x"));
}

TEST_F(IniTest, AWriteTakesChangesMadeByAnotherProgramFirst) {
  fs::path file = dir_ / "shared.ini";
  rt::INIClass a, b;
  // Both objects open before the file exists, so b's copy lacks from_a; saving that copy as it
  // stands would erase a's entry.
  ASSERT_TRUE(a.Init(file.string()));
  ASSERT_TRUE(b.Init(file.string()));
  ASSERT_TRUE(a.write("S", "from_a", "1"));
  ASSERT_TRUE(b.write("S", "from_b", "2"));  // b re-reads the file a wrote before changing it
  rt::INIClass c;
  ASSERT_TRUE(c.Init(file.string()));
  EXPECT_EQ(c.read("S", "from_a"), "1");
  EXPECT_EQ(c.read("S", "from_b"), "2");
}

TEST_F(IniTest, NotOpenRefusesWrites) {
  rt::INIClass ini;
  EXPECT_FALSE(ini.write("S", "k", "v"));
  EXPECT_EQ(ini.read("S", "k", "d"), "d");
  // Closing an object that was never opened has nothing to save and counts as success.
  EXPECT_TRUE(ini.Kill());
}

}  // namespace
