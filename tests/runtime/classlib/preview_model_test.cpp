// The print preview as a model: its menu, page moves, zooms and the pictures of its pages.
#include <gtest/gtest.h>

#include <cstdint>

#include "rptcls_fixture.h"
#include "rt/print_preview.h"
#include "rt/registry.h"
#include "rt/report/report.h"
#include "rt/translator.h"
#include "rt/ui/preview.h"

namespace {

using rt::PrintPreviewClass;

// Pages of a small report: `rows` lines of text, 10 to a page.
rt::report::PageSet make_pages(int rows) {
  // The layout fixes the page count: detail rows 200 high in an area 2000 high give 10 rows to a
  // page, so 25 rows make 3 pages and 12 rows make 2. Changing either height breaks the page
  // numbers the tests below expect.
  const char* json = R"({"at": [500, 500, 7500, 2000], "bands": [
      {"kind": "detail", "name": "?D", "at": [null, null, null, 200], "controls": [
        {"type": "string", "use": "TXT", "picture": "s20", "at": [0, 0, 2000, 180]}]}]})";
  rt::report::ReportLayout layout;
  EXPECT_TRUE(rt::report::parse_report(json, layout).ok());
  rt::CString<21> txt;
  rt::Bindings vars;
  // The report finds the text through the name TXT, which the control's "use" also carries; the
  // loop below only assigns txt before each print.
  vars.bind_value("TXT", txt);
  rt::report::Report rpt;
  EXPECT_TRUE(rpt.open(layout, vars).ok());
  for (int i = 1; i <= rows; ++i) {
    txt = "linea " + std::to_string(i);
    EXPECT_TRUE(rpt.print("?D").ok());
  }
  // Finishing closes the page still being filled, so the 5 rows left over from 25 become page 3.
  // It has to come before the pages are taken.
  EXPECT_TRUE(rpt.finish().ok());
  return rpt.take_pages();
}

// Reads the picture's size straight from the PNG header: 8 signature bytes, then the length and
// type of the first chunk, then width at byte 16 and height at byte 20. A file under 24 bytes or
// without the signature gives {0, 0}, which matches no expected size.
std::pair<int, int> png_size(const std::string& path) {
  std::string b = rptcls::read_file(path);
  if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) return {0, 0};
  // PNG numbers are big-endian. Each char goes through uint8_t first, since a signed char of 0x80
  // or more would spread its sign over the higher bytes. Bytes 00 00 03 30 give 3 * 256 + 48 =
  // 816.
  auto be = [&](std::size_t at) {
    return (static_cast<std::uint8_t>(b[at]) << 24) | (static_cast<std::uint8_t>(b[at + 1]) << 16) |
           (static_cast<std::uint8_t>(b[at + 2]) << 8) | static_cast<std::uint8_t>(b[at + 3]);
  };
  return {be(16), be(20)};
}

TEST(PreviewModel, MenuItemsAReportAdds) {
  PrintPreviewClass p;
  p.Open();
  EXPECT_EQ(p.HighestControl(), PrintPreviewClass::kLastOwnItem);
  // zoom items only where the user may zoom
  EXPECT_EQ(p.commands().size(), 4u);
  // With zooming allowed, the next Open builds 11 items: the 4 page moves at 0 to 3, the two
  // fitting zooms at 4 and 5, and five percentages at 6 to 10.
  p.SetAllowUserZoom();
  p.Open();
  auto own = p.commands();
  ASSERT_EQ(own.size(), 11u);
  EXPECT_EQ(own[0].text, "&Primera página");
  EXPECT_EQ(own[4].text, "Ajustar al ancho");
  EXPECT_EQ(own[5].text, "Página completa");
  EXPECT_EQ(own[10].text, "200%");

  // A report's item needs a number that is neither 0 nor in use, whether by an earlier item or by
  // one of the preview's own.
  EXPECT_TRUE(p.CreateItem(-1025));
  EXPECT_FALSE(p.CreateItem(-1025));  // taken
  EXPECT_FALSE(p.CreateItem(0));
  EXPECT_FALSE(p.CreateItem(PrintPreviewClass::kNextPage));
  EXPECT_EQ(p.commands().size(), 11u);  // hidden until shown
  EXPECT_TRUE(p.SetItemText(-1025, "Exportacion"));
  EXPECT_TRUE(p.ShowItem(-1025));
  // The second argument names the item to stand behind. "Última página" is at index 3, so this one
  // lands at index 4, while -1025, created without a place, goes to the end.
  EXPECT_TRUE(p.CreateItem(-1026, PrintPreviewClass::kLastPage));
  EXPECT_TRUE(p.ShowItem(-1026));
  EXPECT_FALSE(p.SetItemText(-7, "x"));
  auto menu = p.Menu();
  ASSERT_EQ(menu.size(), 13u);
  EXPECT_EQ(menu[4].control, -1026);  // right after "Última página"
  EXPECT_EQ(menu.back().control, -1025);
  EXPECT_EQ(p.commands().back().text, "Exportacion");
  // The added negative numbers leave the highest control where it was, so a number computed from
  // it does not depend on them.
  EXPECT_EQ(p.HighestControl(), PrintPreviewClass::kLastOwnItem);
  // a new Open starts from the preview's own items again
  p.Open();
  EXPECT_EQ(p.Item(-1025), nullptr);
}

TEST(PreviewModel, PageMovesStayWithinThePages) {
  rt::report::PageSet pages = make_pages(25);
  ASSERT_EQ(pages.size(), 3u);
  PrintPreviewClass p;
  p.SetPages(&pages);
  p.Open();
  // The rows form one walk, each starting on the page where the previous one ended: 1, 2, 3, 3, 1,
  // 1, 3, 2. Reordering them changes the expected pages.
  struct Case {
    int command;
    int page;
  } cases[] = {{PrintPreviewClass::kNextPage, 2},     {PrintPreviewClass::kNextPage, 3},
               {PrintPreviewClass::kNextPage, 3},     {PrintPreviewClass::kFirstPage, 1},
               {PrintPreviewClass::kPreviousPage, 1}, {PrintPreviewClass::kLastPage, 3},
               {PrintPreviewClass::kPreviousPage, 2}};
  p.go_to_page(1);
  for (const Case& c : cases) {
    p.take_command(c.command);
    EXPECT_EQ(p.current_page(), c.page) << c.command;
  }
  // A direct jump is brought to the nearest page: 99 becomes 3 and -4 becomes 1.
  p.go_to_page(99);
  EXPECT_EQ(p.current_page(), 3);
  p.go_to_page(-4);
  EXPECT_EQ(p.current_page(), 1);
  EXPECT_EQ(p.PageFile(2), pages.file(2));
  // Page numbers start at 1, and one past the end yields an empty name instead of failing.
  EXPECT_EQ(p.PageFile(4), "");

  rt::report::PageSet none;
  PrintPreviewClass q;
  q.SetPages(&none);
  // With no pages there is nothing to clamp to, so the current page is 0 and not 1.
  q.go_to_page(1);
  EXPECT_EQ(q.current_page(), 0);
  EXPECT_EQ(q.page_count(), 0);
}

TEST(PreviewModel, ZoomsAndThePicturesOfThePages) {
  rt::report::PageSet pages = make_pages(12);
  PrintPreviewClass p;
  p.SetPages(&pages);
  p.Open();
  rptcls::Scratch dir;
  const std::string png = dir.file("p.png");

  // without the user's zoom the preview keeps its own
  p.set_zoom(200);
  EXPECT_EQ(p.zoom(), rt::ui::kZoomPageWidth);
  p.SetAllowUserZoom();
  // A refused zoom leaves the one in force untouched; it is not pulled to the nearest limit.
  for (int bad : {0, 5, 301, -3}) {
    p.set_zoom(bad);
    EXPECT_EQ(p.zoom(), rt::ui::kZoomPageWidth) << bad;
  }

  // Letter is 8.5 by 11 inches and 100% means 96 dpi, hence 816 x 1056. Fitting the width of 1700
  // gives 1700 / 8.5 = 200 dpi and a height of 2200. The whole page in 1700 x 1100 takes the
  // smaller of 200 and 100 dpi, hence 850 x 1100.
  struct Case {
    int zoom;
    int view_w, view_h;
    int px_w, px_h;  // a letter page
  } cases[] = {
      {100, 1000, 750, 816, 1056},
      {50, 1000, 750, 408, 528},
      {300, 1000, 750, 2448, 3168},
      {rt::ui::kZoomPageWidth, 1700, 900, 1700, 2200},
      {rt::ui::kZoomWholePage, 1700, 1100, 850, 1100},
  };
  for (const Case& c : cases) {
    p.set_zoom(c.zoom);
    p.set_viewport(c.view_w, c.view_h);
    std::string error;
    // Every case writes the same file, so a failed render must end the test here; otherwise the
    // picture of the previous case would be measured.
    ASSERT_TRUE(p.render_png(2, png, &error)) << error;
    EXPECT_EQ(png_size(png), std::make_pair(c.px_w, c.px_h)) << c.zoom;
  }
  std::string error;
  // Twelve rows fill only two pages, so page 3 is refused and the error has to name it.
  EXPECT_FALSE(p.render_png(3, png, &error));
  EXPECT_NE(error.find("3"), std::string::npos) << error;
}

TEST(PreviewModel, ZoomNamesAndResolution) {
  EXPECT_EQ(rt::ui::zoom_name(rt::ui::kZoomPageWidth), "Ajustar al ancho");
  EXPECT_EQ(rt::ui::zoom_name(rt::ui::kZoomWholePage), "Página completa");
  EXPECT_EQ(rt::ui::zoom_name(75), "75%");
  // Page sizes are in thousandths of an inch and the view in pixels: 850 / 8.5 gives 100 dpi. For
  // the whole page, 850 / 8.5 = 100 and 550 / 11 = 50, and the smaller wins. The limits 9.6 and
  // 288 are 10% and 300% of 96. A zoom out of range, such as 999, falls back to 96.
  struct Case {
    int zoom, pw, ph, vw, vh;
    double dpi;
  } cases[] = {
      {100, 8500, 11000, 10, 10, 96},
      {10, 8500, 11000, 10, 10, 9.6},
      {rt::ui::kZoomPageWidth, 8500, 11000, 850, 10, 100},
      {rt::ui::kZoomWholePage, 8500, 11000, 850, 550, 50},
      {rt::ui::kZoomPageWidth, 8500, 11000, 100000, 10, 288},  // no more than 300%
      {rt::ui::kZoomPageWidth, 8500, 11000, 1, 1, 9.6},        // no less than 10%
      {rt::ui::kZoomPageWidth, 0, 0, 850, 550, 96},            // no page: natural size
      {999, 8500, 11000, 850, 550, 96},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(rt::ui::zoom_dpi(c.zoom, c.pw, c.ph, c.vw, c.vh), c.dpi) << c.zoom;
}

TEST(PreviewModel, TheTranslatorServesTitleAndCommands) {
  rt::TranslatorClass t;
  t.Init();
  t.AddTranslation("Vista previa", "Print preview");
  t.AddTranslation("Exportacion", "Export");
  PrintPreviewClass p;
  // The translator is handed over before Open. Both the preview's own title and a text the report
  // sets later are looked up by their Spanish wording.
  p.AddItem(t);
  p.Open();
  p.CreateItem(PrintPreviewClass::kExportCommand);
  p.SetItemText(PrintPreviewClass::kExportCommand, "Exportacion");
  p.ShowItem(PrintPreviewClass::kExportCommand);
  EXPECT_EQ(p.title(), "Print preview");
  EXPECT_EQ(p.commands().back().text, "Export");
}

}  // namespace
