// What a report procedure sets at run time (controls by number, fonts, the logo, landscape) and
// what the engine refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "rt/report/fonts.h"
#include "rt/report/image.h"
#include "rt/report/render.h"
#include "rt/report/report.h"
#include "support/report_fixture.h"

namespace rt::report {
namespace {

// A page header with a title (1), the page number (2) and the logo (3); a detail with a name (4)
// and an amount (5).
constexpr const char* kLayout = R"({
  "at": [375, 1625, 7813, 8729],
  "font": {"face": "Arial", "size": 8},
  "bands": [
    {"kind": "page_header", "at": [375, 250, 7813, 1300], "controls": [
      {"type": "text", "name": "?TITLE", "text": "Acumulados por Concepto", "at": [1000, 0, 3000, 200]},
      {"type": "string", "name": "?PAGECOUNT", "page_number": true, "picture": "pPagina <<<#p", "at": [6000, 0, 1500, 200]},
      {"type": "image", "name": "?LOGO", "file": "DOVREN.JPG", "at": [0, 0, 833, 656]}]},
    {"kind": "detail", "name": "?DETAIL1", "at": [null, null, null, 198], "controls": [
      {"type": "string", "name": "?NAME", "use": "GLO:APENMB", "picture": "s35", "at": [0, 0, 2500, 177]},
      {"type": "string", "name": "?AMOUNT", "use": "LOC:DEVENGA", "picture": "n-11", "at": [3000, 0, 1000, 177]}]}
  ]})";

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parse_report(kLayout, layout));
    vars.add("GLO:APENMB", "text");
    vars.add("LOC:DEVENGA", "decimal");
  }
  Status open(ReportOptions o = {}) {
    if (o.page_folder.empty()) o.page_folder = dir.path();
    return rpt.open(layout, vars.bindings(), o);
  }
  void rows(int n) {
    for (int i = 1; i <= n; ++i) {
      vars.set("GLO:APENMB", "PEREZ JUAN " + std::to_string(i));
      vars.set("LOC:DEVENGA", std::to_string(i * 100));
      ASSERT_TRUE(rpt.print("?DETAIL1"));
    }
  }
  WmfPage page(std::size_t n) {
    WmfPage p;
    EXPECT_TRUE(read_wmf_file(rpt.pages().file(n), p));
    return p;
  }
  const WmfOp* text_op(const WmfPage& p, const std::string& starts) {
    for (auto& op : p.ops)
      if (op.kind == WmfOp::Kind::Text && op.text.rfind(starts, 0) == 0) return &op;
    return nullptr;
  }
  const Dib* logo(const WmfPage& p) {
    for (auto& op : p.ops)
      if (op.kind == WmfOp::Kind::Image) return &p.dibs[static_cast<std::size_t>(op.dib)];
    return nullptr;
  }

  ReportLayout layout;
  test::Vars vars;
  test::ScratchDir dir;
  Report rpt;
};

TEST_F(Engine, ControlsByNumberAndName) {
  ASSERT_TRUE(open());
  EXPECT_EQ(rpt.highest_control(), 5);
  EXPECT_EQ(rpt.control_number("?pagecount"), 2);
  EXPECT_EQ(rpt.control_number("?NOPE"), 0);
  ASSERT_TRUE(rpt.hide(5));
  ASSERT_TRUE(rpt.set_text(1, "Otro título"));
  EXPECT_EQ(rpt.set_text(4, "x").fault, Fault::Control);  // a string shows its variable
  EXPECT_EQ(rpt.hide(0).fault, Fault::Control);
  EXPECT_EQ(rpt.hide(6).fault, Fault::Control);
  EXPECT_EQ(rpt.set_page_after("?NOBAND", true).fault, Fault::Control);
  rows(1);
  ASSERT_TRUE(rpt.unhide(5));
  rows(1);
  ASSERT_TRUE(rpt.finish());
  EXPECT_EQ(test::page_lines(rpt.pages().file(1)),
            (std::vector<std::string>{"Otro título | Pagina    1", "PEREZ JUAN 1", "PEREZ JUAN 1 | 100"}));
}

TEST_F(Engine, UserFontOnEveryControl) {
  ASSERT_TRUE(open());
  // Blank face, no size, no colour and no style keep each control's own.
  rpt.set_user_font("", 0, -1, 0);
  EXPECT_EQ(rpt.font(4), layout.font);
  rpt.set_user_font("Courier New         ", 10, 0x0000FF, 700 | kStyleItalic);
  for (int n = 1; n <= rpt.highest_control(); ++n) {
    EXPECT_EQ(rpt.font(n).face, "Courier New") << n;
    EXPECT_EQ(rpt.font(n).size, 10) << n;
    EXPECT_EQ(rpt.font(n).color, (Color{255, 0, 0})) << n;
    EXPECT_TRUE(rpt.font(n).italic) << n;
  }
  rows(1);
  ASSERT_TRUE(rpt.finish());
  WmfPage p = page(1);
  for (auto& op : p.ops) {
    if (op.kind != WmfOp::Kind::Text) continue;
    const WmfFont& f = p.fonts[static_cast<std::size_t>(op.font)];
    EXPECT_EQ(f.face, "Courier New") << op.text;
    EXPECT_EQ(f.height, 139) << op.text;  // 10 points
    EXPECT_EQ(f.weight, 700) << op.text;
    EXPECT_TRUE(f.italic) << op.text;
    EXPECT_EQ(op.color, (Color{255, 0, 0})) << op.text;
  }
}

TEST(Fonts, FacesMapToTheFacesThisSystemHas) {
  EXPECT_EQ(render_family("Arial"), "Liberation Sans");
  EXPECT_EQ(render_family("TAHOMA  "), "Liberation Sans");
  EXPECT_EQ(render_family("MS Sans Serif"), "Liberation Sans");
  EXPECT_EQ(render_family("Courier New"), "Liberation Mono");
  EXPECT_EQ(render_family("Draft 12cpi"), "Liberation Mono");
  EXPECT_EQ(render_family("DejaVu Sans"), "DejaVu Sans");
  // The draft face prints 12 characters to the inch, whatever size the layout gives it.
  Font draft;
  draft.face = "Draft 12cpi";
  draft.size = 8;
  const WmfFont f = page_font(draft);
  EXPECT_EQ(f.face, "Courier New");
  EXPECT_TRUE(f.fixed_pitch);
  EXPECT_NEAR(text_width(f, std::string(12, 'M')), 1000.0, 2.0);
  EXPECT_NEAR(text_width(f, std::string(12, 'i')), 1000.0, 2.0);
  Font arial;
  EXPECT_EQ(page_font(arial).height, 111);  // 8 points
  EXPECT_GT(text_width(page_font(arial), "MMMM"), text_width(page_font(arial), "iiii"));
}

// A value too wide for its box is never cut: it is drawn in the condensed face of its family, and
// when even that is too wide it runs out of the box on the side away from its alignment.
TEST(WholeValues, CondensedFirstThenOutOfTheBoxAwayFromTheAlignment) {
  const struct Case {
    const char* face;
    const char* align;
    const char* picture;
    const char* value;
    int width;
    const char* drawn_face;  // the face the page file records
    bool scaled;             // drawn at a recorded width (a family without a narrow face)
    int clip_x, clip_w;      // relative to the box; -1: as wide as the text, out of the box
  } cases[] = {
      {"Arial", "right", "n-11", "1234567", 1000, "Arial", false, 0, 1000},  // fits as it is
      {"Arial", "right", "n-11", "11567338068", 600, "Arial Narrow", false, 0, 600},
      {"Arial", "right", "n-11", "-9999999999", 300, "Arial Narrow", false, -1, -1},
      {"Arial", "left", "s35", "Hernández Rodríguez María Guadalupe", 1000, "Arial Narrow", false, -1, -1},
      {"Tahoma", "center", "s35", "Hernández Rodríguez María Guadalupe", 1000, "Arial Narrow", false, -1, -1},
      {"Draft 12cpi", "right", "n-13", "-999999999999", 1000, "Courier New", true, 0, 1000},
      {"Courier New", "right", "n-9.2", "-264033.50", 300, "Courier New", true, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + c.align + " " + c.value);
    const std::string json = std::string(R"({"at": [375, 1625, 7813, 8729], "font": {"face": ")") + c.face +
                             R"(", "size": 8}, "bands": [{"kind": "detail", "name": "?D", "controls": [
        {"type": "string", "use": "LOC:V", "picture": ")" + c.picture + R"(", "align": ")" + c.align +
                             R"(", "at": [3000, 0, )" + std::to_string(c.width) + R"(, 177]}]}]})";
    ReportLayout layout;
    ASSERT_TRUE(parse_report(json, layout));
    test::Vars vars;
    vars.add("LOC:V", std::string(c.picture)[0] == 's' ? "text" : "decimal");
    vars.set("LOC:V", c.value);
    test::ScratchDir dir;
    Report rpt;
    ReportOptions o;
    o.page_folder = dir.path();
    ASSERT_TRUE(rpt.open(layout, vars.bindings(), o));
    ASSERT_TRUE(rpt.print("?D"));
    ASSERT_TRUE(rpt.finish());
    WmfPage p;
    ASSERT_TRUE(read_wmf_file(rpt.pages().file(1), p));
    ASSERT_EQ(p.texts(), std::vector<std::string>{c.value});
    const WmfOp& op = p.ops[0];
    const WmfFont& f = p.fonts[static_cast<std::size_t>(op.font)];
    EXPECT_EQ(f.face, c.drawn_face);
    EXPECT_EQ(f.width > 0, c.scaled);
    const int box_x = 375 + 3000, box_right = box_x + c.width;
    const double drawn = text_width(f, to_cp1252(c.value));
    if (c.clip_w > 0) {
      EXPECT_EQ(op.clip.x, box_x + c.clip_x);
      EXPECT_EQ(op.clip.w, c.clip_w);
      EXPECT_LE(drawn, c.width + 0.5);
      // Painted at the width it was measured at, on the preview and in the PDF: ink inside the
      // text's own extent, none beside it.
      const std::string png = dir.file("page.png"), pdf = dir.file("fit.pdf"), raster = dir.file("fit");
      ASSERT_TRUE(write_png(rpt.pages().file(1), png, 200));
      ASSERT_TRUE(write_pdf(rpt.pages().files(), pdf));
      ASSERT_EQ(test::run_command("pdftoppm -png -r 200 -singlefile '" + pdf + "' '" + raster + "'"), 0);
      auto px = [](double thousandths) { return static_cast<int>(thousandths * 200 / 1000); };
      const double from = std::string(c.align) == "right" ? box_right - drawn : box_x;
      for (const std::string& image : {png, raster + ".png"}) {
        SCOPED_TRACE(image);
        EXPECT_GT(test::dark_pixels(image, px(from), px(1625), px(from + drawn), px(1625 + 177)), 20);
        EXPECT_EQ(test::dark_pixels(image, px(from + drawn) + 2, px(1600), px(box_right + 500), px(1625 + 200)), 0);
        EXPECT_EQ(test::dark_pixels(image, px(box_x - 500), px(1600), px(from) - 2, px(1625 + 200)), 0);
      }
    } else {
      // Out of the box, whole, on the side away from the alignment.
      EXPECT_GT(drawn, c.width);
      EXPECT_GE(op.clip.w, drawn);
      const std::string align = c.align;
      if (align == "right") {
        EXPECT_EQ(op.clip.right(), box_right);
      } else if (align == "left") {
        EXPECT_EQ(op.clip.x, box_x);
      } else {
        EXPECT_NEAR(op.clip.x + op.clip.w / 2.0, box_x + c.width / 2.0, 1.0);
      }
    }
    // The PDF holds the whole value as its text.
    const std::string pdf = dir.file("p.pdf");
    ASSERT_TRUE(write_pdf(rpt.pages().files(), pdf));
    std::string text;
    ASSERT_EQ(test::run_command("pdftotext -layout '" + pdf + "' - 2>/dev/null", &text), 0);
    EXPECT_NE(text.find(c.value), std::string::npos) << text;
  }
}

TEST_F(Engine, LogoReplacedOnlyByAnImageThatCanBeRead) {
  const Image& def = default_logo();
  ASSERT_GT(def.width, 0);
  ASSERT_TRUE(open());
  const int logo_no = rpt.control_number("?LOGO");
  std::string why;
  EXPECT_FALSE(rpt.set_image(logo_no, dir.file("missing.jpg"), &why));
  EXPECT_NE(why.find("no such file"), std::string::npos) << why;
  std::ofstream(dir.file("notes.jpg")) << "not a picture";
  EXPECT_FALSE(rpt.set_image(logo_no, dir.file("notes.jpg"), &why));
  ASSERT_TRUE(test::write_jpeg(dir.file("full.jpg"), 64, 48, 200, 10, 10));
  const std::string jpeg = test::read_text_file(dir.file("full.jpg"));
  std::ofstream(dir.file("cut.jpg"), std::ios::binary) << jpeg.substr(0, jpeg.size() / 3);
  EXPECT_FALSE(rpt.set_image(logo_no, dir.file("cut.jpg"), &why));
  EXPECT_NE(why.find("JPEG"), std::string::npos) << why;
  EXPECT_FALSE(rpt.set_image(1, dir.file("full.jpg"), &why));  // a text control
  rows(1);
  ASSERT_TRUE(rpt.finish());
  const WmfPage p = page(1);
  const Dib* shown = logo(p);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->bytes, make_dib(def, 125, 99).bytes);  // 833 x 656 at 150 per inch
}

TEST_F(Engine, LogoFileOfTheLayoutAndItsReplacement) {
  ASSERT_TRUE(test::write_jpeg(dir.file("dovren.jpg"), 40, 30, 10, 200, 10));  // found whatever its case
  ASSERT_TRUE(open(ReportOptions{"", dir.path(), nullptr}));
  ASSERT_TRUE(test::write_png_file(dir.file("empresa.png"), 20, 20, 10, 10, 200));
  rows(1);
  const Dib* first = nullptr;
  ASSERT_TRUE(rpt.set_image(3, dir.file("empresa.png")));
  rows(60);  // onto the next page
  ASSERT_TRUE(rpt.reset_image(3));
  EXPECT_FALSE(rpt.reset_image(1));  // a text control
  rows(60);  // and the one after shows the layout's own again
  ASSERT_TRUE(rpt.finish());
  ASSERT_GE(rpt.page_count(), 3);
  ASSERT_NE(logo(page(3)), nullptr);
  EXPECT_EQ(logo(page(3))->width, 40);
  WmfPage p1 = page(1), p2 = page(2);
  first = logo(p1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(logo(p2), nullptr);
  EXPECT_EQ(first->width, 40);  // the layout's own file, not the default
  EXPECT_NEAR(first->bytes[40 + 1], 200, 2);
  EXPECT_EQ(logo(p2)->width, 20);
  EXPECT_EQ(logo(p2)->bytes[40], 200);  // blue first
}

TEST_F(Engine, LandscapeTurnsThePageBeforeTheFirstPageOnly) {
  ASSERT_TRUE(open());
  ASSERT_TRUE(rpt.set_landscape(true));
  rows(60);
  EXPECT_EQ(rpt.set_landscape(false).fault, Fault::State);
  ASSERT_TRUE(rpt.finish());
  WmfPage p = page(1);
  EXPECT_EQ(p.width, 11000);
  EXPECT_EQ(p.height, 8500);
  // The standing page's area is shortened to fit the turned paper.
  for (auto& op : p.ops) {
    if (op.kind == WmfOp::Kind::Text) {
      EXPECT_LT(op.y + 198, 8500) << op.text;
    }
  }
  EXPECT_GE(rpt.page_count(), 2);
}

TEST_F(Engine, RefusesWhatItCannotDo) {
  EXPECT_EQ(rpt.print("?DETAIL1").fault, Fault::State);
  test::Vars partial;
  partial.add("GLO:APENMB", "text");
  Status s = rpt.open(layout, partial.bindings(), {dir.path(), "", nullptr});
  EXPECT_EQ(s.fault, Fault::Binding);
  EXPECT_NE(s.message.find("LOC:DEVENGA"), std::string::npos) << s.message;
  ASSERT_TRUE(open());
  EXPECT_EQ(rpt.print("?NOBAND").fault, Fault::Control);
  EXPECT_EQ(rpt.print(0).fault, Fault::Control);  // the page header is the engine's
  rows(1);
  ASSERT_TRUE(rpt.finish());
  EXPECT_EQ(rpt.print("?DETAIL1").fault, Fault::State);
  EXPECT_EQ(rpt.page_count(), 1);
}

TEST_F(Engine, PageFilesInPageOrderInAFolderOfTheRun) {
  ASSERT_TRUE(open());
  EXPECT_EQ(rpt.geometry_line(), "#REPORT,AT(375,1625,7813,8729),PAPER(PAPER:LETTER)#DETAIL,AT(,,,198)");
  rows(100);
  ASSERT_TRUE(rpt.finish());
  ASSERT_EQ(rpt.page_count(), 3);  // 44 rows of 198 to a page
  const std::string folder = rpt.pages().folder();
  EXPECT_EQ(folder.rfind(dir.path(), 0), 0u);
  for (std::size_t n = 1; n <= 3; ++n) {
    const std::string& f = rpt.pages().file(n);
    EXPECT_LE(f.size(), kMaxPageFileName);
    EXPECT_EQ(f, folder + "/page0000" + std::to_string(n) + ".wmf");
    EXPECT_EQ(test::page_lines(f).front(), "Acumulados por Concepto | Pagina    " + std::to_string(n));
  }
  EXPECT_EQ(test::page_lines(rpt.pages().file(3)).back(), "PEREZ JUAN 100 | 10000");
  {
    PageSet kept = rpt.take_pages();
    EXPECT_EQ(rpt.page_count(), 0);
    EXPECT_EQ(kept.size(), 3u);
    EXPECT_TRUE(std::filesystem::exists(kept.file(1)));
  }
  EXPECT_FALSE(std::filesystem::exists(folder));  // the run's folder goes with its pages
}

}  // namespace
}  // namespace rt::report
