#include "rt/report/wmf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "rt/report/report.h"
#include "support/report_fixture.h"

namespace rt::report {
namespace {

TEST(Cp1252, MapsSpanishTextAndMarksTheRest) {
  struct Case {
    std::string utf8, cp;
  };
  const Case cases[] = {
      {"Año Módulo Ñandú",
       "A\xF1o M\xF3"
       "dulo \xD1"
       "and\xFA"},
      {"€ “x” – …", "\x80 \x93x\x94 \x96 \x85"},
      {"日本", "??"},                      // no place in the code page
      {"a\tb", "a?b"},                     // control characters
      {std::string("x\xC3", 2), "x?"},     // a cut sequence
      {std::string("\xE2\x82", 2), "??"},  //
      {std::string("\xC0\xAF"), "??"},     // an overlong form
      {"", ""},
      {"Pagina 12 de 30 ~{}", "Pagina 12 de 30 ~{}"},  // printable ASCII stands as it is
      {"a\x7F", "a?"},
      {"1.234,50 €", "1.234,50 \x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_cp1252(c.utf8), c.cp) << c.utf8;
    EXPECT_EQ(same_in_cp1252(c.utf8), c.utf8 == c.cp) << c.utf8;
  }
  EXPECT_EQ(from_cp1252("A\xF1o \x80"), "Año €");
  EXPECT_EQ(from_cp1252("\x81"), "?");  // a byte the code page leaves unused
}

std::vector<std::uint8_t> sample_page(std::vector<std::size_t>* page_counts = nullptr) {
  WmfWriter w;
  w.begin(8500, 11000);
  WmfFont f{"Arial", 111, 700, true, false, false, false};
  w.set_font(f);
  w.set_text_color(Color{0, 0, 255});
  w.text(500, 600, Align::Left, Rect{500, 600, 2000, 150}, to_cp1252("Título"));
  w.set_font(WmfFont{"Courier New", 139, 400, false, true, false, true});
  w.text(4000, 800, Align::Right, Rect{3000, 800, 1000, 150}, "1,234.50");
  w.push_clip(Rect{0, 1000, 8500, 2000});
  w.line(100, 1000, 8000, 1000, 10, Color{0, 0, 0});
  w.box(Rect{100, 1100, 500, 300}, 10, Color{255, 0, 0}, Color{200, 200, 200});
  w.pop_clip();
  w.set_font(f);
  w.text(4250, 2000, Align::Center, Rect{3000, 2000, 2500, 150}, "Pagina xxxxx de xxxxx");
  Dib d;
  d.width = 2;
  d.height = 1;
  d.bytes.assign(40 + 8, 0);
  d.bytes[0] = 40;
  d.bytes[4] = 2;
  d.bytes[8] = 1;
  d.bytes[12] = 1;
  d.bytes[14] = 24;
  d.bytes[40] = 0xFF;  // blue, then red
  d.bytes[45] = 0xFF;
  w.image(Rect{6000, 200, 800, 400}, d);
  std::vector<std::uint8_t> bytes = w.finish();
  if (page_counts) *page_counts = w.page_count_places();
  return bytes;
}

TEST(PageFile, WhatIsWrittenReadsBack) {
  const auto bytes = sample_page();
  WmfPage p;
  Status s = read_wmf(bytes, p);
  ASSERT_TRUE(s) << s.message;
  EXPECT_EQ(p.width, 8500);
  EXPECT_EQ(p.height, 11000);
  EXPECT_EQ(p.texts(), (std::vector<std::string>{"Título", "1,234.50", "Pagina xxxxx de xxxxx"}));
  ASSERT_EQ(p.fonts.size(), 2u);  // the first font is made once and chosen again
  EXPECT_EQ(p.fonts[0], (WmfFont{"Arial", 111, 700, true, false, false, false}));
  EXPECT_EQ(p.fonts[1].face, "Courier New");
  EXPECT_TRUE(p.fonts[1].fixed_pitch && p.fonts[1].underline);

  std::vector<WmfOp::Kind> kinds;
  for (auto& op : p.ops) kinds.push_back(op.kind);
  using K = WmfOp::Kind;
  EXPECT_EQ(kinds,
            (std::vector<K>{K::Text, K::Text, K::PushClip, K::Line, K::Box, K::PopClip, K::Text, K::Image}));
  const WmfOp& title = p.ops[0];
  EXPECT_EQ(title.x, 500);
  EXPECT_EQ(title.y, 600);
  EXPECT_TRUE(title.clipped);
  EXPECT_EQ(title.clip, (Rect{500, 600, 2000, 150}));
  EXPECT_EQ(title.color, (Color{0, 0, 255}));
  EXPECT_EQ(p.ops[1].align, Align::Right);
  EXPECT_EQ(p.ops[1].font, 1);
  // After the clip the writer chose the first font again: the restore brought back the second.
  EXPECT_EQ(p.ops[6].font, 0);
  EXPECT_EQ(p.ops[6].align, Align::Center);
  EXPECT_EQ(p.ops[4].fill, (Color{200, 200, 200}));
  EXPECT_EQ(p.ops[4].color, (Color{255, 0, 0}));
  const WmfOp& img = p.ops[7];
  EXPECT_EQ(img.x, 6000);
  EXPECT_EQ(img.x2, 6800);
  EXPECT_EQ(img.y2, 600);
  ASSERT_EQ(p.dibs.size(), 1u);
  EXPECT_EQ(p.dibs[0].width, 2);
  EXPECT_EQ(p.dibs[0].bytes[45], 0xFF);
}

TEST(PageFile, AFontReadsBackAsItWasWritten) {
  // The face is stored in the file's code page; a height or width past the file's range is held at
  // it (a width past it once came back as another width, and the page written again differed).
  for (const WmfFont& f : {WmfFont{"Señal Ñandú", 111, 700, false, false, false, false},
                           WmfFont{"Arial", 40000, 400, false, false, false, false},
                           WmfFont{"Arial", 848, 400, false, false, false, false, 33518}}) {
    WmfWriter w;
    w.begin(8500, 11000);
    w.set_font(f);
    w.text(100, 100, Align::Left, Rect{100, 100, 1000, 150}, "x");
    WmfPage p;
    ASSERT_TRUE(read_wmf(w.finish(), p));
    ASSERT_EQ(p.fonts.size(), 1u);
    EXPECT_EQ(p.fonts[0].face, f.face);
    EXPECT_EQ(p.fonts[0].height, std::min(f.height, 32767));
    EXPECT_EQ(p.fonts[0].width, std::min(f.width, 32767));
  }
}

TEST(PageFile, FontsWrittenAlikeAreOneFontOfTheFile) {
  // Faces that differ only where the code page has no character, or past the 31 bytes a face
  // holds, and heights past the file's range: as two fonts, a page read and written again changed.
  const std::string long_face(40, 'C');
  const WmfFont pairs[][2] = {
      {{"Aria\u4e00", 111, 400, false, false, false, false},
       {"Aria\u4e01", 111, 400, false, false, false, false}},
      {{long_face + "x", 111, 400, false, false, false, false},
       {long_face + "y", 111, 400, false, false, false, false}},
      {{"Arial", 40000, 400, false, false, false, false}, {"Arial", 50000, 400, false, false, false, false}},
  };
  for (const auto& pair : pairs) {
    WmfWriter w;
    w.begin(8500, 11000);
    for (const WmfFont& f : pair) {
      w.set_font(f);
      w.text(100, 100, Align::Left, Rect{100, 100, 1000, 150}, "x");
    }
    WmfPage p;
    ASSERT_TRUE(read_wmf(w.finish(), p));
    EXPECT_EQ(p.fonts.size(), 1u) << pair[0].face;
  }
}

TEST(PageFile, EachPageHasTheFontsItsTextsUse) {
  // The same fonts set again and again, over two pages: every page makes its own font objects,
  // once each, and every text is drawn in the font last set for it.
  const WmfFont a{"Arial", 111, 700, false, false, false, false};
  const WmfFont b{"Courier New", 139, 400, false, false, false, true};
  const WmfFont sequence[] = {a, a, b, a, b, a};
  WmfWriter w;
  for (int page = 0; page < 2; ++page) {
    w.begin(8500, 11000);
    for (std::size_t i = 0; i < std::size(sequence); ++i) {
      w.set_font(sequence[i]);
      w.text(100, 100 + 200 * static_cast<int>(i), Align::Left, Rect{100, 100, 3000, 150},
             std::to_string(i));
    }
    WmfPage p;
    ASSERT_TRUE(read_wmf(w.finish(), p));
    ASSERT_EQ(p.fonts.size(), 2u) << page;
    std::size_t n = 0;
    for (const WmfOp& op : p.ops) {
      if (op.kind != WmfOp::Kind::Text) continue;
      ASSERT_GE(op.font, 0);
      EXPECT_EQ(p.fonts[static_cast<std::size_t>(op.font)], sequence[n]) << page << " " << op.text;
      ++n;
    }
    EXPECT_EQ(n, std::size(sequence));
  }
}

TEST(PageFile, APenPastTheFilesRangeIsHeldAtIt) {
  // Written as it came, 40000 read back as another width, and a page written again changed.
  for (int width : {12, 32767, 40000}) {
    WmfWriter w;
    w.begin(8500, 11000);
    w.line(100, 100, 2000, 100, width, Color{});
    WmfPage p;
    ASSERT_TRUE(read_wmf(w.finish(), p));
    ASSERT_EQ(p.ops.size(), 1u);
    EXPECT_EQ(p.ops[0].pen_width, std::min(width, 32767)) << width;
  }
}

TEST(PageFile, DamagedFilesAreRefusedNotOverread) {
  const auto good = sample_page();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"cut in the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 30)});
  cases.push_back({"cut in a record", std::vector<std::uint8_t>(
                                          good.begin(), good.begin() + static_cast<long>(good.size()) - 40)});
  auto bad_key = good;
  bad_key[0] ^= 1;
  cases.push_back({"no placeable key", bad_key});
  auto bad_sum = good;
  bad_sum[20] ^= 1;
  cases.push_back({"wrong checksum", bad_sum});
  auto huge = good;
  huge[40] = 0xFF;  // the first record claims more than the file holds
  huge[41] = 0xFF;
  huge[42] = 0xFF;
  cases.push_back({"record larger than the file", huge});
  auto zero = good;
  zero[40] = zero[41] = zero[42] = zero[43] = 0;
  cases.push_back({"record of no size", zero});
  auto wide = good;  // 40000 thousandths of an inch: no page of ours, and none the writer can hold
  wide[14] = 0xF4;   // 500 units per inch, 20000 units across
  wide[15] = 0x01;
  wide[10] = 0x20;
  wide[11] = 0x4E;
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i < 20; i += 2) sum ^= static_cast<std::uint16_t>(wide[i] | (wide[i + 1] << 8));
  wide[20] = static_cast<std::uint8_t>(sum & 0xFF);
  wide[21] = static_cast<std::uint8_t>(sum >> 8);
  cases.push_back({"page larger than any page", wide});
  for (auto& c : cases) {
    WmfPage p;
    Status s = read_wmf(c.bytes, p);
    EXPECT_FALSE(s) << c.what;
    EXPECT_EQ(s.fault, Fault::PageFile) << c.what;
    EXPECT_TRUE(p.ops.empty()) << c.what;
  }
}

class Stamp : public ::testing::Test {
 protected:
  std::string write_sample() {
    const std::string f = dir.file("page.wmf");
    const auto bytes = sample_page();
    std::ofstream(f, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    return f;
  }
  test::ScratchDir dir;
};

TEST_F(Stamp, NumbersThePageInPlaceAndKeepsTheFileSound) {
  const std::string f = write_sample();
  const auto size = std::filesystem::file_size(f);
  int n = -1;
  ASSERT_TRUE(stamp_page_numbers(f, 1, 3, &n));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(std::filesystem::file_size(f), size);
  WmfPage p;
  ASSERT_TRUE(read_wmf_file(f, p));
  EXPECT_EQ(p.texts().back(), "Pagina     1 de     3");
  // A second numbering (a page numbered again) finds its own text.
  ASSERT_TRUE(stamp_page_numbers(f, 12345, 99999, &n));
  ASSERT_TRUE(read_wmf_file(f, p));
  EXPECT_EQ(p.texts().back(), "Pagina 12345 de 99999");
  EXPECT_EQ(p.texts().front(), "Título");  // nothing else changes
  EXPECT_EQ(test::run_command("wmf2svg -o '" + dir.file("p.svg") + "' '" + f + "' 2>&1"), 0);
  EXPECT_NE(test::read_text_file(dir.file("p.svg")).find("Pagina 12345 de 99999"), std::string::npos);
}

// A page the engine wrote is numbered where the writer put its page-count text, without reading
// the page back; one that changed since is read as any other.
TEST_F(Stamp, APageNotedByItsWriterIsNumberedWhereTheWriterSaid) {
  std::vector<std::size_t> places;
  const auto bytes = sample_page(&places);
  ASSERT_EQ(places.size(), 1u);
  const std::string f = dir.file("noted.wmf");
  std::ofstream(f, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  note_page_count_places(f, places, bytes.size());
  int n = -1;
  ASSERT_TRUE(stamp_page_numbers(f, 2, 7, &n));
  EXPECT_EQ(n, 1);
  WmfPage p;
  ASSERT_TRUE(read_wmf_file(f, p));
  EXPECT_EQ(p.texts().back(), "Pagina     2 de     7");

  // Noted without a page count: nothing is read or written, whatever the file holds.
  const std::string g = write_sample();
  note_page_count_places(g, {}, bytes.size());
  ASSERT_TRUE(stamp_page_numbers(g, 1, 1, &n));
  EXPECT_EQ(n, 0);
  ASSERT_TRUE(read_wmf_file(g, p));
  EXPECT_EQ(p.texts().back(), "Pagina xxxxx de xxxxx");
  // Once the file is another size the note no longer holds: the page is read and numbered.
  std::ofstream(g, std::ios::binary | std::ios::app).write("\0\0", 2);
  ASSERT_TRUE(stamp_page_numbers(g, 1, 1, &n));
  EXPECT_EQ(n, 1);
  forget_page_count_places(g);
  forget_page_count_places(f);
}

TEST_F(Stamp, RefusesNumbersThatDoNotFitAndFilesThatAreNotPages) {
  const std::string f = write_sample();
  const std::string before = test::read_text_file(f);
  for (auto [page, total] : {std::pair{0L, 3L}, {4L, 3L}, {1L, 100000L}}) {
    Status s = stamp_page_numbers(f, page, total);
    EXPECT_FALSE(s) << page << " de " << total;
  }
  EXPECT_EQ(test::read_text_file(f), before);
  std::ofstream(dir.file("notes.txt")) << "Pagina xxxxx de xxxxx\n";
  Status s = stamp_page_numbers(dir.file("notes.txt"), 1, 1);
  EXPECT_EQ(s.fault, Fault::PageFile);
  EXPECT_EQ(test::read_text_file(dir.file("notes.txt")), "Pagina xxxxx de xxxxx\n");
  EXPECT_EQ(stamp_page_numbers(dir.file("missing.wmf"), 1, 1).fault, Fault::Io);
}

TEST(PageFile, AnotherReaderOpensTheEnginesPagesAndSeesTheSameTexts) {
  if (test::run_command("command -v wmf2svg >/dev/null") != 0)
    GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
  ReportLayout l;
  ASSERT_TRUE(parse_report(R"({"at": [500, 1000, 7500, 600], "bands": [
    {"kind": "page_header", "at": [500, 300, 7500, 600], "controls": [
      {"type": "text", "text": "Acumulados por Concepto", "at": [0, 0, 3000, 200]},
      {"type": "image", "file": "DOVREN.JPG", "at": [4000, 0, 800, 500]},
      {"type": "line", "at": [0, 550, 7500, 0]}]},
    {"kind": "detail", "name": "?D", "at": [null, null, null, 200], "controls": [
      {"type": "string", "use": "N", "picture": "s20", "at": [0, 0, 2000, 180]},
      {"type": "string", "use": "V", "picture": "n-11.2", "at": [3000, 0, 1500, 180]}]},
    {"kind": "page_footer", "at": [500, 1700, 7500, 200], "controls": [
      {"type": "box", "at": [0, 0, 7500, 190], "fill": "#EEEEEE"},
      {"type": "string", "page_number": true, "picture": "pPagina <<<#p", "at": [100, 0, 2000, 180]}]}]})",
                           l));
  test::Vars vars;
  vars.add("N", "text");
  vars.add("V", "real");
  test::ScratchDir dir;
  Report rpt;
  ASSERT_TRUE(rpt.open(l, vars.bindings(), {dir.path(), "", nullptr}));
  for (int i = 1; i <= 5; ++i) {
    vars.set("N", "Empleado " + std::to_string(i));
    vars.set("V", std::to_string(i * 1000.25));
    ASSERT_TRUE(rpt.print("?D"));
  }
  ASSERT_TRUE(rpt.finish());
  ASSERT_EQ(rpt.page_count(), 2);
  for (std::size_t n = 1; n <= 2; ++n) {
    // Other programs get the page as a file of its own, the engine's page byte for byte.
    const std::string svg = dir.file("page" + std::to_string(n) + ".svg");
    const std::string copy = dir.file("page" + std::to_string(n) + ".wmf");
    std::string out;
    ASSERT_TRUE(copy_stored_page(rpt.pages().file(n), copy, out)) << out;
    ASSERT_EQ(test::run_command("wmf2svg -o '" + svg + "' '" + copy + "' 2>&1", &out), 0) << out;
    const std::string text = test::read_text_file(svg);
    WmfPage ours;
    ASSERT_TRUE(read_wmf_file(rpt.pages().file(n), ours));
    ASSERT_FALSE(ours.texts().empty());
    for (auto& t : ours.texts())
      EXPECT_NE(text.find(">" + t + "<"), std::string::npos) << "page " << n << ": " << t;
  }
}

}  // namespace
}  // namespace rt::report
