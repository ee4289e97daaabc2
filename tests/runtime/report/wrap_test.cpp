// The lines of a text box: a text wrapped to the box's width in its font, measured as the page
// draws it, and a report's box in the font it prints with.
#include <gtest/gtest.h>

#include "rt/report/fonts.h"
#include "rt/report/report.h"
#include "support/report_fixture.h"

namespace rt::report {
namespace {

using Lines = std::vector<std::string>;

TEST(WrapText, BreaksBetweenWordsWhereTheBoxEnds) {
  const WmfFont arial8 = page_font(Font{});
  auto w = [&](const char* s) { return static_cast<int>(text_width(arial8, to_cp1252(s))); };
  struct Case {
    const char* text;
    int width;
    std::size_t max_chars;
    Lines lines;
  } cases[] = {
      {"", 1000, 0, {}},
      {"   ", 1000, 0, {}},
      {"uno dos tres", w("uno dos") + 1, 0, {"uno dos", "tres"}},
      {"uno dos", w("uno dos") + 1, 0, {"uno dos"}},
      {"uno dos", w("uno dos") - 1, 0, {"uno", "dos"}},
      // Blanks at a break go, blanks inside a line stay.
      {"uno    dos", w("uno") + 1, 0, {"uno", "dos"}},
      {"uno  dos", 5000, 0, {"uno  dos"}},
      // A line break starts a new line; an empty line between stays, a closing one opens none.
      {"uno\ndos", 5000, 0, {"uno", "dos"}},
      {"uno\r\ndos\n", 5000, 0, {"uno", "dos"}},
      {"uno\n\ndos", 5000, 0, {"uno", "", "dos"}},
      // A word wider than the box is broken at its edge; not one letter fitting, one per line.
      {"abcdefghij", w("abcde") + 1, 0, {"abcde", "fghij"}},
      {"ab", 0, 0, {"a", "b"}},
      {"año señor ñandú", w("año señor") + 1, 0, {"año señor", "ñandú"}},
      // A line of at most so many characters, also where the box would hold more.
      {"uno dos tres", 5000, 7, {"uno dos", "tres"}},
      {"abcdefghij", 5000, 4, {"abcd", "efgh", "ij"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wrap_text(arial8, c.text, c.width, c.max_chars), c.lines);
  }
}

// The box wraps in the font it prints with: the report's, or the user's once chosen.
TEST(WrapText, AReportsBoxWrapsInItsOwnFontAndInTheUsersFont) {
  ReportLayout layout;
  ASSERT_TRUE(parse_report(R"({"at": [375, 1625, 7813, 8729], "font": {"face": "Arial", "size": 8},
    "bands": [{"kind": "detail", "name": "?RULES", "at": [null, null, null, 198], "controls": [
      {"type": "string", "name": "?BOX", "use": "LOC:REGLA", "picture": "s255", "at": [0, 0, 2000, 177],
       "hidden": true}]}]})",
                           layout));
  test::Vars vars;
  vars.add("LOC:REGLA", "text");
  test::ScratchDir dir;
  Report rpt;
  ASSERT_TRUE(rpt.open(layout, vars.bindings(), {dir.path(), "", nullptr}));
  const std::string rule = "La prioridad ordena el cálculo de la nómina: los conceptos de menor número primero.";
  const int box = rpt.control_number("?BOX");
  const Lines arial8 = rpt.text_lines(box, rule);
  EXPECT_EQ(arial8, wrap_text(page_font(Font{}), rule, 2000));
  EXPECT_EQ(arial8.size(), 3u);
  Font big;
  big.size = 12;
  rpt.set_user_font("Arial", 12, -1, 0);
  EXPECT_EQ(rpt.text_lines(box, rule), wrap_text(page_font(big), rule, 2000));
  EXPECT_GT(rpt.text_lines(box, rule).size(), arial8.size());
  EXPECT_TRUE(rpt.text_lines(box + 1, rule).empty());
}

}  // namespace
}  // namespace rt::report
