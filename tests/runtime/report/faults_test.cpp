// A page file that cannot be written stops the report with a clear error, and the pages written
// before it stay sound files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "rt/report/report.h"
#include "rt/report/wmf.h"
#include "support/report_fixture.h"

namespace rt::report {
namespace {

namespace fs = std::filesystem;

// A disk that fills up in the middle of page `full_at`: half of it is written, then ENOSPC.
class FullDisk : public PageFiles {
 public:
  explicit FullDisk(int full_at) : full_at_(full_at) {}
  Status write(const std::string& path, std::span<const std::uint8_t> bytes) override {
    ++file_;
    first_ = true;
    return PageFiles::write(path, bytes);
  }

 protected:
  ssize_t write_some(int fd, const void* data, std::size_t n) override {
    if (file_ < full_at_) return PageFiles::write_some(fd, data, n);
    if (first_) {
      first_ = false;
      return PageFiles::write_some(fd, data, n / 2);
    }
    errno = ENOSPC;
    return -1;
  }

 private:
  int full_at_;
  int file_ = 0;
  bool first_ = true;
};

class PageFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parse_report(R"({"at": [500, 1000, 7500, 1000], "bands": [
      {"kind": "detail", "name": "?D", "at": [null, null, null, 200], "controls": [
        {"type": "string", "use": "N", "picture": "s20", "at": [0, 0, 2000, 180]}]}]})",
                             layout));
    vars.add("N", "text");
  }
  // Prints rows until one fails; returns that row's status.
  Status print_rows(int n) {
    for (int i = 1; i <= n; ++i) {
      vars.set("N", "fila " + std::to_string(i));
      Status s = rpt.print("?D");
      if (!s) return s;
    }
    return rpt.finish();
  }
  void expect_sound_pages(std::size_t n) {
    ASSERT_EQ(rpt.pages().size(), n);
    for (auto& f : rpt.pages().files()) {
      WmfPage p;
      EXPECT_TRUE(read_wmf_file(f, p)) << f;
      EXPECT_EQ(p.texts().size(), 5u) << f;
    }
    for (auto& e : fs::directory_iterator(rpt.pages().folder()))
      EXPECT_EQ(e.path().extension(), ".wmf") << "left behind: " << e.path();
    EXPECT_EQ(std::distance(fs::directory_iterator(rpt.pages().folder()), fs::directory_iterator()),
              static_cast<long>(n));
  }

  ReportLayout layout;
  test::Vars vars;
  test::ScratchDir dir;
  Report rpt;
};

TEST_F(PageFaults, AFullDiskStopsTheReportAndKeepsTheEarlierPages) {
  FullDisk disk(3);
  ASSERT_TRUE(rpt.open(layout, vars.bindings(), {dir.path(), "", &disk}));
  Status s = print_rows(100);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.fault, Fault::Io);
  EXPECT_NE(s.message.find("No se pudo guardar la página 3 del informe"), std::string::npos) << s.message;
  EXPECT_NE(s.message.find("No space left on device"), std::string::npos) << s.message;
  expect_sound_pages(2);
  // The report stays stopped: nothing more is printed, the same error comes back.
  vars.set("N", "otra");
  EXPECT_EQ(rpt.print("?D").message, s.message);
  EXPECT_EQ(rpt.finish().message, s.message);
  EXPECT_EQ(rpt.status().message, s.message);
  expect_sound_pages(2);
}

TEST_F(PageFaults, APageThatCannotBeCreatedStopsTheReport) {
  ASSERT_TRUE(rpt.open(layout, vars.bindings(), {dir.path(), "", nullptr}));
  // The next page's working file cannot be made: a folder already has its name.
  fs::create_directory(rpt.pages().folder() + "/page00002.wmf.part");
  Status s = print_rows(100);
  ASSERT_FALSE(s);
  EXPECT_NE(s.message.find("página 2"), std::string::npos) << s.message;
  EXPECT_NE(s.message.find("page00002.wmf"), std::string::npos) << s.message;
  fs::remove(rpt.pages().folder() + "/page00002.wmf.part");
  expect_sound_pages(1);
}

TEST_F(PageFaults, AFolderThatCannotBeWrittenStopsTheReport) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  ASSERT_TRUE(rpt.open(layout, vars.bindings(), {dir.path(), "", nullptr}));
  vars.set("N", "uno");
  ASSERT_TRUE(rpt.print("?D"));
  fs::permissions(rpt.pages().folder(), fs::perms::owner_read | fs::perms::owner_exec);
  Status s = print_rows(10);
  fs::permissions(rpt.pages().folder(), fs::perms::owner_all);
  ASSERT_FALSE(s);
  EXPECT_NE(s.message.find("Permission denied"), std::string::npos) << s.message;
}

TEST_F(PageFaults, NoPageFolderNoReport) {
  Status s = rpt.open(layout, vars.bindings(), {dir.file("no/such/folder"), "", nullptr});
  EXPECT_EQ(s.fault, Fault::Io);
  EXPECT_NE(s.message.find("No se pudo crear la carpeta de páginas"), std::string::npos) << s.message;
  EXPECT_EQ(rpt.print("?D").fault, Fault::State);
  s = rpt.open(layout, vars.bindings(), {"/" + std::string(250, 'x'), "", nullptr});
  EXPECT_NE(s.message.find("demasiado largo"), std::string::npos) << s.message;
}

}  // namespace
}  // namespace rt::report
