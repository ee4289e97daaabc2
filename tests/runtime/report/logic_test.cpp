#include "rt/report/logic.h"

#include <gtest/gtest.h>

namespace rt::report {
namespace {

TEST(ChangedLevel, FindsTheOutermostLevelThatStartsNewGroups) {
  struct Case {
    std::vector<std::string> previous, current;
    int open, depth, want;
  };
  const Case cases[] = {
      {{"", "", "", ""}, {"2024", "01", "01", "C1"}, 0, 4, 0},            // first row opens every level
      {{"2024", "01", "01", "C1"}, {"2024", "01", "01", "C1"}, 4, 4, 4},  // same row: nothing
      {{"2024", "01", "01", "C1"}, {"2024", "01", "01", "C2"}, 4, 4, 3},  // innermost only
      {{"2024", "01", "01", "C1"}, {"2024", "02", "01", "C1"}, 4, 4, 1},  // outer change, inner values equal
      {{"2024", "01", "01", "C1"}, {"2025", "01", "01", "C1"}, 4, 4, 0},
      {{"A  ", "B"}, {"A", "B  "}, 2, 2, 2},                // trailing blanks do not count
      {{"A", "B"}, {"a", "B"}, 2, 2, 0},                    // case does
      {{"A", "B", "", ""}, {"A", "B", "X", "Y"}, 2, 4, 2},  // inner levels not open yet
      {{"A", "B", "X", "Y"}, {"A", "B"}, 4, 2, 2},          // a detail of two levels only
      {{}, {}, 0, 0, 0},                                    // no breaks at all
  };
  for (const Case& c : cases)
    EXPECT_EQ(changed_level(c.previous, c.current, c.open, c.depth), c.want)
        << "open " << c.open << " depth " << c.depth << " current "
        << (c.current.empty() ? "" : c.current[0]);
}

TEST(TotalResets, ResetAtTheBreakOrAnyBreakOutsideIt) {
  struct Case {
    int reset_level, closed_from;
    bool want;
  };
  const Case cases[] = {
      {3, 3, true},             // own break closes
      {3, 0, true},             // an outer break closes the inner groups too
      {1, 3, false},            // a total reset at the concept is kept when only the employee changes
      {1, 1, true},             //
      {kResetNever, 0, false},  // running totals
      {kResetPage, 0, false},   // page totals reset on pages, not on breaks
  };
  for (const Case& c : cases)
    EXPECT_EQ(resets_when_closing(c.reset_level, c.closed_from), c.want)
        << c.reset_level << " / " << c.closed_from;
}

TEST(PlaceBand, PaginatesWithoutEverLooping) {
  // Page area from 1000, 1000 high.
  struct Case {
    const char* what;
    int next, height;
    bool has_bands, asked;
    Placement want;
  };
  const Case cases[] = {
      {"first band of a page", 1000, 200, false, false, {false, 1000, false, 1200}},
      {"fits", 1200, 200, true, false, {false, 1200, false, 1400}},
      {"fits exactly", 1800, 200, true, false, {false, 1800, false, 2000}},
      {"one unit too many", 1801, 200, true, false, {true, 1000, false, 1200}},
      {"new page asked", 1200, 200, true, true, {true, 1000, false, 1200}},
      {"asked, but the page is still empty", 1000, 200, false, true, {false, 1000, false, 1200}},
      {"taller than the area, page in progress", 1200, 1500, true, false, {true, 1000, true, 2000}},
      {"taller than the area, empty page", 1000, 1500, false, false, {false, 1000, true, 2000}},
      {"no height never starts a page", 1900, 0, true, true, {false, 1900, false, 1900}},
  };
  for (const Case& c : cases) {
    const Placement p = place_band(c.next, c.height, 1000, 1000, c.has_bands, c.asked);
    EXPECT_EQ(p.new_page, c.want.new_page) << c.what;
    EXPECT_EQ(p.y, c.want.y) << c.what;
    EXPECT_EQ(p.cut, c.want.cut) << c.what;
    EXPECT_EQ(p.next, c.want.next) << c.what;
  }
}

}  // namespace
}  // namespace rt::report
