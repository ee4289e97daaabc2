/*
 * Repositions a window's controls when the window changes size. Open records the rectangles of the
 * window and its controls, and a Resized event makes Resize derive new ones from that record
 * rather than from the current positions, so rounding does not build up over repeated resizes.
 * Controls are placed in number order because a child may need its container's new rectangle.
 */
#include "rt/resizer.h"

#include <algorithm>
#include <cmath>

namespace rt {

void WindowResizeClass::Init(BYTE app_strategy, BYTE set_min_size, BYTE set_max_size) {
  // A value above AppLock is taken as AppResize.
  strategy_ = app_strategy <= AppLock ? app_strategy : AppResize;
  min_size_ = set_min_size != 0;
  max_size_ = set_max_size != 0;
  parent_defaults_ = false;
}

void WindowResizeClass::SetParentDefaults() {
  parent_defaults_ = true;
}

void WindowResizeClass::Open() {
  ui::Window* w = manager() ? manager()->window() : nullptr;
  if (!w) return;
  window0_ = w->rect();
  rects0_.clear();
  for (int n = 1; n <= w->count(); ++n) rects0_.push_back(w->rect(n));
}

int WindowResizeClass::TakeEvent() {
  if (manager() && manager()->event().type == ui::EventType::Resized) Resize();
  return Level::GoOn;
}

ui::Rect WindowResizeClass::place(int n, double sx, double sy, const std::vector<ui::Rect>& placed) const {
  const ui::Rect& r0 = rects0_[static_cast<std::size_t>(n - 1)];
  auto scale = [](int v, double s) { return static_cast<int>(std::lround(v * s)); };
  const ui::ControlDef* c = manager()->window()->control(n);
  int parent = c ? c->parent : 0;
  const ui::ControlDef* p = parent ? manager()->window()->control(parent) : nullptr;
  ui::Rect r = r0;
  if (parent_defaults_ && p && p->kind != ui::ControlKind::MenuBar) {
    // keep the offset inside the container, scaled as the container is
    const ui::Rect& p0 = rects0_[static_cast<std::size_t>(parent - 1)];
    const ui::Rect& pn = placed[static_cast<std::size_t>(parent - 1)];
    // A container 200 wide at x 10 that is now 300 wide at x 15 gives 1.5, so a child at x 30 goes
    // to 15 + 20 * 1.5 = 45. A container of zero width keeps factor 1 instead of dividing by zero.
    double px = p0.w > 0 ? static_cast<double>(pn.w) / p0.w : 1.0;
    double py = p0.h > 0 ? static_cast<double>(pn.h) / p0.h : 1.0;
    r.x = pn.x + scale(r0.x - p0.x, px);
    r.y = pn.y + scale(r0.y - p0.y, py);
    if (strategy_ == AppResize) {
      r.w = scale(r0.w, px);
      r.h = scale(r0.h, py);
    }
    return r;
  }
  r.x = scale(r0.x, sx);
  r.y = scale(r0.y, sy);
  // Under the other strategies a control moves but keeps its recorded size.
  if (strategy_ == AppResize) {
    r.w = scale(r0.w, sx);
    r.h = scale(r0.h, sy);
  }
  return r;
}

void WindowResizeClass::Resize() {
  ui::Window* w = manager() ? manager()->window() : nullptr;
  if (!w || strategy_ == AppLock || window0_.w <= 0 || window0_.h <= 0) return;
  // place() indexes the record by control number, so a count that changed since Open makes the
  // resize do nothing.
  if (static_cast<int>(rects0_.size()) != w->count()) return;
  ui::Rect now = w->rect();
  int width = now.w, height = now.h;
  // Only the scaling is limited, not the window itself: opened at 400 and now 300 wide, min_size_
  // keeps sx at 1.0.
  if (min_size_) width = std::max(width, window0_.w), height = std::max(height, window0_.h);
  if (max_size_) width = std::min(width, window0_.w), height = std::min(height, window0_.h);
  double sx = static_cast<double>(width) / window0_.w;
  double sy = static_cast<double>(height) / window0_.h;
  // containers come before their children, so a child finds its container already placed
  std::vector<ui::Rect> placed(rects0_.size());
  for (int n = 1; n <= w->count(); ++n) {
    placed[static_cast<std::size_t>(n - 1)] = place(n, sx, sy, placed);
    w->set_rect(n, placed[static_cast<std::size_t>(n - 1)]);
  }
}

}  // namespace rt
