// Two logged windows at once on two threads: each run has a log of its own, which the other
// neither empties nor appends to, and each shows the log its own run wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <thread>

#include "support/run_log_fixture.h"
#include "vord55/tables_work.h"
#include "zelk/run_log.h"

namespace {

class RunLogThreads : public zelktest::RunLogFixture {};

TEST_F(RunLogThreads, TwoLoggedWindowsAtOnceWriteTwoLogs) {
  std::latch both_inside(2), both_written(2);
  std::string names[2];
  auto window = [&](int k) {
    ASSERT_TRUE(vord55::Relate_RRU.Open().ok());
    names[k] = vord55::Relate_RRU.name();
    both_inside.arrive_and_wait();  // each holds its log before either run starts
    zelk::RunReportWithLog(0, "Corrida ", [&] {
      zelk::AppendRunLog(" incidencia de la corrida " + std::to_string(k));
      both_written.arrive_and_wait();  // both runs are inside their report at once
      zelk::AppendRunLog(" fin de la corrida " + std::to_string(k));
    });
    vord55::Relate_RRU.Close();
  };
  std::thread a(window, 0), b(window, 1);
  a.join();
  b.join();
  ASSERT_NE(names[0], names[1]);
  std::vector<std::string> expected{dir->file("RRU-2.TXT"), dir->file("RRU.TXT")};  // in byte order
  std::vector<std::string> got{names[0], names[1]};
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected);
  for (int k = 0; k < 2; ++k) {
    const auto log = lines(names[k]);
    ASSERT_EQ(log.size(), 4u) << names[k];
    EXPECT_EQ(log[2], " incidencia de la corrida " + std::to_string(k));
    EXPECT_EQ(log[3], " fin de la corrida " + std::to_string(k));
  }
  auto shown = opened();
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, expected);
}

}  // namespace
