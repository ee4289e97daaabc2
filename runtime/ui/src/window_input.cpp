// The user's input turned into events, on the window's own thread. Nothing a Display sends can
// reach a hidden or disabled control, write a read-only entry or overrun a variable.
#include <fmt/format.h>

#include <algorithm>

#include "rt/text.h"
#include "rt/ui/display.h"
#include "rt/ui/window.h"

namespace rt::ui {

namespace {

// Drops every "&", so "&Save" becomes "Save" and can be compared with what a user sees.
std::string without_access_marks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '&') out.push_back(c);
  return out;
}

// The position (0-based) of the text among `texts`: exact first, then ignoring case and
// trailing blanks.
std::optional<std::size_t> find_text(const std::vector<std::string>& texts, std::string_view wanted) {
  // The exact pass covers the whole list before the loose one starts: for "abc" in {"ABC", "abc"}
  // the answer is 1, not 0.
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (texts[i] == wanted) return i;
  std::string w = clip(wanted);
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (equal_nocase(clip(texts[i]), w)) return i;
  return std::nullopt;
}

Event make(EventType t, int control = 0) {
  return make_event(t, control);
}

}  // namespace

// The display learns the reason, and the empty result makes next_event go on to the next input, so
// the program sees no event for it.
std::optional<Event> Window::refuse(const UserInput& in, std::string reason) {
  display_ptr()->input_refused(id_, in, reason);
  return std::nullopt;
}

// Takes pending typed text into the variable. When that fails the control already shows its old
// value again, so the event carries the rejected text; it can no longer be read from the screen.
std::optional<Event> Window::accept(int n) {
  std::string rejected;
  if (!take_screen(n, &rejected)) {
    Event e = make(EventType::Rejected, n);
    e.text = std::move(rejected);
    return e;
  }
  return make(EventType::Accepted, n);
}

// A radio's parent is its option; 0 for a control that is no radio.
int Window::option_of(int n) const {
  const ControlDef* c = control(n);
  return c && c->kind == ControlKind::Radio ? c->parent : 0;
}

// With a variable, the radio's value is written and show_value sets the check marks by comparing,
// so they reflect what the variable really holds. Without one, the marks themselves are the state
// and are set by number, leaving one radio checked.
void Window::set_option(int option, int radio) {
  const ControlDef* r = control(radio);
  Variable* v = variable(option);
  if (v) {
    v->set_text(r->value ? *r->value : without_access_marks(r->text));
    show_value(option);
    return;
  }
  for (auto& c : def_->controls)
    if (c.parent == option && c.kind == ControlKind::Radio) {
      State& s = states_[static_cast<std::size_t>(c.number - 1)];
      bool on = c.number == radio;
      if (s.checked != on) {
        s.checked = on;
        changed();
      }
    }
}

// n has to name an existing control, because c and s are used without a test; apply makes sure of
// it. The input is rebuilt from n and text so that a refusal can be reported.
std::optional<Event> Window::choose(int n, const std::string& text) {
  const ControlDef* c = control(n);
  State* s = state(n);
  UserInput in = make_input(UserInput::Kind::Choose, n, text);
  switch (c->kind) {
    case ControlKind::DropList: {
      auto i = find_text(s->items, text);
      if (!i) return refuse(in, fmt::format("the drop list has no item \"{}\"", text));
      // With a variable, show_value derives the selected position from the stored value; without
      // one, the position is set directly.
      if (Variable* v = variable(n)) {
        v->set_text(s->items[*i]);
        show_value(n);
      } else {
        set_selected(n, static_cast<int>(*i) + 1);
      }
      return make(EventType::Accepted, n);
    }
    case ControlKind::List: {
      std::vector<std::string> firsts;
      // An empty row still adds an entry, so positions in firsts stay equal to row positions.
      for (auto& row : s->rows) firsts.push_back(row.empty() ? std::string() : row.front());
      auto i = find_text(firsts, text);
      // First cells win over other columns: with rows {"10", "Ann"} and {"Ann", "20"}, choosing
      // "Ann" selects row 2. Other cells are searched just when no first cell matches.
      if (!i)
        for (std::size_t r = 0; r < s->rows.size() && !i; ++r)
          if (find_text(s->rows[r], text)) i = r;
      if (!i) return refuse(in, fmt::format("the list shows no row \"{}\"", text));
      set_selected(n, static_cast<int>(*i) + 1);
      return make(EventType::NewSelection, n);
    }
    case ControlKind::Option: {
      for (auto& r : def_->controls) {
        if (r.parent != n || r.kind != ControlKind::Radio) continue;
        // A radio can be chosen by its name or by its label, in any case. The first match decides,
        // even if it then has to be refused.
        if (equal_nocase(r.name, text) || equal_nocase(clip(without_access_marks(r.text)), clip(text))) {
          // apply has tested the option, not its radios, and one of them can be hidden or disabled
          // alone.
          if (!visible(r.number) || disabled(r.number))
            return refuse(in, "the radio button cannot be chosen now");
          set_option(n, r.number);
          return make(EventType::Accepted, n);
        }
      }
      return refuse(in, fmt::format("the option has no radio button \"{}\"", text));
    }
    // The event names the option and not the radio, the same as when the option itself was
    // addressed.
    case ControlKind::Radio:
      set_option(option_of(n), n);
      return make(EventType::Accepted, option_of(n));
    default:
      return refuse(in, fmt::format("a {} has nothing to choose", kind_name(c->kind)));
  }
}

// Close, Notify, Resize and Key concern the whole window and are settled first. The other kinds
// address a control and have to pass the checks on existence, visibility and disabling. An empty
// result means there is no event to return.
std::optional<Event> Window::apply(const UserInput& in) {
  using K = UserInput::Kind;
  switch (in.kind) {
    case K::Close:
      return make(EventType::CloseWindow);
    case K::Notify: {
      Event e = make(EventType::Notify);
      e.notify_code = in.notify_code;
      e.notify_param = in.notify_param;
      return e;
    }
    case K::Resize:
      if (in.number <= 0 || in.number2 <= 0) return refuse(in, "a window size must be positive");
      rect_.w = in.number;
      rect_.h = in.number2;
      changed();
      return make(EventType::Resized);
    case K::Key: {
      // Asked-for keys come first, so an alerted Enter gives AlertKey for the focused control and
      // does not press the default button.
      if (alerted(in.key)) {
        Event e = make(EventType::AlertKey, focus_);
        e.key = in.key;
        return e;
      }
      // The first default control that is visible and enabled takes the Enter; if there is none,
      // the key does nothing.
      if (in.key == Key::Enter)
        for (auto& c : def_->controls)
          if (c.is_default && visible(c.number) && !disabled(c.number))
            return make(EventType::Accepted, c.number);
      return std::nullopt;  // keys the window did not ask for do nothing
    }
    default:
      break;
  }

  const int n = in.control;
  const ControlDef* c = control(n);
  // After these three checks c and s are not null and may be used freely below; v is null for a
  // control without a variable.
  if (!c) return refuse(in, fmt::format("the window has no control {}", n));
  if (!visible(n)) return refuse(in, fmt::format("control {} ({}) is hidden", n, c->name));
  if (disabled(n)) return refuse(in, fmt::format("control {} ({}) is disabled", n, c->name));
  State* s = state(n);
  Variable* v = variable(n);

  switch (in.kind) {
    case K::Press:
      switch (c->kind) {
        case ControlKind::Button:
        case ControlKind::Item:
        case ControlKind::List:
          return make(EventType::Accepted, n);
        case ControlKind::Check:
          if (s->readonly) return refuse(in, "the check box is read-only");
          if (v) {
            // Writes the opposite value and reads it back through show_value, so the mark follows
            // the variable instead of being flipped separately.
            v->set_text(s->checked ? c->false_value : c->true_value);
            show_value(n);
          } else {
            s->checked = !s->checked;
            changed();
          }
          return make(EventType::Accepted, n);
        case ControlKind::Entry:
        case ControlKind::Text:
        case ControlKind::DropList:
          // Pending typed text is taken first. With none pending, accept still reports Accepted.
          return accept(n);
        case ControlKind::Radio:
          // The radio branch of choose does not use the text, so an empty one will do.
          return choose(n, {});
        default:
          return refuse(in, fmt::format("a {} cannot be pressed", kind_name(c->kind)));
      }
    case K::Type: {
      if (c->kind != ControlKind::Entry && c->kind != ControlKind::Text)
        return refuse(in, fmt::format("a {} takes no typing", kind_name(c->kind)));
      if (s->readonly) return refuse(in, fmt::format("control {} ({}) is read-only", n, c->name));
      std::size_t limit = fit(n);
      // Text that is too long is cut, not refused: with a limit of 8, twelve typed characters
      // leave the first eight.
      s->screen = limit ? cut(in.text, limit) : in.text;
      // Has to be set before accept, since take_screen skips a control that is not dirty and the
      // variable would keep its old value.
      s->dirty = true;
      changed();
      return accept(n);
    }
    case K::Choose:
      if (s->readonly) return refuse(in, fmt::format("control {} ({}) is read-only", n, c->name));
      return choose(n, in.text);
    case K::ChooseRow:
      if (c->kind == ControlKind::List) {
        // Rows count from 1. The test comes first because set_selected would clamp a wrong row to
        // a neighbouring one instead of refusing it.
        if (in.number < 1 || in.number > static_cast<int>(s->rows.size()))
          return refuse(in, fmt::format("the list has no row {}", in.number));
        set_selected(n, in.number);
        return make(EventType::NewSelection, n);
      }
      if (c->kind == ControlKind::DropList) {
        if (in.number < 1 || in.number > static_cast<int>(s->items.size()))
          return refuse(in, fmt::format("the drop list has no item {}", in.number));
        // Goes through choose so that a bound variable is written just as when the item is chosen
        // by its text.
        return choose(n, s->items[static_cast<std::size_t>(in.number - 1)]);
      }
      return refuse(in, fmt::format("a {} has no rows", kind_name(c->kind)));
    case K::Focus:
      if (c->kind == ControlKind::Menu || c->kind == ControlKind::Item || c->kind == ControlKind::Prompt)
        return refuse(in, fmt::format("a {} takes no focus", kind_name(c->kind)));
      select(n);
      // Returned even when the control already had the focus; select then changes nothing.
      return make(EventType::Selected, n);
    case K::Check:
      if (c->kind != ControlKind::Check)
        return refuse(in, fmt::format("a {} is no check box", kind_name(c->kind)));
      if (s->readonly) return refuse(in, "the check box is read-only");
      // Sets the state the input asks for, unlike Press, which toggles. Sending the same state
      // twice leaves it as it is but still gives Accepted.
      if (v) {
        v->set_text(in.on ? c->true_value : c->false_value);
        show_value(n);
      } else if (s->checked != in.on) {
        s->checked = in.on;
        changed();
      }
      return make(EventType::Accepted, n);
    default:
      return std::nullopt;
  }
}

}  // namespace rt::ui
