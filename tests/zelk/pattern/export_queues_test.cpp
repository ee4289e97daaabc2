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
  ASSERT_EQ(e.rows().size(), 2u);
  kep55::ExportRow r;
  ASSERT_TRUE(e.rows().read(0, r));
  ASSERT_LE(r.size(), 5u);  // the other 135 cells take no room
  EXPECT_EQ(r[0], "2024");
  EXPECT_EQ(r[1], "81234");
  EXPECT_EQ(r[2], "-1500.5");
  EXPECT_EQ(r[3], "7");
  EXPECT_EQ(r[4], std::string(255, 'x'));
  ASSERT_TRUE(e.rows().read(1, r));
  EXPECT_EQ(r, kep55::ExportRow{"2025"});
  EXPECT_EQ(e.QDAT.records(), 0u);  // the rows are not held in memory
}

// The rows live in a file: read back in order as often as the exporter asks, from any row, with
// cells of every length (the size prefixes take one to three bytes) and empty rows.
TEST(ExportQueues, RowsComeBackFromTheirFileInOrderEveryTime) {
  zelk::ExportQueues e;
  auto row_of = [](std::size_t i) {
    kep55::ExportRow cells;
    for (std::size_t c = 0; c < i % 7; ++c) cells.push_back(std::string((i * 37 + c * 101) % 300, static_cast<char>('a' + c)));
    return cells;
  };
  constexpr std::size_t kRows = 30000;  // several read buffers
  for (std::size_t i = 0; i < kRows; ++i) {
    zelk::ExportQueues::Row r;
    for (const std::string& c : row_of(i)) r.text(c);
    e.AddExportRow(r);
  }
  ASSERT_EQ(e.rows().size(), kRows);
  kep55::ExportRow got;
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < kRows; ++i) {
      ASSERT_TRUE(e.rows().read(i, got)) << i << " " << e.rows().error();
      kep55::ExportRow want = row_of(i);
      for (std::string& c : want) c.resize(std::min<std::size_t>(c.size(), 255));
      ASSERT_EQ(got, want) << "row " << i;
    }
  ASSERT_TRUE(e.rows().read(12345, got));
  EXPECT_EQ(got.size(), 12345u % 7);
  EXPECT_FALSE(e.rows().read(kRows, got));
  e.AddExportRow(zelk::ExportQueues::Row().text("last"));  // added after reading
  ASSERT_TRUE(e.rows().read(kRows, got));
  EXPECT_EQ(got, kep55::ExportRow{"last"});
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
