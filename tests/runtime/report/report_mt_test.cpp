// Two reports printing at the same time on two threads (each procedure runs on its own thread):
// each gets its own pages, texts and totals.
#include <gtest/gtest.h>

#include <thread>

#include "rt/report/render.h"
#include "rt/report/report.h"
#include "support/report_fixture.h"

namespace rt::report {
namespace {

// Both threads parse this same constant text, each into a layout of its own. The break ?B follows
// G, so the footer with the sum of V prints when G changes and again at the end. Header texts come
// first on a page, which puts TITLE on its first line.
constexpr const char* kLayout =
    R"({"at": [500, 1000, 7500, 1000], "breaks": [{"name": "?B", "on": "G"}], "bands": [
  {"kind": "page_header", "at": [500, 300, 7500, 600], "controls": [
    {"type": "string", "use": "TITLE", "picture": "s30", "at": [0, 0, 3000, 200]},
    {"type": "image", "file": "DOVREN.JPG", "at": [4000, 0, 800, 500]}]},
  {"kind": "detail", "name": "?D", "at": [null, null, null, 200], "controls": [
    {"type": "string", "use": "N", "picture": "s20", "at": [0, 0, 2000, 180], "font": {"face": "Draft 12cpi"}},
    {"type": "string", "use": "V", "picture": "n-11.2", "at": [3000, 0, 1500, 180]}]},
  {"kind": "group_footer", "break": "?B", "at": [null, null, null, 200], "controls": [
    {"type": "string", "use": "G", "picture": "s4", "at": [0, 0, 800, 180]},
    {"type": "string", "use": "V", "picture": "n-11.2", "at": [3000, 0, 1500, 180], "total": {"kind": "sum"}}]}]})";

// What one thread is given and what it leaves behind. The test reads the results only after join,
// so no lock is needed.
struct ReportRun {
  std::string title;
  int rows = 0;
  test::ScratchDir dir;
  std::vector<std::vector<std::string>> pages;
  std::string error;
  bool pdf = false;
};

// Failures travel in s: each step runs only if the one before succeeded, and the first message
// ends up in r.error with pages left empty. The test's own thread then asserts on it.
void print_run(ReportRun& r) {
  ReportLayout l;
  test::Vars vars;
  for (const char* n : {"TITLE", "G", "N"}) vars.add(n, "text");
  vars.add("V", "decimal");
  Report rpt;
  Status s = parse_report(kLayout, l);
  if (s) s = rpt.open(l, vars.bindings(), {r.dir.path(), "", nullptr});
  vars.set("TITLE", r.title);
  for (int i = 0; s && i < r.rows; ++i) {
    // Half the rows go to each group, so G changes once and the report has two group footers.
    vars.set("G", i < r.rows / 2 ? "A" : "B");
    vars.set("N", r.title + " " + std::to_string(i));
    vars.set("V", "1.01");
    s = rpt.print("?D");
  }
  if (s) s = rpt.finish();
  if (s) s = write_pdf(rpt.pages().files(), r.dir.file("out.pdf"));
  if (!s) {
    r.error = s.message;
    return;
  }
  r.pdf = true;
  r.pages = test::run_lines(rpt.pages());
}

TEST(ReportThreads, TwoReportsAtOnceKeepTheirOwnPages) {
  ReportRun a, b;
  a.title = "Informe uno";
  a.rows = 20;
  b.title = "Informe dos";
  b.rows = 30;
  // print_run takes a reference and std::thread copies its arguments, so std::ref is what makes
  // the results land in a and b.
  std::thread ta(print_run, std::ref(a)), tb(print_run, std::ref(b));
  ta.join();
  tb.join();
  ASSERT_EQ(a.error, "");
  ASSERT_EQ(b.error, "");
  EXPECT_TRUE(a.pdf && b.pdf);
  // 5 rows a page, one footer per group.
  ASSERT_EQ(a.pages.size(), 5u);
  // 30 rows and 2 footers are 32 bands, or 7 pages at five a page; the other report has 22 bands
  // and 5 pages.
  ASSERT_EQ(b.pages.size(), 7u);
  for (auto& p : a.pages) EXPECT_EQ(p.front(), "Informe uno");
  for (auto& p : b.pages) EXPECT_EQ(p.front(), "Informe dos");
  EXPECT_EQ(a.pages.back().back(), "B | 10.10");
  // Each group sums only its own rows: 15 x 1.01 = 15.15 here and 10 x 1.01 = 10.10 above. A total
  // mixed between groups or threads would differ.
  EXPECT_EQ(b.pages.back().back(), "B | 15.15");
}

}  // namespace
}  // namespace rt::report
