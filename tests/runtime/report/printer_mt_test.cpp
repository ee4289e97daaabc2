#include <gtest/gtest.h>

#include <thread>

#include "rt/report/printer.h"

namespace rt::report {
namespace {

// A run's own printer is its thread's: the other threads and the thread after end_run print with
// the process-wide setting, which the setters keep changing meanwhile.
TEST(RunPrinter, BelongsToTheThreadThatBeganIt) {
  Printer& p = Printer::global();
  p.reset();
  p.set_device("Oficina");
  PrintSettings run = p.settings();
  run.device = "PDF";
  run.to_file = true;
  run.file = "/tmp/disco.pdf";
  p.begin_run(run);
  EXPECT_TRUE(p.in_run());
  EXPECT_EQ(p.device(), "PDF");
  EXPECT_TRUE(p.to_file());
  EXPECT_EQ(p.settings().file, "/tmp/disco.pdf");
  PrintSettings elsewhere;
  std::thread([&] { elsewhere = p.settings(); }).join();
  EXPECT_EQ(elsewhere.device, "Oficina");
  EXPECT_FALSE(elsewhere.to_file);
  p.set_device("Recepcion");  // the user's printer changes while the run goes on
  EXPECT_EQ(p.device(), "PDF");
  p.end_run();
  EXPECT_FALSE(p.in_run());
  EXPECT_EQ(p.device(), "Recepcion");
  EXPECT_FALSE(p.to_file());
  p.reset();
}

}  // namespace
}  // namespace rt::report
