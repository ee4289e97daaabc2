/*
 * Turns navigation keys into actions on a toolbar target. SetAlerts asks the window to report the
 * keys, and TakeEvent translates each reported key and passes the action on.
 */
#include "rt/toolbar.h"

#include <optional>

namespace rt {

namespace {

std::optional<ToolbarAction> action_of(ui::Key k) {
  switch (k) {
    case ui::Key::Home:
      return ToolbarAction::Top;
    case ui::Key::PageUp:
      return ToolbarAction::PageUp;
    case ui::Key::Up:
      return ToolbarAction::Up;
    case ui::Key::Down:
      return ToolbarAction::Down;
    case ui::Key::PageDown:
      return ToolbarAction::PageDown;
    case ui::Key::End:
      return ToolbarAction::Bottom;
    default:
      return std::nullopt;
  }
}

// Keep this list in step with action_of: a key missing there is alerted but never reaches the
// target.
constexpr ui::Key kNavigation[] = {ui::Key::Home, ui::Key::PageUp,   ui::Key::Up,
                                   ui::Key::Down, ui::Key::PageDown, ui::Key::End};

}  // namespace

void ToolbarClass::SetTarget(ToolbarTarget* target) {
  target_ = target;
  // This covers a target set after the manager's own SetAlerts pass.
  if (target_) SetAlerts();
}

void ToolbarClass::SetAlerts() {
  ui::Window* w = manager() ? manager()->window() : nullptr;
  if (!w || !target_) return;
  for (ui::Key k : kNavigation) w->alert(k);
}

int ToolbarClass::TakeEvent() {
  if (!manager() || !target_) return Level::GoOn;
  const ui::Event& e = manager()->event();
  if (e.type != ui::EventType::AlertKey) return Level::GoOn;
  auto action = action_of(e.key);
  if (!action) return Level::GoOn;
  target_->TakeToolbar(*action);
  // Notify stops the manager from offering the key to later components or its own handlers.
  return Level::Notify;
}

}  // namespace rt
