// Keys, the events a window's loop takes, and the user's input as a Display hands it over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt::ui {

using WindowId = std::uint64_t;  // 0: no window

enum class Key : std::uint8_t {
  None,
  AltF11,
  AltF12,
  Enter,
  Esc,
  Up,
  Down,
  PageUp,
  PageDown,
  Home,
  End,
};
std::string_view key_name(Key k);  // "Alt+F12"
std::optional<Key> parse_key(std::string_view name);

enum class EventType : std::uint8_t {
  Accepted,      // a control's value was taken, a button or menu item pressed
  Rejected,      // what was typed does not fit the control; the old value stays
  Selected,      // a control got the focus
  NewSelection,  // another row or item was highlighted
  AlertKey,      // a key the window registered as an alert
  Timer,
  CloseWindow,
  Resized,
  Notify,  // sent by another thread
};
std::string_view event_name(EventType e);

struct Event {
  EventType type = EventType::Accepted;
  int control = 0;  // 0: the window itself
  Key key = Key::None;
  std::string text;  // Rejected: what was typed
  long notify_code = 0, notify_param = 0;
  bool is_field_event() const { return control != 0; }
};
inline Event make_event(EventType type, int control = 0) {
  Event e;
  e.type = type;
  e.control = control;
  return e;
}

// What a user does, addressed to a control by number. The window turns it into events on its own
// thread: an input for a hidden, disabled or read-only control, or of the wrong sort, is refused.
struct UserInput {
  enum class Kind : std::uint8_t {
    Press,      // a button, menu item, check box (toggles), or an entry taken as it is
    Type,       // text typed into an entry, then taken
    Choose,     // a drop-list item or list row (by text) or radio button, then taken
    ChooseRow,  // a list row by its 1-based position (NewSelection, no Accepted)
    Check,      // a check box set on or off, then taken
    Focus,      // the user moved the focus into the control (Selected)
    Key,        // a key press (only alert keys reach the window)
    Close,      // the window's close box
    Resize,     // the user resized the window to width x height
    Notify,     // another thread's notification
  };
  Kind kind = Kind::Press;
  int control = 0;
  std::string text;
  int number = 0;   // ChooseRow: row; Resize: width
  int number2 = 0;  // Resize: height
  bool on = false;  // Check
  Key key = Key::None;
  long notify_code = 0, notify_param = 0;
};
inline UserInput make_input(UserInput::Kind kind, int control = 0, std::string text = {}) {
  UserInput in;
  in.kind = kind;
  in.control = control;
  in.text = std::move(text);
  return in;
}

}  // namespace rt::ui
