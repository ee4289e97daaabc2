// The REPORT loader on any text. What must hold: the structure is refused with a reason, or the
// page area, every band and every control placed where the layout puts it lie on the paper, and
// every break, total and tally it names is one it holds.
#include <set>

#include "fuzz_check.h"
#include "rt/report/layout.h"
#include "rt/text.h"

namespace {

using namespace rt::report;

// A part that was not given prints as nothing, which keeps it apart from a written 0: x 10 and w
// 200 alone give "[10,,200,]".
std::string shown(const At& a) {
  auto part = [](const std::optional<int>& v) { return v ? std::to_string(*v) : std::string(); };
  return "[" + part(a.x) + "," + part(a.y) + "," + part(a.w) + "," + part(a.h) + "]";
}

void check_layout(const ReportLayout& l) {
  // Landscape swaps the sides: paper 8000 wide and 11000 high makes a sheet 11000 wide and 8000
  // high.
  const int sheet_w = l.landscape ? l.paper_height : l.paper_width;
  const int sheet_h = l.landscape ? l.paper_width : l.paper_height;
  // All four parts must be there before the next line dereferences them.
  fuzz::expect(l.at.x && l.at.y && l.at.w && l.at.h, "a page area without all its parts is taken");
  const Rect area{*l.at.x, *l.at.y, *l.at.w, *l.at.h};
  fuzz::expect(area.x >= 0 && area.y >= 0 && area.w > 0 && area.h > 0 && area.right() <= sheet_w &&
                   area.bottom() <= sheet_h,
               "the page area lies off the paper", shown(l.at));
  fuzz::expect(l.breaks.size() <= static_cast<std::size_t>(kMaxBreakLevels), "too many breaks are taken");
  fuzz::expect(l.control_count() <= kMaxControls, "too many controls are taken");
  std::set<std::string> bands;
  for (const Band& b : l.bands) {
    // Names are compared clipped and in upper case, so two that differ only in case collide. Blank
    // names are left out and may repeat.
    if (!rt::clip(b.name).empty())
      fuzz::expect(bands.insert(rt::upper(rt::clip(b.name))).second, "two bands have one name", b.name);
    // With two breaks a group band must have index 0 or 1, while a detail may also have -1,
    // outside them all. Other kinds of band are not checked.
    const bool group = b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter;
    if (group || b.kind == BandKind::Detail)
      fuzz::expect(b.break_index >= (group ? 0 : -1) && b.break_index < static_cast<int>(l.breaks.size()),
                   "a band sits in a break the report does not have", b.name);
    // A band takes a missing x or width from the page area, but it is held to the sheet, so it may
    // reach past that area.
    const int left = b.at.x.value_or(area.x);
    const int width = b.at.w.value_or(area.w);
    fuzz::expect(left >= 0 && left + width <= sheet_w, "a band lies off the paper",
                 b.name + " " + shown(b.at));
    if (b.at.y)
      fuzz::expect(*b.at.y >= 0 && *b.at.y + b.at.h.value_or(0) <= sheet_h, "a band lies off the paper",
                   b.name + " " + shown(b.at));
    for (const Control& c : b.controls) {
      const std::string what = b.name + " " + c.name + " " + shown(c.at) + " in band " + shown(b.at);
      // A control's x counts from its band's left edge: a band at 500 and a control at 300 with
      // width 200 end at 1000. A negative x passes if the sum stays at 0 or more; a negative y,
      // tested by itself below, does not.
      const int x = left + c.at.x.value_or(0);
      fuzz::expect(x >= 0 && x + c.at.w.value_or(0) <= sheet_w, "a control lies off the paper", what);
      // A band without a y counts as starting at 0, so its controls must at least fit the sheet's
      // height.
      const int y = b.at.y.value_or(0) + c.at.y.value_or(0);
      fuzz::expect(c.at.y.value_or(0) >= 0 && y + c.at.h.value_or(0) <= sheet_h,
                   "a control lies off the paper", what);
      if (c.total.kind != TotalKind::None && c.total.reset == ResetKind::Break)
        fuzz::expect(l.break_index(c.total.reset_break) >= 0, "a total resets at no break", what);
      for (const std::string& d : c.total.tally) {
        const int i = l.band_index(d);
        // The index is tested first, as a negative one cast to size_t would read far outside the
        // bands.
        fuzz::expect(i >= 0 && l.bands[static_cast<std::size_t>(i)].kind == BandKind::Detail,
                     "a total is fed by no detail", what);
      }
    }
  }
  const std::string geometry = geometry_line(l);
  fuzz::expect(geometry.rfind("#REPORT,AT(", 0) == 0, "the geometry line is malformed", geometry);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReportLayout layout;
  const Status st = parse_report(fuzz::text_of(data, size), layout);
  if (!st) {
    fuzz::expect(!st.message.empty(), "a layout is refused without a reason");
    return 0;
  }
  check_layout(layout);
  return 0;
}
