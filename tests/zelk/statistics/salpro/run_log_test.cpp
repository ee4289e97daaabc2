// The run log of a logged window: emptied, the two heading lines, the report, and shown only when
// the report added a line; a log that cannot be written is told once and the run goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "kep55/kep55.h"
#include "rt/date.h"
#include "rt/picture.h"
#include "support/run_log_fixture.h"
#include "vord55/tables_work.h"
#include "zelk/globals.h"
#include "zelk/run_log.h"

namespace {

class RunLogTest : public zelktest::RunLogFixture {};

constexpr const char* kHeading = "Para el proceso de Generación de Promedio Zelk:WinPromedio ";

TEST_F(RunLogTest, TheLogIsShownOnlyWhenTheReportAddedALine) {
  const std::string log = dir->file("RRU.TXT");
  const std::string heading = kHeading + rt::format_picture("d6.", rt::today());
  struct Case {
    std::vector<std::string> incidents;  // what the report writes
    std::vector<std::string> file;       // the log afterwards
  } cases[] = {
      {{}, {}},
      {{" Empleado E001\nsin acumulado"},  // a line end inside a line never makes two
       {heading, "        El Usuario ana De la Empresa Empresa de Prueba S.A.", " Empleado E001 sin acumulado"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.incidents.size());
    zelk::GLO_NOMBRE_RRU = "";
    std::filesystem::remove(dir->file("opened"));
    ASSERT_TRUE(vord55::Relate_RRU.Open().ok());  // the window keeps the log open
    vord55::RRU.LINEA = " linea de una corrida anterior";  // emptied by the run
    ASSERT_TRUE(vord55::Relate_RRU.Add().ok());
    bool called = false;
    zelk::RunReportWithLog(0, kHeading, [&] {
      called = true;
      for (const auto& l : c.incidents) zelk::AppendRunLog(l);
    });
    EXPECT_TRUE(called);
    EXPECT_TRUE(vord55::Relate_RRU.IsOpen());
    vord55::Relate_RRU.Close();
    EXPECT_EQ(lines(log), c.file);
    const bool shown = !c.incidents.empty();
    EXPECT_EQ(zelk::GLO_NOMBRE_RRU.get().str(), shown ? log : "");
    EXPECT_EQ(opened(), shown ? std::vector<std::string>{log} : std::vector<std::string>{});
    const auto offered = headless->files();
    EXPECT_EQ(offered.size(), shown ? 1u : 0u);
    const auto written = kep55::written_files();
    EXPECT_EQ(std::find(written.begin(), written.end(), log) != written.end(), shown);
    EXPECT_TRUE(headless->messages().empty());
  }
}

// A log that cannot be made is told once; the report still runs and its lines are lost.
TEST_F(RunLogTest, ALogThatCannotBeWrittenIsToldOnceAndTheRunGoesOn) {
  std::ofstream(dir->file("plain")) << "x";
  vord55::set_run_log_path(dir->file("plain") + "/RRU.TXT");  // a folder that is a file
  const long before = zelk::RunLogFailures();
  bool called = false;
  zelk::RunReportWithLog(0, kHeading, [&] {
    called = true;
    EXPECT_FALSE(zelk::AppendRunLog(" una incidencia"));
    EXPECT_FALSE(zelk::AppendRunLog(" otra"));
  });
  EXPECT_TRUE(called);
  EXPECT_GT(zelk::RunLogFailures(), before);
  const auto boxes = headless->messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].request.box.text.find("No se pudo escribir en el registro de incidencias"), std::string::npos);
  EXPECT_TRUE(opened().empty());
}

}  // namespace
