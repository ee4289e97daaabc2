// Cancelling a report: the cancel button between records and inside the report's own loop, and
// the progress window closed. The run ends cancelled with the pages made so far.
#include <gtest/gtest.h>

#include <filesystem>

#include "rptcls_test.h"
#include "rt/progress.h"
#include "rt/thread.h"

namespace {

using rptcls::RunOptions;
using rptcls::RunResult;
using rt::ui::Script;
using ReportCancelTest = rptcls::ReportTest;

// Two records per timer event; the timer's second is longer than any step takes, so the script's
// ticks count timer events exactly.
RunOptions slow_walk() {
  RunOptions o;
  o.per_cycle = 2;
  o.timer = 100;
  return o;
}

TEST_F(ReportCancelTest, CancelDuringTheWalkKeepsThePagesMadeSoFar) {
  Script s;
  s.window(rptcls::kProcedure).ticks(2).press("?Progress:Cancel");
  install(s);
  RunOptions o = slow_walk();
  o.stepper = false;
  RunResult r = rptcls::run_report(o);
  EXPECT_EQ(r.response, rt::RequestCancelled);
  EXPECT_EQ(r.records_taken, 4);
  // the page in progress was finished: its groups stay open, no totals
  ASSERT_EQ(r.delivered.size(), 1u);
  const auto& page = r.delivered[0];
  for (const char* code : {"0002", "0003", "0004", "0005"}) EXPECT_EQ(count_of(page, code), 1) << code;
  EXPECT_EQ(count_of(page, "0006"), 0);
  EXPECT_EQ(count_of(page, "Total Grupo"), 0);
  EXPECT_EQ(count_of(page, "Pagina    1"), 1);
  // no preview for a cancelled run; the pages go with the run
  EXPECT_TRUE(headless->previews().empty());
  EXPECT_TRUE(r.queue_empty_after);
  for (auto& f : r.queue) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  // counted: 4 of the 22 records under the filter
  EXPECT_EQ(r.final_progress, 18);
  EXPECT_EQ(r.final_pct_text, "18% completado");
  EXPECT_TRUE(headless->errors().empty());
  EXPECT_TRUE(headless->unused_steps().empty());
}

TEST_F(ReportCancelTest, CancelInsideTheReportsOwnLoopEndsTheLoop) {
  Script s;
  s.window(rptcls::kProcedure).ticks(3).press("?Progress:Cancel");
  install(s);
  RunOptions o = slow_walk();
  o.per_cycle = 1;
  o.inner_loop = 5;
  RunResult r = rptcls::run_report(o);
  EXPECT_EQ(r.response, rt::RequestCancelled);
  // the first record's loop took the two ticks left and then the press
  EXPECT_EQ(r.records_taken, 1);
  EXPECT_EQ(r.inner_stopped, 1);
  ASSERT_EQ(r.delivered.size(), 1u);
  EXPECT_EQ(count_of(r.delivered[0], "0002"), 1);
  EXPECT_TRUE(headless->previews().empty());
  EXPECT_TRUE(headless->unused_steps().empty());
}

TEST_F(ReportCancelTest, ClosingTheProgressWindowCancels) {
  for (int inner : {0, 3}) {
    Script s;
    s.window(rptcls::kProcedure).ticks(1).close();
    install(s);
    RunOptions o = slow_walk();
    o.inner_loop = inner;
    RunResult r = rptcls::run_report(o);
    EXPECT_EQ(r.response, rt::RequestCancelled) << inner;
    EXPECT_GE(r.records_taken, 1) << inner;
    EXPECT_LT(r.records_taken, 21) << inner;
    EXPECT_EQ(r.delivered.size(), 1u) << inner;
    EXPECT_TRUE(headless->previews().empty()) << inner;
  }
}

TEST_F(ReportCancelTest, PendingEventsPassWithoutCancelGoesOn) {
  RunOptions o;
  o.inner_loop = 4;
  RunResult r = rptcls::run_report(o);
  EXPECT_EQ(r.response, rt::RequestCompleted);
  EXPECT_EQ(r.records_taken, 21);
  EXPECT_EQ(r.inner_stopped, 0);
  EXPECT_EQ(r.delivered.size(), 3u);
}

TEST(ProgressWindow, ControlsOutOfOrderAreRefused) {
  rt::BYTE progress = 0;
  rt::Bindings vars;
  auto made = rt::make_progress_window("RPTCLS02", progress, vars, "TST:X");
  EXPECT_FALSE(made);
  EXPECT_NE(made.error.find("?Progress:Thermometer"), std::string::npos) << made.error;
  made = rt::make_progress_window("RPTCLS99", progress, vars, "TST:X");
  EXPECT_FALSE(made);
  EXPECT_NE(made.error.find("ProgressWindow"), std::string::npos) << made.error;
  made = rt::make_progress_window(rptcls::kModule, progress, vars, "TST:X");
  ASSERT_TRUE(made) << made.error;
  EXPECT_EQ(made.window->title(), "Generando Reportes...");
  EXPECT_EQ(made.window->variable(rt::kProgressThermometer)->text(), "0");
}

}  // namespace
