/*
 * Finds the first level whose value changed and gives a band its y, moving it to a new page when
 * it does not fit; nothing is kept between calls.
 */
#include "rt/report/logic.h"

#include <algorithm>

#include "rt/text.h"

namespace rt::report {

int changed_level(const std::vector<std::string>& previous, const std::vector<std::string>& current, int open,
                  int depth) {
  for (int i = 0; i < depth; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // A level not open yet, or without a value on either side, counts as changed.
    if (i >= open || k >= previous.size() || k >= current.size()) return i;
    if (compare_padded(previous[k], current[k]) != 0) return i;
  }
  return depth;
}

bool resets_when_closing(int reset_level, int closed_from) {
  return reset_level >= 0 && reset_level >= closed_from;
}

Placement place_band(int next, int height, int area_top, int area_height, bool page_has_bands,
                     bool new_page_asked) {
  Placement p;
  if (height <= 0) {
    p.y = page_has_bands ? next : area_top;
    p.next = p.y;
    return p;
  }
  const int bottom = area_top + area_height;
  // The first band of a page never asks for another page, however tall it is.
  if (page_has_bands && (new_page_asked || next + height > bottom)) {
    p.new_page = true;
    next = area_top;
  }
  if (!page_has_bands) next = area_top;
  p.y = next;
  // With area_top 100 and area_height 500, a height of 600 is cut and next becomes 600.
  if (height > area_height) {
    p.cut = true;
    p.next = bottom;
  } else {
    p.next = next + height;
  }
  return p;
}

}  // namespace rt::report
