// A page that cannot be stored stops the report with a clear error, and the pages stored before
// it stay sound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <future>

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
  Status append(const std::string& name, int fd, off_t end, std::span<const std::uint8_t> bytes) override {
    ++file_;
    first_ = true;
    return PageFiles::append(name, fd, end, bytes);
  }

 protected:
  ssize_t write_some(int fd, const void* data, std::size_t n, off_t at) override {
    if (file_ < full_at_) return PageFiles::write_some(fd, data, n, at);
    if (first_) {
      first_ = false;
      return PageFiles::write_some(fd, data, n / 2, at);
    }
    errno = ENOSPC;
    return -1;
  }

 private:
  int full_at_;
  int file_ = 0;
  bool first_ = true;
};

// A limit on the size of one file (ulimit -f): a write that would pass it fails with EFBIG.
class SizeLimit : public PageFiles {
 public:
  explicit SizeLimit(off_t limit) : limit_(limit) {}
  int refused = 0;

 protected:
  ssize_t write_some(int fd, const void* data, std::size_t n, off_t at) override {
    if (at + static_cast<off_t>(n) > limit_) {
      ++refused;
      errno = EFBIG;
      return -1;
    }
    return PageFiles::write_some(fd, data, n, at);
  }

 private:
  off_t limit_;
};

// A disk whose write of page `fail_at` waits until it is let go, and then fails.
class HeldDisk : public PageFiles {
 public:
  explicit HeldDisk(int fail_at) : fail_at_(fail_at) {}
  Status append(const std::string& name, int fd, off_t end, std::span<const std::uint8_t> bytes) override {
    if (++file_ == fail_at_) {
      gate.get_future().wait();
      errno = ENOSPC;
      return Status::error(Fault::Io, "No se pudo escribir el archivo de página " + name + ": disco lleno");
    }
    return PageFiles::append(name, fd, end, bytes);
  }
  std::promise<void> gate;

 private:
  int fail_at_;
  int file_ = 0;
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
  void expect_sound_pages(std::size_t n) { expect_sound_pages(n, rpt); }
  void expect_sound_pages(std::size_t n, const Report& r) {
    ASSERT_EQ(r.pages().size(), n);
    for (auto& f : r.pages().files()) {
      WmfPage p;
      EXPECT_TRUE(read_wmf_file(f, p)) << f;
      EXPECT_EQ(p.texts().size(), 5u) << f;
    }
    // The pages live in the run's store, which has no name: no partial page is left behind.
    for (auto& e : fs::directory_iterator(r.pages().folder())) ADD_FAILURE() << "left behind: " << e.path();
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

// The report goes on while a page is being written; the failure, seen later, still stops it, at
// the page that failed, and every read of the pages it kept out says why.
TEST_F(PageFaults, APageThatFailsBehindTheReportIsNeverLost) {
  HeldDisk disk(3);
  Report run;
  struct LetGo {  // however the test ends, the writer is let go before the report goes
    HeldDisk& disk;
    bool done = false;
    void now() {
      if (!done) disk.gate.set_value();
      done = true;
    }
    ~LetGo() { now(); }
  } let_go{disk};
  ASSERT_TRUE(run.open(layout, vars.bindings(), {dir.path(), "", &disk}));
  for (int i = 1; i <= 100; ++i) {
    vars.set("N", "fila " + std::to_string(i));
    ASSERT_TRUE(run.print("?D")) << i;  // page 3 is not written yet: nothing has failed
  }
  const std::string fifth = run.pages().file(5);
  let_go.now();
  Status s = run.finish();
  ASSERT_FALSE(s);
  EXPECT_NE(s.message.find("No se pudo guardar la página 3 del informe"), std::string::npos) << s.message;
  EXPECT_NE(s.message.find("page00003.wmf: disco lleno"), std::string::npos) << s.message;
  expect_sound_pages(2, run);
  EXPECT_EQ(run.status().message, s.message);
  EXPECT_EQ(stored_page_size(fifth), -1);
  std::vector<std::uint8_t> bytes;
  Status read;
  ASSERT_TRUE(read_stored_page(fifth, bytes, read));
  EXPECT_NE(read.message.find("page00003.wmf: disco lleno"), std::string::npos) << read.message;
  std::string why;
  EXPECT_FALSE(copy_stored_page(fifth, dir.file("copia.wmf"), why));
  EXPECT_NE(why.find("disco lleno"), std::string::npos) << why;
  EXPECT_FALSE(fs::exists(dir.file("copia.wmf")));
}

TEST_F(PageFaults, AFileSizeLimitSpreadsTheStoreOverFilesAndStopsOnlyAtAPageAboveIt) {
  {
    SizeLimit limit(1500);  // four pages of this report to a file
    ASSERT_TRUE(rpt.open(layout, vars.bindings(), {dir.path(), "", &limit}));
    ASSERT_TRUE(print_rows(100));
    EXPECT_EQ(limit.refused, 4);  // five files
    expect_sound_pages(20);
    std::vector<std::string> first;
    for (std::size_t n = 1; n <= 20; ++n) {
      WmfPage p;
      ASSERT_TRUE(read_wmf_file(rpt.pages().file(n), p));
      first.push_back(p.texts().front());
    }
    EXPECT_EQ(first.front(), "fila 1");
    EXPECT_EQ(first.back(), "fila 96");
  }
  SizeLimit tiny(100);
  Report small;
  ASSERT_TRUE(small.open(layout, vars.bindings(), {dir.path(), "", &tiny}));
  vars.set("N", "fila");
  ASSERT_TRUE(small.print("?D"));
  Status s = small.finish();
  ASSERT_FALSE(s);
  EXPECT_NE(s.message.find("File too large"), std::string::npos) << s.message;
  EXPECT_EQ(small.pages().size(), 0u);
}

TEST_F(PageFaults, APageStoreThatCannotBeMadeStopsTheReport) {
  ASSERT_TRUE(rpt.open(layout, vars.bindings(), {dir.path(), "", nullptr}));
  // The store is made at the first page, in the run's folder, which is gone.
  fs::remove_all(rpt.pages().folder());
  Status s = print_rows(100);
  ASSERT_FALSE(s);
  EXPECT_NE(s.message.find("página 1"), std::string::npos) << s.message;
  EXPECT_NE(s.message.find("page00001.wmf"), std::string::npos) << s.message;
  EXPECT_NE(s.message.find("No such file or directory"), std::string::npos) << s.message;
  EXPECT_EQ(rpt.pages().size(), 0u);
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

// Pages of every size reach the store whole, a page larger than the whole queue among them, and
// read back byte for byte.
TEST(PageStoreSizes, SmallAndHugePagesAreStoredWhole) {
  test::ScratchDir dir;
  PageSet set;
  ASSERT_TRUE(PageSet::create(dir.path(), set));
  std::vector<std::vector<std::uint8_t>> pages;
  for (std::size_t size : {std::size_t{100} << 10, (std::size_t{5} << 20) + 7, std::size_t{1}, std::size_t{300} << 10})
    pages.emplace_back(size, static_cast<std::uint8_t>(pages.size() + 1));
  for (auto& p : pages) ASSERT_TRUE(set.store(p, {}, default_page_files()));
  ASSERT_TRUE(set.flush());
  for (std::size_t n = 1; n <= pages.size(); ++n) {
    std::vector<std::uint8_t> back;
    Status s;
    ASSERT_TRUE(read_stored_page(set.file(n), back, s)) << n;
    ASSERT_TRUE(s) << s.message;
    EXPECT_EQ(back, pages[n - 1]) << n;
  }
}

}  // namespace
}  // namespace rt::report
