// Files that appear under their name only when whole.
#include "rt/whole_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Works in a folder named after the process id, so test programs running side by side do not meet.
// It is emptied before each test as well, in case an earlier run left something behind.
class WholeFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zelk-whole-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string file(const char* name) const { return (dir_ / name).string(); }
  // Lists every entry, so a forgotten ".incompleto" fails the comparison too. Sorted because a
  // directory is walked in no fixed order.
  std::vector<std::string> left() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // A file that cannot be opened reads as "", the same as an empty one; the tests compare with
  // texts that are not empty.
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(WholeFileTest, TheBytesReachTheNameOnlyOnCommit) {
  std::ofstream(file("B.pdf")) << "de la vez anterior";
  rt::WholeFile f;
  ASSERT_TRUE(f.open(file("B.pdf"))) << f.error();
  ASSERT_TRUE(f.write("%PDF-1.5 "));
  ASSERT_TRUE(f.write("entero"));
  EXPECT_EQ(read(file("B.pdf")), "de la vez anterior");
  // The bytes are already in the side file before commit(), after each write() has returned.
  EXPECT_EQ(read(file("B.pdf.incompleto")), "%PDF-1.5 entero");
  ASSERT_TRUE(f.commit()) << f.error();
  EXPECT_EQ(read(file("B.pdf")), "%PDF-1.5 entero");
  EXPECT_EQ(left(), std::vector<std::string>{"B.pdf"});
}

TEST_F(WholeFileTest, WhatIsNotCommittedIsRemovedOrKeptAsIncomplete) {
  {
    rt::WholeFile dropped;
    ASSERT_TRUE(dropped.open(file("a")));
    ASSERT_TRUE(dropped.write("x"));
  }  // neither committed nor kept
  rt::WholeFile kept;
  ASSERT_TRUE(kept.open(file("b")));
  ASSERT_TRUE(kept.write("hasta aquí"));
  kept.keep_incomplete();
  // "a" went with the destructor of dropped at the end of its block; "b" stays under its
  // incomplete name and does not appear as "b".
  EXPECT_EQ(left(), std::vector<std::string>{"b.incompleto"});
}

TEST_F(WholeFileTest, ANameThatCannotBeReplacedOrIsHeldIsRefused) {
  fs::create_directory(file("carpeta"));
  rt::WholeFile f;
  EXPECT_FALSE(f.open(file("carpeta")));
  EXPECT_NE(f.error().find("carpeta"), std::string::npos) << f.error();
  EXPECT_FALSE(f.open(file("no/existe")));
  rt::WholeFile first, second;
  ASSERT_TRUE(first.open(file("mismo")));
  // Both objects live in one process, so the hold must work between objects and not just between
  // processes.
  EXPECT_FALSE(second.open(file("mismo")));
  EXPECT_NE(second.error().find("en uso"), std::string::npos) << second.error();
  ASSERT_TRUE(first.commit());
  EXPECT_TRUE(second.open(file("mismo")));  // free again once the first is done
}

// Page images: a new name is linked in whole at commit; a taken or held one goes as open() does.
TEST_F(WholeFileTest, AnUnsharedFileShowsNothingUntilItIsWhole) {
  rt::WholeFile fresh;
  ASSERT_TRUE(fresh.open_unshared(file("p1.wmf"))) << fresh.error();
  ASSERT_TRUE(fresh.write("página "));
  ASSERT_TRUE(fresh.write("uno"));
  // Not even an ".incompleto" entry, unlike open().
  EXPECT_TRUE(left().empty());
  ASSERT_TRUE(fresh.commit()) << fresh.error();
  EXPECT_EQ(read(file("p1.wmf")), "página uno");

  // The name is taken now, so the bytes go to the side file first and replace the old ones at
  // commit().
  std::ofstream(file("p2.wmf")) << "de la vez anterior";
  rt::WholeFile replacing;
  ASSERT_TRUE(replacing.open_unshared(file("p2.wmf")));
  ASSERT_TRUE(replacing.write("dos"));
  EXPECT_EQ(read(file("p2.wmf.incompleto")), "dos");
  ASSERT_TRUE(replacing.commit());
  EXPECT_EQ(read(file("p2.wmf")), "dos");

  rt::WholeFile overtaken;  // the name appears while the bytes are written: they replace it
  ASSERT_TRUE(overtaken.open_unshared(file("p3.wmf")));
  ASSERT_TRUE(overtaken.write("tres"));
  std::ofstream(file("p3.wmf")) << "de otro";
  // A link cannot be made over an existing name, so commit() has to succeed in another way here.
  ASSERT_TRUE(overtaken.commit()) << overtaken.error();
  EXPECT_EQ(read(file("p3.wmf")), "tres");

  {
    rt::WholeFile dropped;
    ASSERT_TRUE(dropped.open_unshared(file("p4.wmf")));
    ASSERT_TRUE(dropped.write("cuatro"));
  }
  rt::WholeFile kept;
  ASSERT_TRUE(kept.open_unshared(file("p5.wmf")));
  ASSERT_TRUE(kept.write("cin"));
  // The unshared file had no name so far; keeping it gives it the incomplete one.
  kept.keep_incomplete();
  EXPECT_EQ(read(file("p5.wmf.incompleto")), "cin");
  // p4 was dropped without a trace, and no side file of p2 or p3 is left.
  EXPECT_EQ(left(), (std::vector<std::string>{"p1.wmf", "p2.wmf", "p3.wmf", "p5.wmf.incompleto"}));

  rt::WholeFile holder, refused;
  ASSERT_TRUE(holder.open(file("p6.wmf")));
  EXPECT_FALSE(refused.open_unshared(file("p6.wmf")));
  EXPECT_NE(refused.error().find("en uso"), std::string::npos) << refused.error();
  holder.discard();
  rt::WholeFile into_folder;
  fs::create_directory(file("p7.wmf"));
  EXPECT_FALSE(into_folder.open_unshared(file("p7.wmf")));
}

TEST_F(WholeFileTest, AWriteErrorLeavesNothing) {
  // The default action of SIGXFSZ ends the process. Ignored, the write past the limit returns an
  // error that WholeFile can report.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  ::getrlimit(RLIMIT_FSIZE, &before);
  rlimit small = before;
  // Just the soft limit goes down; the hard one stays, so the process may raise it back
  // afterwards.
  small.rlim_cur = 8;
  rt::WholeFile f;
  ASSERT_TRUE(f.open(file("grande")));
  ::setrlimit(RLIMIT_FSIZE, &small);
  // 18 bytes in UTF-8 against a limit of 8. The result is kept and checked after the limit is
  // restored, because the limit holds for the whole process, the test's own output files included.
  const bool wrote = f.write("más de ocho bytes");
  ::setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_FALSE(wrote);
  // Fails although the limit is back: after one failed write the file accepts no more.
  EXPECT_FALSE(f.write("y"));
  EXPECT_FALSE(f.error().empty());
  f.discard();
  EXPECT_TRUE(left().empty());
  std::string why;
  std::ofstream(file("origen")) << "página";
  ASSERT_TRUE(rt::copy_whole(file("origen"), file("copia"), why)) << why;
  EXPECT_EQ(read(file("copia")), "página");
  // A missing source must not leave an empty copy under the new name.
  EXPECT_FALSE(rt::copy_whole(file("falta"), file("copia2"), why));
  EXPECT_FALSE(fs::exists(file("copia2")));
}

}  // namespace
