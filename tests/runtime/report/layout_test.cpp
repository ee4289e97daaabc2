/*
 * Feeds JSON report descriptions to the parser and checks the layout that comes out, or the error
 * that refuses it. Accepted layouts are also turned back into a one-line geometry text, which
 * shows how blanks, paper and orientation survive the parse. A table of faulty descriptions pins a
 * fragment of each error message and the rule that a refused report leaves no bands. The last test
 * covers the packed numbers for font style and colour, without any JSON.
 */
#include "rt/report/layout.h"

#include <gtest/gtest.h>

namespace rt::report {
namespace {

// A valid REPORT with one placeholder for the part a case changes.
std::string report_with(const std::string& breaks, const std::string& bands, const std::string& extra = "") {
  // `extra` follows the closing bracket of the bands, so it has to bring its own leading comma.
  // The fixed page area ends at 375 + 7813 = 8188 across and 1625 + 8729 = 10354 down, inside a
  // sheet of 8500 by 11000, so a refusal comes from the part the case supplies.
  return R"({"at": [375, 1625, 7813, 8729], "breaks": [)" + breaks + R"(], "bands": [)" + bands + "]" +
         extra + "}";
}

TEST(ReportLayout, ReadsTheArchetypeShape) {
  const std::string json =
      report_with(R"({"name": "?ANO", "on": "ACU:ANO"}, {"name": "?CONCEPTO", "on": "ACU:CONCEPTO"})",
                  R"({"kind": "page_header", "at": [375, 200, 7813, 1400], "controls": [
           {"type": "string", "use": "GLO:EMPRESA", "picture": "s100"},
           {"type": "string", "page_number": true, "picture": "pPagina <<<#p", "name": "?PAGECOUNT"},
           {"type": "image", "file": "DOVREN.JPG", "at": [0, 0, 800, 600]}]},
         {"kind": "detail", "name": "?DETAIL1", "at": [null, null, null, 198], "controls": [
           {"type": "string", "use": "LOC:NETO", "picture": "n-11", "hidden": true, "align": "left",
            "font": {"face": "Draft 12cpi", "size": 8, "style": "bold italic", "color": "#FF0000"}}]},
         {"kind": "group_footer", "break": "?CONCEPTO", "name": "?RPT:FOOTER", "page_after": true, "controls": [
           {"type": "string", "use": "LOC:NETO", "total": {"kind": "sum", "reset": "?ANO", "tally": ["?DETAIL1"]}},
           {"type": "line", "at": [0, 0, 7000, 0], "width": 5},
           {"type": "box", "at": [0, 0, 100, 100], "fill": "#EEEEEE"}]})",
                  R"(, "paper": [8500, 11000], "font": {"face": "Arial", "size": 8})");
  ReportLayout l;
  Status s = parse_report(json, l);
  ASSERT_TRUE(s) << s.message;
  // Controls are counted over all bands, hidden ones included: 3 in the page header, 1 in the
  // detail and 3 in the group footer.
  EXPECT_EQ(l.control_count(), 7);
  EXPECT_EQ(l.breaks.size(), 2u);
  // Stops the test here if a band is missing, since the lines below index into the list.
  ASSERT_EQ(l.bands.size(), 3u);
  EXPECT_EQ(l.bands[1].break_index, 1);  // a detail sits in the innermost break by default
  // Band names are matched without regard to case: the JSON has "?RPT:FOOTER".
  EXPECT_EQ(l.band_index("?rpt:footer"), 2);
  EXPECT_TRUE(l.bands[2].page_after);
  const Control& neto = l.bands[1].controls[0];
  EXPECT_TRUE(neto.hidden);
  ASSERT_TRUE(neto.font);
  EXPECT_EQ(neto.font->face, "Draft 12cpi");
  // The one style string "bold italic" is split into a weight of 700 and a separate italic flag.
  EXPECT_EQ(neto.font->weight, 700);
  EXPECT_TRUE(neto.font->italic);
  EXPECT_EQ(neto.font->color, (Color{255, 0, 0}));
  const Total& t = l.bands[2].controls[0].total;
  EXPECT_EQ(t.kind, TotalKind::Sum);
  // The reset was given as a break's name, so the kind becomes Break and the name is kept beside
  // it.
  EXPECT_EQ(t.reset, ResetKind::Break);
  EXPECT_EQ(t.reset_break, "?ANO");
  EXPECT_TRUE(l.bands[0].controls[1].page_number);
  // Only the detail appears after the report part; the page header and group footer leave no
  // trace. Null parts of "at" come out as empty places between the commas, and a paper given as
  // two numbers is written as USER followed by both.
  EXPECT_EQ(geometry_line(l),
            "#REPORT,AT(375,1625,7813,8729),PAPER(PAPER:USER,8500,11000)#DETAIL,AT(,,,198)");
}

TEST(ReportLayout, GeometryLineAsThePageListWritesIt) {
  ReportLayout l;
  ASSERT_TRUE(parse_report(R"({"at": [354, 1625, 7813, 8656], "paper": "letter", "bands": [
      {"kind": "detail", "name": "?D", "at": [null, null, 7771, 94]}]})",
                           l));
  // A paper given by name is written by name, without its dimensions, unlike the USER form.
  EXPECT_EQ(geometry_line(l), "#REPORT,AT(354,1625,7813,8656),PAPER(PAPER:LETTER)#DETAIL,AT(,,7771,94)");
}

TEST(ReportLayout, ATurnedSheetTakesAPageAreaAcrossItsLongSide) {
  // The object is left open so that each call below can close it with or without the landscape
  // attribute. The area reaches 240 + 10508 = 10748 across, too wide for 8500 but within 11000
  // once the sheet is turned; down it needs 2135 + 5608 = 7743, which then fits in 8500.
  const std::string wide = R"({"at": [240, 2135, 10508, 5608], "paper": "letter", "bands": [])";
  ReportLayout l;
  EXPECT_FALSE(parse_report(wide + "}", l));
  ASSERT_TRUE(parse_report(wide + R"(, "landscape": true})", l));
  // Turning the sheet does not show in the line, and a report with no detail still gets a detail
  // part with four blanks.
  EXPECT_EQ(geometry_line(l), "#REPORT,AT(240,2135,10508,5608),PAPER(PAPER:LETTER)#DETAIL,AT(,,,)");
}

TEST(ReportLayout, RefusesWhatItCannotPrint) {
  // A valid band for the cases whose fault lies in the breaks or in the extra attributes, so that
  // nothing in the bands can cause the refusal.
  const std::string detail =
      R"({"kind": "detail", "name": "?D", "controls": [{"type": "string", "use": "X"}]})";
  struct Case {
    const char* what;
    std::string json;
    const char* message;
  };
  // Each message is a fragment that must occur in the error, so the wording around it may change
  // freely. The geometry cases miss by small amounts where it matters: a page area 9729 high ends
  // at 1625 + 9729 = 11354, past 11000; a line at -400 starts at 375 - 400 = -25, left of the
  // sheet; a footer at 10900 that is 200 high ends at 11100. The two breaks "a" and "A" count as
  // one name because case is ignored.
  const Case cases[] = {
      {"not JSON", "{", "no valid JSON"},
      {"no page area", R"({"bands": []})", "\"at\" (the page area) is required"},
      {"page area with a blank", R"({"at": [1, 1, null, 5], "bands": []})", "needs all four parts"},
      {"page area off the paper", R"({"at": [375, 1625, 7813, 9729], "bands": []})",
       "does not fit on the paper"},
      {"misspelt attribute", report_with("", detail, R"(, "landscap": true)"),
       "unknown attribute \"landscap\""},
      {"five breaks",
       report_with(
           R"({"name":"a","on":"A"},{"name":"b","on":"B"},{"name":"c","on":"C"},{"name":"d","on":"D"},{"name":"e","on":"E"})",
           detail),
       "at most 4 nested breaks"},
      {"two breaks of one name", report_with(R"({"name":"a","on":"A"},{"name":"A","on":"B"})", detail),
       "a second break"},
      {"footer of no break", report_with("", R"({"kind": "group_footer", "break": "?X"})"),
       "no break named \"?X\""},
      {"two headers of one break",
       report_with(R"({"name":"b","on":"B"})",
                   R"({"kind":"group_header","break":"b"},{"kind":"group_header","break":"b"})"),
       "a second header"},
      {"two page headers", report_with("", R"({"kind":"page_header"},{"kind":"page_header"})"),
       "at most one band"},
      {"unknown band", report_with("", R"({"kind":"form"})"), "unknown band kind"},
      {"unknown control", report_with("", R"({"kind":"detail","controls":[{"type":"button"}]})"),
       "unknown control type"},
      {"string without variable",
       report_with("", R"({"kind":"detail","controls":[{"type":"string","picture":"s4"}]})"),
       "needs \"use\""},
      {"total reset at no break",
       report_with(
           "",
           R"({"kind":"report_footer","controls":[{"type":"string","use":"X","total":{"kind":"sum","reset":"?Z"}}]})"),
       "resets at \"?Z\", which is no break"},
      {"tally of no detail",
       report_with(
           "",
           R"({"kind":"report_footer","controls":[{"type":"string","use":"X","total":{"kind":"sum","tally":["?Q"]}}]})"),
       "which is no detail"},
      {"average total",
       report_with(
           "", R"({"kind":"report_footer","controls":[{"type":"string","use":"X","total":{"kind":"ave"}}]})"),
       "\"sum\" or \"count\""},
      {"bad colour", report_with("", R"({"kind":"detail","controls":[{"type":"line","color":"red"}]})"),
       "#RRGGBB"},
      {"font too big",
       report_with("", R"({"kind":"detail","controls":[{"type":"text","font":{"size":900}}]})"),
       "between 1 and 200"},
      {"at of three parts", report_with("", R"({"kind":"detail","at":[1,2,3]})"), "[x, y, width, height]"},
      {"image without file", report_with("", R"({"kind":"detail","controls":[{"type":"image"}]})"),
       "needs \"file\""},
      // the page area is 375..8188 of a letter sheet 8500 wide, 11000 long
      {"control past the paper's edge",
       report_with("", R"({"kind":"detail","controls":[{"type":"string","use":"X","at":[0,0,22000,180]}]})"),
       "control 1: the control lies off the paper"},
      {"control left of the paper",
       report_with("", R"({"kind":"detail","controls":[{"type":"line","at":[-400,0,10,0]}]})"),
       "the control lies off the paper"},
      {"control above its band",
       report_with("", R"({"kind":"detail","controls":[{"type":"box","at":[0,-10,10,10]}]})"),
       "the control lies off the paper"},
      {"footer below the paper", report_with("", R"({"kind":"page_footer","at":[375,10900,7813,200]})"),
       "the band lies off the paper"},
      {"band wider than the paper", report_with("", R"({"kind":"detail","at":[100,null,8500,200]})"),
       "the band lies off the paper"},
  };
  for (const Case& c : cases) {
    // A fresh layout for each case, so the check for empty bands cannot be met or spoilt by an
    // earlier one.
    ReportLayout l;
    Status s = parse_report(c.json, l);
    EXPECT_FALSE(s) << c.what;
    EXPECT_EQ(s.fault, Fault::Layout) << c.what;
    EXPECT_NE(s.message.find(c.message), std::string::npos) << c.what << ": " << s.message;
    // A refusal must not hand back a half-read layout, even when the fault sits in a control deep
    // inside a band.
    EXPECT_TRUE(l.bands.empty()) << c.what;
  }
}

TEST(ReportLayout, FontStyleNumberRoundTrips) {
  Font f;
  // One number carries the weight and the style flags together; unpacking and packing again must
  // give the same value.
  f.set_style(700 | kStyleItalic | kStyleUnderline);
  EXPECT_EQ(f.weight, 700);
  EXPECT_TRUE(f.italic && f.underline && !f.strikeout);
  EXPECT_EQ(f.style(), 700 | kStyleItalic | kStyleUnderline);
  f.set_style(0);
  // A style of 0 names no weight, so the normal weight of 400 is used.
  EXPECT_EQ(f.weight, 400);
  EXPECT_EQ(Color::from_colorref(0x0000FF).r, 255);  // the Windows value holds red in its low byte
  // The same order in the other direction: blue 3 in the high byte, green 2 in the middle, red 1
  // in the low byte.
  EXPECT_EQ((Color{1, 2, 3}).colorref(), 0x030201);
}

}  // namespace
}  // namespace rt::report
