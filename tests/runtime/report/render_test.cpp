// One painting for every output: the PDF holds the texts of the page files, the preview's PNG
// shows them where they stand.
#include "rt/report/render.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "rt/report/report.h"
#include "support/report_fixture.h"

namespace rt::report {
namespace {

class Render : public ::testing::Test {
 protected:
  // Twelve rows of 200 in an area 1000 high give pages of 5, 5 and 2 rows, the last one with the
  // report footer. The tests below count on these three pages, on the header repeated at the top
  // and on page 3 holding the total. Values run from 1.25 to 12.25, so each row has a text of its
  // own.
  void SetUp() override {
    ASSERT_TRUE(parse_report(R"({"at": [500, 1000, 7500, 1000], "bands": [
      {"kind": "page_header", "at": [500, 300, 7500, 400], "controls": [
        {"type": "text", "text": "Acumulados por Concepto Año", "at": [0, 0, 4000, 200]},
        {"type": "string", "page_number": true, "picture": "pPagina <<<#p", "at": [5500, 0, 1500, 200]},
        {"type": "image", "file": "DOVREN.JPG", "at": [4200, 0, 800, 380]}]},
      {"kind": "detail", "name": "?D", "at": [null, null, null, 200], "controls": [
        {"type": "string", "use": "N", "picture": "s30", "at": [0, 0, 3000, 180]},
        {"type": "string", "use": "V", "picture": "n-11.2", "at": [4000, 0, 1500, 180]}]},
      {"kind": "report_footer", "at": [null, null, null, 200], "controls": [
        {"type": "text", "text": "Total General", "at": [0, 0, 3000, 180]},
        {"type": "string", "use": "V", "picture": "n-11.2", "at": [4000, 0, 1500, 180], "total": {"kind": "sum"}}]}]})",
                             layout));
    vars.add("N", "text");
    vars.add("V", "decimal");
    ASSERT_TRUE(rpt.open(layout, vars.bindings(), {dir.path(), "", nullptr}));
    for (int i = 1; i <= 12; ++i) {
      vars.set("N", "Muñoz Peña " + std::to_string(i));
      vars.set("V", std::to_string(i) + ".25");
      ASSERT_TRUE(rpt.print("?D"));
    }
    ASSERT_TRUE(rpt.finish());
    ASSERT_EQ(rpt.page_count(), 3);
  }
  ReportLayout layout;
  test::Vars vars;
  test::ScratchDir dir;
  // Standing last, the report is destroyed first, while the variables it was opened with and the
  // folder of its pages still exist.
  Report rpt;
};

TEST_F(Render, PdfHoldsTheSameTextsPageByPage) {
  const std::string pdf = dir.file("informe.pdf");
  ASSERT_TRUE(write_pdf(rpt.pages().files(), pdf));
  std::string info;
  ASSERT_EQ(test::run_command("pdfinfo '" + pdf + "'", &info), 0);
  // The spaces belong to the match, since pdfinfo pads its labels to a column. The size on the
  // next line is the page of 8500 by 11000 thousandths of an inch in points: 8.5 x 72 = 612 and 11
  // x 72 = 792.
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;
  for (std::size_t n = 1; n <= 3; ++n) {
    std::string text;
    ASSERT_EQ(test::run_command("pdftotext -layout -f " + std::to_string(n) + " -l " + std::to_string(n) +
                                    " '" + pdf + "' -",
                                &text),
              0);
    for (auto& line : test::page_lines(rpt.pages().file(n))) {
      // pdftotext keeps the words of a line; compare word by word, in order.
      std::size_t at = 0;
      std::string word;
      std::istringstream words(line);
      while (words >> word) {
        // The bar is the separator page_lines puts between texts; the page does not print it.
        if (word == "|") continue;
        const std::size_t found = text.find(word, at);
        ASSERT_NE(found, std::string::npos) << "page " << n << ": \"" << word << "\" of \"" << line << "\"\n"
                                            << text;
        at = found + word.size();
      }
    }
  }
  std::string last;
  test::run_command("pdftotext -layout -f 3 -l 3 '" + pdf + "' -", &last);
  EXPECT_NE(last.find("Total General"), std::string::npos);
  EXPECT_NE(last.find("81.00"), std::string::npos) << last;  // 1.25 + 2.25 + ... + 12.25
}

// The PDF is written from the page files without painting them: its pages, rasterised, show the ink
// where the painter puts it (texts right-aligned and left-aligned, the logo, the page number),
// with the page's fonts embedded whole.
TEST_F(Render, PdfPagesShowWhatThePainterShows) {
  const std::string pdf = dir.file("out.pdf");
  ASSERT_TRUE(write_pdf(rpt.pages().files(), pdf));
  std::string fonts;
  ASSERT_EQ(test::run_command("pdffonts '" + pdf + "'", &fonts), 0);
  // pdffonts prints type, encoding and embedding as padded columns, so one string checks all three
  // for the same font.
  EXPECT_NE(fonts.find("TrueType          WinAnsi          yes"), std::string::npos) << fonts;
  // Page 1 is a full page of rows; page 3 is the short one with the footer and its total.
  for (int n : {1, 3}) {
    const std::string painted = dir.file("painted.png"), raster = dir.file("raster");
    ASSERT_TRUE(write_png(rpt.pages().file(static_cast<std::size_t>(n)), painted, 100));
    // With -singlefile pdftoppm adds no page number to the name, so the picture is raster.png.
    // Both pictures are made at 100 dots per inch, which lets the same pixel box be compared in
    // each.
    ASSERT_EQ(test::run_command("pdftoppm -png -r 100 -singlefile -f " + std::to_string(n) + " -l " +
                                std::to_string(n) + " '" + pdf + "' '" + raster + "'"),
              0);
    long ink = 0;
    // The grid has 12 rows of 10 cells and covers the top 3 inches. The header starts at 0.3 inch
    // and the detail area ends at 2 inches, so all the printed bands lie within it.
    for (int y = 0; y < 300; y += 25)
      for (int x = 0; x < 850; x += 85) {
        const long a = test::dark_pixels(painted, x, y, x + 85, y + 25);
        const long b = test::dark_pixels(raster + ".png", x, y, x + 85, y + 25);
        ink += a;
        // The two rasterisers smooth edges differently, so counts may differ by 15 pixels plus 15
        // percent: a cell with 200 dark pixels accepts 155 to 245, an empty one up to 15.
        EXPECT_NEAR(static_cast<double>(b), static_cast<double>(a), 15 + 0.15 * static_cast<double>(a))
            << "page " << n << " at " << x << "," << y;
      }
    // Guards against two blank pictures agreeing with each other. It also catches two unreadable
    // ones: dark_pixels gives -1 for both, every cell matches, and the sum ends at -120.
    EXPECT_GT(ink, 1000) << "page " << n;
  }
}

TEST_F(Render, PngShowsThePageAtItsSize) {
  const std::string png = dir.file("p1.png");
  ASSERT_TRUE(write_png(rpt.pages().file(1), png, 100));
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  EXPECT_EQ(cairo_image_surface_get_width(s), 850);
  EXPECT_EQ(cairo_image_surface_get_height(s), 1100);
  cairo_surface_destroy(s);
  // Ink where the first detail stands, none below the last detail of the page.
  EXPECT_GT(test::dark_pixels(png, 50, 100, 350, 118), 50);
  // The detail area ends at 2000 thousandths, which is pixel row 200 at this resolution; counting
  // starts one row below it.
  EXPECT_EQ(test::dark_pixels(png, 0, 201, 850, 1100), 0);
  EXPECT_FALSE(write_png(rpt.pages().file(1), png, 1200));  // more than a page picture needs
}

TEST_F(Render, RenderPageDrawsOntoAnyCairoTarget) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 85, 110);
  cairo_t* cr = cairo_create(s);
  // render_page draws in thousandths of an inch, so the caller sets the scale: 8500 x 0.01 = 85
  // and 11000 x 0.01 = 110 fill this surface exactly.
  cairo_scale(cr, 0.01, 0.01);
  EXPECT_TRUE(render_page(rpt.pages(), 2, cr));
  EXPECT_FALSE(render_page(rpt.pages(), 4, cr));
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

TEST_F(Render, FailuresLeaveNoBrokenFile) {
  const std::string pdf = dir.file("out.pdf");
  std::vector<std::string> files = rpt.pages().files();
  // The missing page comes after three good ones, so a PDF already begun with those must not stay
  // behind either.
  files.push_back(dir.file("missing.wmf"));
  Status s = write_pdf(files, pdf);
  EXPECT_EQ(s.fault, Fault::Io);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  std::ofstream(dir.file("bad.wmf")) << "no page";
  // This file exists but holds no page, so the fault changes from Io to PageFile.
  files.back() = dir.file("bad.wmf");
  EXPECT_EQ(write_pdf(files, pdf).fault, Fault::PageFile);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_FALSE(write_pdf(rpt.pages().files(), dir.file("no/such/dir/out.pdf")));
  EXPECT_FALSE(write_pdf({}, pdf));
}

}  // namespace
}  // namespace rt::report
