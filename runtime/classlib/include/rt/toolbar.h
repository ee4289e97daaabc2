// The window toolbar: the navigation keys of a window (up, down, a page up or down, first, last)
// handed to the browse that the toolbar serves.
#pragma once

#include "rt/window_manager.h"

namespace rt {

enum class ToolbarAction { Top, PageUp, Up, Down, PageDown, Bottom };

// What a toolbar moves: a browse.
class ToolbarTarget {
 public:
  virtual ~ToolbarTarget() = default;
  virtual void TakeToolbar(ToolbarAction action) = 0;
};

class ToolbarClass : public WindowComponent {
 public:
  // The browse the keys move; none: the toolbar takes nothing.
  void SetTarget(ToolbarTarget* target);
  ToolbarTarget* target() const { return target_; }

  void SetAlerts() override;  // asks the window for the navigation keys
  int TakeEvent() override;

 private:
  ToolbarTarget* target_ = nullptr;
};

}  // namespace rt
