// The layout loader on any text as a layout file. What must hold: the file is refused with its
// reasons, or every window it holds has every control within the window, numbered 1..n in order
// inside an earlier container, found again by its number and its name.
#include <set>

#include "fuzz_check.h"
#include "rt/text.h"
#include "rt/ui/layout.h"

namespace {

using namespace rt::ui;

std::string where(const WindowDef& w, const ControlDef& c) {
  return w.structure + " control " + std::to_string(c.number) + " " + c.name + " at " +
         std::to_string(c.rect.x) + "," + std::to_string(c.rect.y) + "," + std::to_string(c.rect.w) + "," +
         std::to_string(c.rect.h) + " in " + std::to_string(w.rect.w) + "x" + std::to_string(w.rect.h);
}

void check_window(const WindowDef& w) {
  fuzz::expect(w.rect.w >= 0 && w.rect.h >= 0, "a window has a negative size", w.structure);
  int expected = 0;
  std::set<std::string> names;
  for (const ControlDef& c : w.controls) {
    if (c.kind == ControlKind::MenuBar) {
      fuzz::expect(c.number == 0, "a menu bar takes a number", w.structure);
      continue;
    }
    fuzz::expect(c.number == ++expected, "controls are not numbered in order", where(w, c));
    fuzz::expect(c.parent >= 0 && c.parent < c.number, "a control stands in a later container", where(w, c));
    if (c.parent > 0) {
      const ControlDef* p = w.control(c.parent);
      fuzz::expect(p && is_container(p->kind), "a control stands in what is no container", where(w, c));
    }
    fuzz::expect(w.control(c.number) == &c, "a control is not found by its number", where(w, c));
    if (!c.name.empty()) {
      fuzz::expect(names.insert(rt::upper(c.name)).second, "two controls have one name", where(w, c));
      fuzz::expect(w.number(c.name) == c.number, "a control is not found by its name", where(w, c));
    }
    // Menus and their items open from the menu bar; they take no place in the window.
    if (c.kind == ControlKind::Menu || c.kind == ControlKind::Item) continue;
    const Rect& r = c.rect;
    fuzz::expect(r.w >= 0 && r.h >= 0, "a control has a negative size", where(w, c));
    // A window side of 0 is left to the frame.
    fuzz::expect(r.x >= 0 && r.y >= 0 && (w.rect.w == 0 || r.x + r.w <= w.rect.w) &&
                     (w.rect.h == 0 || r.y + r.h <= w.rect.h),
                 "a control lies outside its window", where(w, c));
  }
  fuzz::expect(w.count() == expected, "the window's count is not its last number", w.structure);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ParsedLayout parsed = parse_layout(fuzz::text_of(data, size), "fuzz.json");
  if (!parsed.layout) {
    fuzz::expect(!parsed.errors.empty(), "a layout is refused without a reason");
    for (const std::string& e : parsed.errors)
      fuzz::expect(rt::sanitize_utf8(e) == e, "a reason is not UTF-8 text", e);
    return 0;
  }
  if (!parsed.errors.empty()) fuzz::broken("a layout is taken with errors", parsed.errors.front());
  fuzz::expect(!parsed.layout->module.empty(), "a layout without a module is taken");
  for (const auto& [name, w] : parsed.layout->windows) {
    fuzz::expect(parsed.layout->window(name) == &w, "a window is not found by its name", name);
    check_window(w);
  }
  return 0;
}
