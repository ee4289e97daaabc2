// KEP55:WINEXPEXCEL: the export dialog over the queues a report fills, answered by the headless
// Display; the file each format writes is the exporter's own test.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kep55/kep55.h"
#include "support/store_fixture.h"

namespace kep55 {
namespace {

using kep55_test::read_file;
using rt::ui::Scene;
using rt::ui::Script;

// Fills the three queues the dialog reads before each test: three column headings, nine option
// lines and two data rows. The rows hold the awkward cases on purpose: accented text, a
// description with the delimiter in it, and a negative amount.
class ExportDialogTest : public kep55_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    struct Col {
      const char *heading, *picture;
    } cols[] = {{"CONCEPTO", "@s4"}, {"DESCRIPCION", "@s30"}, {"VALOR", "@n-15.2"}};
    for (int k = 1; k <= 3; ++k) {
      // Column numbers count from 1 and the array from 0, so column k takes cols[k - 1].
      qhl.buffer = {static_cast<SHORT>(k), cols[k - 1].heading, 100, cols[k - 1].picture};
      qhl.add();
    }
    options({"1,2,3,", ";", "Spanish", "", "1", "", "3", "HTML|EXCEL|WORD|ASCII|XML|", "REPORT"});
    const char* rows[][3] = {{"0001", "Sueldo básico", "1500000"},
                             {"0002", "Horas extra; nocturnas", "-12.5"}};
    for (auto& r : rows) {
      // Emptying the buffer first keeps a row from carrying over cells of the row before it.
      qdat.clear();
      for (int k = 1; k <= 3; ++k) qdat.buffer.set(k, r[k - 1]);
      qdat.add();
    }
  }
  // Replaces the whole option queue. free() drops the lines SetUp put there, so a test can call
  // this again without appending to them; the lines carry no name, only their order.
  void options(const std::vector<std::string>& lines) {
    q.free();
    for (const auto& l : lines) {
      q.buffer.FIELDPAR = l;
      q.add();
    }
  }
  // Only the proposed path varies between runs. A test that expects the dialog to open has to
  // install its script first.
  void run(const std::string& path) {
    KEP55_WINEXPEXCEL(qhl, qdat, q, 0, "Reporte Acumulados por Concepto Detallado ", 0, 1, path);
  }
  rt::Queue<QHL_t> qhl;
  rt::Queue<Q_t> q;
  rt::Queue<QDAT_t> qdat;
};

// The typed path has no extension; choosing ASCII adds .csv. That one path must then turn up on
// disk, among the written files and as the only file offered to the user.
TEST_F(ExportDialogTest, TheChosenFormatIsWrittenRecordedAndOffered) {
  const std::string base = dir->file("acumulados");
  Script s;
  s.window("Exportación de Datos").choose("?Formato", "ASCII").type("?Archivo", base).press("?Exportar");
  install(s);
  run(dir->file("wel_acu610r"));
  EXPECT_TRUE(headless->errors().empty()) << headless->errors().front();
  const std::string csv = read_file(base + ".csv");
  // rfind with position 0 can match only at the very start, so this is a starts-with check. It
  // stops after the description, which leaves the number's format out of it.
  EXPECT_EQ(
      csv.rfind("Reporte Acumulados por Concepto Detallado\nCONCEPTO;DESCRIPCION;VALOR\n0001;Sueldo básico;",
                0),
      0u)
      << csv;
  // The description contains the delimiter, so it must be quoted; otherwise the row would read as
  // four cells instead of three.
  EXPECT_NE(csv.find("\n0002;\"Horas extra; nocturnas\";"), std::string::npos) << csv;
  auto written = written_files();
  EXPECT_NE(std::find(written.begin(), written.end(), base + ".csv"), written.end());
  auto offered = headless->files();
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].first, base + ".csv");
  auto view = headless->last_view("KEP55:WINEXPEXCEL");
  ASSERT_TRUE(view);
  EXPECT_EQ(view->find("?Extension")->value, ".csv");
  EXPECT_EQ(view->find("?Filas")->value, "2 filas, 3 columnas");
  // The formats keep the order of the option line, and its trailing bar adds no empty entry.
  EXPECT_EQ(view->find("?Formato")->items,
            (std::vector<std::string>{"HTML", "EXCEL", "WORD", "ASCII", "XML"}));
}

// A backslash is an ordinary file name character on Linux, so the path must be split on it before
// writing. The script chooses no format, and the file comes out in the first one listed, XML.
TEST_F(ExportDialogTest, TheReportsPathWithABackslashIsAFolderAndAName) {
  options({"1,2,3,", ";", "Spanish", "", "1", "", "3", "XML|EXCEL|", "REPORT"});
  Script s;
  s.window("Exportación de Datos").press("?Exportar");
  install(s);
  run(dir->path() + "\\wel_acu610r");
  const std::string file = dir->file("wel_acu610r.xml");
  EXPECT_TRUE(kep55_test::file_exists(file));
  EXPECT_NE(read_file(file).find("Sueldo básico"), std::string::npos);
  auto view = headless->last_view("KEP55:WINEXPEXCEL");
  ASSERT_TRUE(view);
  EXPECT_EQ(view->find("?Formato")->items, (std::vector<std::string>{"XML", "EXCEL"}));
  EXPECT_EQ(view->find("?Archivo")->value, dir->file("wel_acu610r"));
}

// A regular file stands where the folder should be, so creating anything below it fails even for a
// user with every permission.
TEST_F(ExportDialogTest, AFolderThatCannotBeWrittenIsToldAndTheDialogStays) {
  const std::string not_a_folder = dir->file("nota.txt");
  kep55_test::write_file(not_a_folder, "x");
  Script s;
  s.window("Exportación de Datos")
      .press("?Exportar")
      .answer(rt::ui::ButtonOk, "No se pudo exportar el informe.")
      .type("?Archivo", dir->file("bien"))
      .press("?Exportar");
  install(s);
  run(not_a_folder + "/wel_acu610r");
  // The steps after the answer need the dialog to be still open; none left over means it stayed
  // and took the second path.
  EXPECT_TRUE(headless->unused_steps().empty()) << headless->unused_steps().front();
  auto boxes = box_texts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(not_a_folder), std::string::npos) << boxes[0];
  EXPECT_TRUE(kep55_test::file_exists(dir->file("bien.html")));
}

// An export given up after a failure is recorded as not written; one written after it is not.
TEST_F(ExportDialogTest, WhatTheDialogEndedWithIsRecorded) {
  const std::string not_a_folder = dir->file("nota.txt");
  kep55_test::write_file(not_a_folder, "x");
  for (bool retry : {true, false}) {
    Script s;
    // The branches below add their steps to this same scene, so the script is complete before it
    // is installed.
    Scene& w = s.window("Exportación de Datos").press("?Exportar").answer(rt::ui::ButtonOk);
    if (retry)
      w.type("?Archivo", dir->file("bien")).press("?Exportar");
    else
      w.press("?Cancelar");
    install(s);
    // Records pile up over the two rounds, so each round checks for growth by one: a failed
    // attempt followed by a good one still leaves a single record.
    const std::size_t before = run_outputs().size();
    run(not_a_folder + "/wel_acu610r");
    auto outputs = run_outputs();
    ASSERT_EQ(outputs.size(), before + 1) << retry;
    EXPECT_EQ(outputs.back().state, retry ? OutputState::Written : OutputState::NotWritten) << retry;
    EXPECT_EQ(outputs.back().what, retry ? dir->file("bien.html") : not_a_folder + "/wel_acu610r.html");
  }
}

// The x in the column list is not a number. The refusal comes before any window opens, so no
// script is installed.
TEST_F(ExportDialogTest, RefusedOptionLinesOpenNoDialog) {
  options({"1,x,3,", ";", "Spanish", "", "1", "", "3", "HTML|", "REPORT"});
  run(dir->file("wel_acu610r"));
  EXPECT_TRUE(headless->windows().empty());
  auto boxes = box_texts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("No se puede exportar el informe.|", 0), 0u) << boxes[0];
}

TEST_F(ExportDialogTest, CancelWritesNothing) {
  Script s;
  s.window("Exportación de Datos").press("?Cancelar");
  install(s);
  run(dir->file("wel_acu610r"));
  EXPECT_FALSE(kep55_test::file_exists(dir->file("wel_acu610r.html")));
  EXPECT_TRUE(headless->files().empty());
}

TEST(ExportRows, CellsAreReachableByPositionAndNameAndCutAt255) {
  rt::Queue<QDAT_t> q;
  // Setting cell 3 of an empty row makes room for cells 1 and 2 as well, hence the three cells
  // counted below.
  q.buffer.set(3, std::string(300, 'x'));
  q.buffer.set(141, "lejos");  // beyond the row: ignored
  ASSERT_TRUE(q.field("QDAT:C2"));
  q.field("QDAT:C2")->set_text("dos");
  EXPECT_EQ(q.buffer.get(2), "dos");
  EXPECT_EQ(q.buffer.get(3).size(), 255u);
  EXPECT_EQ(q.field(3)->text().size(), 255u);
  EXPECT_EQ(q.buffer.cells.size(), 3u);
  q.add();
  q.clear();
  EXPECT_TRUE(q.buffer.cells.empty());
  // The queued row is a copy of its own: clearing the buffer after add() leaves it as it was.
  EXPECT_EQ(q.row(1).get(2), "dos");
  EXPECT_EQ(QDAT_t::layout().size(), 140u);
}

}  // namespace
}  // namespace kep55
