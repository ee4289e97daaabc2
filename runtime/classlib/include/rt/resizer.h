// Keeps a window's controls where they belong when the user resizes the window: positions (and,
// with the default strategy, sizes) keep their proportions to the window's size as opened.
#pragma once

#include <vector>

#include "rt/window_manager.h"

namespace rt {

class WindowResizeClass : public WindowComponent {
 public:
  // App strategies.
  static constexpr BYTE AppResize = 0;  // positions and sizes follow the window
  static constexpr BYTE AppSpread = 1;  // positions follow, sizes stay
  static constexpr BYTE AppLock = 2;    // nothing moves

  // `set_min_size`: the window is laid out no smaller than opened; `set_max_size`: no larger.
  void Init(BYTE app_strategy = AppResize, BYTE set_min_size = 0, BYTE set_max_size = 0);
  // Controls inside a group, option or sheet move with their container instead of the window.
  void SetParentDefaults();
  // Lays the controls out again for the window's present size.
  void Resize();

  void Open() override;  // remembers the window as opened
  int TakeEvent() override;

 private:
  ui::Rect place(int n, double sx, double sy, const std::vector<ui::Rect>& placed) const;

  BYTE strategy_ = AppResize;
  bool min_size_ = false, max_size_ = false, parent_defaults_ = false;
  ui::Rect window0_;
  std::vector<ui::Rect> rects0_;  // by control number - 1
};

}  // namespace rt
