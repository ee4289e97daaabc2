// A report procedure over a fixture database, run by the report manager on the headless Display:
// pages, texts and totals; the preview's session; printing into a file; cancelling the walk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <filesystem>

#include "rptcls_test.h"
#include "rt/thread.h"

namespace {

using rptcls::RunOptions;
using rptcls::RunResult;
using rt::ui::Script;

using ReportRunTest = rptcls::ReportTest;

TEST_F(ReportRunTest, CompletedRunPrintsPagesBreaksAndTotals) {
  RunResult r = rptcls::run_report({});
  ASSERT_EQ(r.response, rt::RequestCompleted);
  // 0001 is outside the filter, 0020 left out by ValidateRecord: 21 details, 3 groups
  EXPECT_EQ(r.records_taken, 21);
  ASSERT_EQ(r.delivered.size(), 3u);
  std::vector<std::string> t = all_texts(r);
  EXPECT_EQ(count_of(t, "0001"), 0);
  EXPECT_EQ(count_of(t, "0020"), 0);
  for (const char* code : {"0002", "0008", "0009", "0017", "0018", "0023"})
    EXPECT_EQ(count_of(t, code), 1) << code;
  EXPECT_EQ(count_of(t, "Grupo :"), 3);
  EXPECT_EQ(count_of(t, "Total Grupo"), 3);
  EXPECT_EQ(count_of(t, "350.00"), 1);   // A: 20 + .. + 80
  EXPECT_EQ(count_of(t, "900.00"), 1);   // B
  EXPECT_EQ(count_of(t, "26.25"), 1);    // C without the row left out
  EXPECT_EQ(count_of(t, "1276.25"), 1);  // the report footer
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(r.delivered[p].front(), "Listado de Conceptos");
    EXPECT_EQ(count_of(r.delivered[p], "Pagina    " + std::to_string(p + 1)), 1) << p;
  }
  // the report footer is the last thing printed
  EXPECT_EQ(r.delivered.back().back(), "1276.25");

  // the preview showed the pages and was closed; the page files and their folder are gone
  auto previews = headless->previews();
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_EQ(previews[0].procedure, rptcls::kProcedure);
  EXPECT_EQ(previews[0].pages, 3);
  EXPECT_EQ(previews[0].answer, rt::ui::PreviewAnswer::Close);
  EXPECT_TRUE(r.queue_empty_after);
  ASSERT_FALSE(r.queue.empty());
  for (auto& f : r.queue) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(r.queue[0]).parent_path()));
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(headless->errors().empty());
}

TEST_F(ReportRunTest, PageFolderIsShortAndPrivate) {
  RunResult r = rptcls::run_report({});
  ASSERT_FALSE(r.queue.empty());
  std::string folder = std::filesystem::path(r.queue[0]).parent_path().string();
  struct stat st {};
  std::string base = std::filesystem::path(folder).parent_path().string();
  ASSERT_EQ(::stat(base.c_str(), &st), 0) << base;
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_LT(r.queue[0].size(), 80u) << r.queue[0];
}

TEST_F(ReportRunTest, PagesTakenStayWithWhoeverTookThem) {
  RunOptions o;
  o.take_pages = true;
  RunResult r = rptcls::run_report(o);
  ASSERT_TRUE(r.taken);
  ASSERT_EQ(r.taken->size(), 3u);
  EXPECT_EQ(r.taken->files(), r.queue);
  for (auto& f : r.queue) EXPECT_GT(rt::report::stored_page_size(f), 0) << f;
  EXPECT_TRUE(r.queue_empty_after);
  const std::string folder = r.taken->folder();
  r.taken.reset();  // the set removes them when it goes
  EXPECT_FALSE(std::filesystem::exists(folder));
  for (auto& f : r.queue) EXPECT_EQ(rt::report::stored_page_size(f), -1) << f;
}

TEST_F(ReportRunTest, ThermometerAdvancesToTheEnd) {
  for (bool stepper : {true, false}) {
    RunOptions o;
    o.stepper = stepper;
    RunResult r = rptcls::run_report(o);
    ASSERT_EQ(r.response, rt::RequestCompleted);
    ASSERT_EQ(r.progress.size(), 21u);
    EXPECT_TRUE(std::is_sorted(r.progress.begin(), r.progress.end())) << stepper;
    EXPECT_LT(r.progress.front(), 10) << stepper;
    EXPECT_GT(r.progress.back(), 60) << stepper;
    EXPECT_EQ(r.final_progress, 100);
    EXPECT_EQ(r.final_pct_text, "100% completado");
  }
}

TEST_F(ReportRunTest, AProgressWindowWithoutTimerIsGivenOne) {
  RunOptions o;
  o.timer = 0;
  RunResult r = rptcls::run_report(o);
  EXPECT_EQ(r.response, rt::RequestCompleted);
  EXPECT_EQ(r.records_taken, 21);
}

// A Display whose timers wait for their time, as a user's does.
class RealTimeDisplay : public rt::ui::HeadlessDisplay {
 public:
  bool fast_timers() const override { return false; }
};

TEST_F(ReportRunTest, ARealTimeDisplayWalksOnItsTimer) {
  auto display = std::make_shared<RealTimeDisplay>();
  rt::ui::install_display(display);
  RunOptions o;
  o.timer = 1;
  o.inner_loop = 3;
  const auto start = std::chrono::steady_clock::now();
  RunResult r = rptcls::run_report(o);
  EXPECT_EQ(r.response, rt::RequestCompleted);
  EXPECT_EQ(r.records_taken, 21);
  EXPECT_EQ(display->previews().size(), 1u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(ReportRunTest, AViewWithoutRecordsCompletesWithoutPages) {
  RunOptions o;
  o.filter = "CON:CODIGO > '9999'";
  RunResult r = rptcls::run_report(o);
  EXPECT_EQ(r.response, rt::RequestCompleted);
  EXPECT_EQ(r.records_taken, 0);
  EXPECT_TRUE(r.delivered.empty());
  EXPECT_TRUE(headless->previews().empty());
  EXPECT_EQ(messages(), (std::vector<std::string>{"El informe no tiene páginas."}));
  EXPECT_EQ(r.final_progress, 100);
}

TEST_F(ReportRunTest, ARefusedFilterIsToldAndTheRunIsCancelled) {
  RunOptions o;
  o.filter = "CON:NOEXISTE = '1'";
  RunResult r = rptcls::run_report(o);
  EXPECT_EQ(r.response, rt::RequestCancelled);
  EXPECT_EQ(r.records_taken, 0);
  EXPECT_TRUE(headless->previews().empty());
  auto m = messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_NE(m[0].find("NOEXISTE"), std::string::npos) << m[0];
}

// The disk fills up while the second page is written.
class FullDisk : public rt::report::PageFiles {
 public:
  rt::report::Status append(const std::string& name, int fd, off_t end, std::span<const std::uint8_t> bytes) override {
    ++pages;
    return PageFiles::append(name, fd, end, bytes);
  }
  int pages = 0;

 protected:
  ssize_t write_some(int fd, const void* data, std::size_t n, off_t at) override {
    if (pages >= 2) {
      errno = ENOSPC;
      return -1;
    }
    return PageFiles::write_some(fd, data, n, at);
  }
};

TEST_F(ReportRunTest, APageThatCannotBeWrittenStopsTheRunWithOneMessage) {
  FullDisk disk;
  RunOptions o;
  o.page_files = &disk;
  RunResult r = rptcls::run_report(o);
  // The pages are written behind the run: the failure may be seen only when the last page is
  // closed, after every record was taken, and the run is still cancelled.
  EXPECT_EQ(r.response, rt::RequestCancelled);
  auto m = messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_NE(m[0].find("No se pudo guardar la página 2 del informe"), std::string::npos) << m[0];
  EXPECT_NE(m[0].find("No se pudo escribir el archivo de página"), std::string::npos) << m[0];
  // the page written before stays a valid page
  ASSERT_EQ(r.delivered.size(), 1u);
  EXPECT_EQ(count_of(r.delivered[0], "0002"), 1);
  EXPECT_EQ(r.delivered[0].front(), "Listado de Conceptos");
  EXPECT_TRUE(headless->previews().empty());
}

}  // namespace
