// The decisions of the engine as pure functions: which groups a row closes, which totals that
// resets, and where a band goes on the page. The engine only applies them.
#pragma once

#include <string>
#include <vector>

namespace rt::report {

// The outermost break level (0 = outermost) at which a row starts new groups, given the values of
// the break variables of the last row and of this one, compared as texts without trailing
// blanks. `open` is how many group levels are open now (levels at or past it always open);
// `depth` is how many breaks enclose the band being printed. Returns `depth` when no group
// starts. A change at a level starts new groups at every level inside it, whatever their values.
int changed_level(const std::vector<std::string>& previous, const std::vector<std::string>& current, int open,
                  int depth);

// Reset levels of a total: the break it resets at (0 = outermost), or one of these.
inline constexpr int kResetNever = -1;
inline constexpr int kResetPage = -2;

// Whether a total resets when the groups from level `closed_from` inwards close.
bool resets_when_closing(int reset_level, int closed_from);

// Where a band of `height` goes in the page area [area_top, area_top + area_height), given the
// position of the next free line, whether the page in progress holds a band already and whether
// a new page was asked for (a band with a new page after it). A band taller than the area goes
// alone onto a page of its own and is cut at the bottom; a band of no height never starts a page.
struct Placement {
  bool new_page = false;  // finish the page in progress first
  int y = 0;              // top of the band
  bool cut = false;       // the band is taller than the area: clip it at the bottom
  int next = 0;           // the next free line after it
};
Placement place_band(int next, int height, int area_top, int area_height, bool page_has_bands,
                     bool new_page_asked);

}  // namespace rt::report
