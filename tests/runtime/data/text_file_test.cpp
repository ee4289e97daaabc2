#include "rt/data/text_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/test_db.h"

namespace {

using namespace rt::data;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(TextFile, CreateOpenAddSizeCopyRemove) {
  std::string dir = testdb::temp_dir();
  TextFile f;
  f.set_name(dir + "/out.syt");
  EXPECT_EQ(f.open_read_write().code, kFileNotFound);
  ASSERT_TRUE(f.create().ok());
  ASSERT_TRUE(f.open_read_write().ok());
  ASSERT_TRUE(f.add("2024,01,01,Sueldo básico,   ").ok());
  f.record() = "segunda";
  ASSERT_TRUE(f.add().ok());
  ASSERT_TRUE(f.add(std::string(6000, 'x')).ok());  // cut to the 5000-character record
  std::uint64_t size = 0;
  ASSERT_TRUE(f.size(size).ok());
  EXPECT_EQ(size, std::string("2024,01,01,Sueldo básico,\nsegunda\n").size() + 5001);
  ASSERT_TRUE(f.close().ok());
  EXPECT_EQ(f.close().code, kFileNotOpen);

  ASSERT_TRUE(f.copy_to(dir + "/copia.syt").ok());
  EXPECT_EQ(slurp(dir + "/copia.syt"), slurp(dir + "/out.syt"));

  ASSERT_TRUE(f.open_read().ok());
  EXPECT_EQ(f.add("no").code, kAccessDenied);  // opened for reading
  std::vector<std::string> lines;
  while (f.next() == Step::Row) lines.push_back(f.record());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "2024,01,01,Sueldo básico,");  // trailing blanks dropped
  EXPECT_EQ(lines[2].size(), 5000u);
  ASSERT_TRUE(f.close().ok());

  ASSERT_TRUE(f.create().ok());  // emptied
  EXPECT_EQ(f.size(), 0);
  ASSERT_TRUE(f.remove().ok());
  EXPECT_FALSE(f.exists());
  EXPECT_EQ(f.remove().code, kFileNotFound);
  EXPECT_EQ(f.copy_to(dir + "/x").code, kFileNotFound);
}

TEST(TextFile, EachLineIsCutInCharactersClippedAndKeptOnOneLine) {
  std::string dir = testdb::temp_dir();
  TextFile f(5);
  f.set_name(dir + "/cortas.syt");
  ASSERT_TRUE(f.create().ok());
  ASSERT_TRUE(f.open_read_write().ok());
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"ñññññ", "ñññññ"},   // more bytes than the record's characters, yet it fits
      {"ññññññ", "ñññññ"},  // one character too many
      {"abcdefgh  ", "abcde"},
      {"a    ", "a"},
      {"ab\ncd", "ab cd"},
      {"abc\n", "abc "},  // a line end left at the end is a blank, after the clip
      {"ab\r  ", "ab "},
  };
  std::string want;
  for (const Case& c : cases) {
    ASSERT_TRUE(f.add(c.in).ok()) << c.in;
    want += std::string(c.out) + "\n";
  }
  ASSERT_TRUE(f.close().ok());
  EXPECT_EQ(slurp(dir + "/cortas.syt"), want);
}

TEST(TextFile, AnOpenFileDeniesOthers) {
  std::string dir = testdb::temp_dir();
  TextFile a, b;
  a.set_name(dir + "/log.txt");
  b.set_name(dir + "/log.txt");
  ASSERT_TRUE(a.create().ok());
  ASSERT_TRUE(a.open_read_write().ok());
  EXPECT_EQ(b.open_read().code, kAccessDenied);
  EXPECT_EQ(b.open_read_write().code, kAccessDenied);
  EXPECT_EQ(b.create().code, kAccessDenied);  // would empty it under a
  EXPECT_EQ(b.remove().code, kAccessDenied);
  ASSERT_TRUE(a.add("uno").ok());
  ASSERT_TRUE(a.close().ok());
  ASSERT_TRUE(b.open_read().ok());
  EXPECT_EQ(a.open_read().code, kAccessDenied);
  ASSERT_EQ(b.next(), Step::Row);
  EXPECT_EQ(b.record(), "uno");
  EXPECT_EQ(b.next(), Step::End);
}

TEST(TextFile, AFullDiskIsAnError) {
  TextFile f;
  f.set_name("/dev/full");
  ASSERT_TRUE(f.open_read_write().ok()) << f.status().message();
  Status st = f.add("línea");
  EXPECT_EQ(st.code, kFileSystemError);
  EXPECT_NE(st.driver_text.find("/dev/full"), std::string::npos);
}

// Gathered lines reach the file in large pieces, all of them and in order by close, or at once
// when the size or the lines are asked for; a write that fails is told by the call that wrote.
TEST(TextFile, GatheredLinesAreWrittenWholeAndTheirFailureIsTold) {
  std::string dir = testdb::temp_dir();
  TextFile f;
  f.set_name(dir + "/lineas.syt");
  ASSERT_TRUE(f.create().ok());
  ASSERT_TRUE(f.open_read_write().ok());
  f.gather_lines();
  std::string want;
  for (int i = 1; i <= 3000; ++i) {
    const std::string line = "2024,01," + std::to_string(i) + ",Sueldo básico," + std::string(20, 'x');
    ASSERT_TRUE(f.add(line + "   ").ok()) << i;
    want += line + "\n";
  }
  const std::uint64_t on_disk = slurp(dir + "/lineas.syt").size();
  EXPECT_GT(on_disk, 0u);          // 64 KB pieces written on the way
  EXPECT_LT(on_disk, want.size());  // the rest still gathered
  EXPECT_EQ(f.size(), static_cast<std::int64_t>(want.size()));
  ASSERT_TRUE(f.add("ultima").ok());
  want += "ultima\n";
  ASSERT_TRUE(f.close().ok());
  EXPECT_EQ(slurp(dir + "/lineas.syt"), want);
  // Once closed and opened again, lines are written one by one as before.
  ASSERT_TRUE(f.open_read_write().ok());
  ASSERT_TRUE(f.add("otra").ok());
  EXPECT_EQ(slurp(dir + "/lineas.syt"), want + "otra\n");
  ASSERT_TRUE(f.close().ok());

  TextFile full;
  full.set_name("/dev/full");
  ASSERT_TRUE(full.open_read_write().ok());
  full.gather_lines();
  EXPECT_TRUE(full.add("línea").ok());  // gathered, not yet written
  Status st = full.close();
  EXPECT_EQ(st.code, kFileSystemError);
  EXPECT_NE(st.driver_text.find("/dev/full"), std::string::npos);
  ASSERT_TRUE(full.open_read_write().ok());
  full.gather_lines();
  st = Status::success();
  for (int i = 0; i < 2000 && st.ok(); ++i) st = full.add(std::string(100, 'x'));
  EXPECT_EQ(st.code, kFileSystemError);  // told by the add that filled the piece
}

}  // namespace
