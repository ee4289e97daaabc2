// The export queues: column description, the nine option lines, rows of only the report's cells.
#include "zelk/export_queues.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "rt/decimal.h"
#include "rt/paths.h"

namespace {

TEST(ExportQueues, ColumnsAndTheNineOptionLines) {
  zelk::ExportQueues e;
  const std::vector<zelk::ExportColumn> cols = {{"ANO", "@s4"}, {"MES", "@s2"}, {"HORAS", "@n-9.2"}};
  for (int twice = 0; twice < 2; ++twice) {  // refilled, never added to
    e.FillExportColumns(cols, "Reporte Acumulados por Concepto Detallado ");
    ASSERT_EQ(e.QHL.records(), 3u);
    EXPECT_EQ(e.QHL.row(3).ID, 3);
    EXPECT_EQ(e.QHL.row(3).NOMBRE.clip(), "HORAS");
    EXPECT_EQ(e.QHL.row(3).LONGITUD, 100);
    EXPECT_EQ(e.QHL.row(3).PICT.clip(), "@n-9.2");
    std::vector<std::string> lines;
    for (const auto& q : e.Q.rows()) lines.push_back(q.FIELDPAR.str());
    EXPECT_EQ(lines, (std::vector<std::string>{"1,2,3,", ";", "Spanish", "", "1", "", "3",
                                               "HTML|EXCEL|WORD|ASCII|XML|", "REPORT"}));
    EXPECT_EQ(e.title.str(), "Reporte Acumulados por Concepto Detallado " + std::string(58, ' '));
  }
  e.FillExportColumns(cols, "x", "0");
  EXPECT_EQ(e.Q.row(5).FIELDPAR.str(), "0");
}

TEST(ExportQueues, RowsHoldOnlyTheReportsCellsAsText) {
  zelk::ExportQueues e;
  e.AddExportRow(zelk::ExportQueues::Row()
                     .text("2024")
                     .date(81234)
                     .number(*rt::Decimal<13, 2>::parse("-1500.50"))
                     .number(7.0)
                     .text(std::string(300, 'x')));
  e.AddExportRow(zelk::ExportQueues::Row().text("2025"));
  ASSERT_EQ(e.QDAT.records(), 2u);
  const auto& r = e.QDAT.row(1);
  EXPECT_EQ(r.get(1), "2024");
  EXPECT_EQ(r.get(2), "81234");
  EXPECT_EQ(r.get(3), "-1500.5");
  EXPECT_EQ(r.get(4), "7");
  EXPECT_EQ(r.get(5), std::string(255, 'x'));
  EXPECT_EQ(r.get(6), "");
  EXPECT_LE(r.cells.size(), 5u);  // the other 135 cells take no room
  EXPECT_EQ(e.QDAT.row(2).get(1), "2025");
}

TEST(ExportQueues, PathIsTheDocumentKeyInTheUsersOutputFolder) {
  namespace fs = std::filesystem;
  rt::UserPaths before = rt::user_paths();
  rt::UserPaths paths = before;
  fs::path base = fs::temp_directory_path() / ("zelk_export_path_" + std::to_string(::getpid()));
  paths.output = base / "salida";
  rt::set_user_paths(paths);
  std::string p = zelk::ExportQueues::export_path("wel:acu610r");
  rt::set_user_paths(before);
  EXPECT_EQ(p, (base / "salida" / "wel_acu610r").string());
  EXPECT_TRUE(fs::is_directory(base / "salida")) << "the folder is made for the export";
  fs::remove_all(base);
}

}  // namespace
