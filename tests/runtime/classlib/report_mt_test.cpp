// Reports running at once on their own threads keep their walks, pages and page folders apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "rptcls_test.h"
#include "rt/thread.h"

namespace {

using rptcls::RunOptions;
using rptcls::RunResult;
using ReportThreadsTest = rptcls::ReportTest;

TEST_F(ReportThreadsTest, TwoReportsAtOnce) {
  struct Job {
    std::string filter;
    RunResult result;
  } jobs[] = {{"CON:GRUPO = 'A'", {}}, {"CON:GRUPO = 'B' OR CON:GRUPO = 'C'", {}}};
  std::vector<std::thread> threads;
  // Each thread writes only the result of its own job, and the results are read after both joins,
  // so the test needs no lock of its own.
  for (Job& j : jobs)
    threads.emplace_back([&j] {
      RunOptions o;
      o.filter = j.filter;
      // One record per timer event spreads each walk over many events, giving the two runs more
      // chance to overlap.
      o.per_cycle = 1;
      j.result = rptcls::run_report(o);
    });
  for (auto& t : threads) t.join();

  const RunResult& a = jobs[0].result;
  const RunResult& bc = jobs[1].result;
  EXPECT_EQ(a.response, rt::RequestCompleted);
  EXPECT_EQ(bc.response, rt::RequestCompleted);
  // Group A has 0001 to 0008, as this filter lets 0001 in. B and C give 9 + 5, without 0020, and
  // their total is 900.00 + 26.25.
  EXPECT_EQ(a.records_taken, 8);
  EXPECT_EQ(bc.records_taken, 14);
  std::vector<std::string> ta = all_texts(a), tbc = all_texts(bc);
  EXPECT_EQ(count_of(ta, "360.00"), 2);  // the group's total and the report's
  EXPECT_EQ(count_of(ta, "0009"), 0);
  EXPECT_EQ(count_of(tbc, "926.25"), 1);
  EXPECT_EQ(count_of(tbc, "0008"), 0);
  ASSERT_FALSE(a.queue.empty());
  ASSERT_FALSE(bc.queue.empty());
  EXPECT_NE(std::filesystem::path(a.queue[0]).parent_path(),
            std::filesystem::path(bc.queue[0]).parent_path());
  EXPECT_EQ(headless->previews().size(), 2u);
}

}  // namespace
