// Keys by name, and the headless script in JSON (batch runs read it from a file).
#include <fmt/format.h>

#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "rt/text.h"
#include "rt/ui/headless.h"

namespace rt::ui {

namespace {

struct KeyName {
  Key key;
  std::string_view name;
};
// One table serves both directions, so a key added here can at once be printed by key_name and
// read by parse_key.
constexpr KeyName kKeys[] = {
    {Key::AltF11, "Alt+F11"}, {Key::AltF12, "Alt+F12"}, {Key::Enter, "Enter"},   {Key::Esc, "Esc"},
    {Key::Up, "Up"},          {Key::Down, "Down"},      {Key::PageUp, "PageUp"}, {Key::PageDown, "PageDown"},
    {Key::Home, "Home"},      {Key::End, "End"},
};

struct EventName {
  EventType type;
  std::string_view name;
};
constexpr EventName kEvents[] = {
    {EventType::Accepted, "Accepted"},       {EventType::Rejected, "Rejected"},
    {EventType::Selected, "Selected"},       {EventType::NewSelection, "NewSelection"},
    {EventType::AlertKey, "AlertKey"},       {EventType::Timer, "Timer"},
    {EventType::CloseWindow, "CloseWindow"}, {EventType::Resized, "Resized"},
    {EventType::Notify, "Notify"},
};

using nlohmann::json;

}  // namespace

// The view points at a string literal, so it stays valid for the whole run. A key outside the
// table gives "None", which parse_key does not accept back.
std::string_view key_name(Key k) {
  for (auto& e : kKeys)
    if (e.key == k) return e.name;
  return "None";
}

// Case does not matter: "pageup" gives Key::PageUp. An unknown or empty name gives nullopt.
std::optional<Key> parse_key(std::string_view name) {
  std::string n = clip(trim_left(name));
  for (auto& e : kKeys)
    if (equal_nocase(e.name, n)) return e.key;
  return std::nullopt;
}

std::string_view event_name(EventType e) {
  for (auto& n : kEvents)
    if (n.type == e) return n.name;
  return "?";
}

// {"scenes": [{"window": "...", "steps": [{"press": "?Close"}, ...]}, {"preview": "...", ...}],
//  "messages": [{"contains": "...", "answer": "Ok"}]}
std::optional<Script> Script::from_json(std::string_view text, std::string* error) {
  // Every check returns through this, so the first error ends the read and the partly built script
  // is dropped. The caller may pass a null error.
  auto fail = [&](std::string why) -> std::optional<Script> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // The false turns exceptions off: malformed text comes back as a discarded value, which the next
  // line tests.
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail("the script is not a JSON object");
  Script script;
  // A whole number an int holds; a larger one is refused, never cut down to another.
  auto whole = [](const json& v) -> std::optional<int> {
    // A number written with a fraction is refused even when whole, such as 3.0.
    if (!v.is_number_integer()) return std::nullopt;
    // The parser stores non-negative integers as unsigned, so they are compared in 64 bits before
    // narrowing: 2147483648 is refused, not wrapped to a negative. Negative numbers take the
    // signed path below.
    if (v.is_number_unsigned())
      return v.get<std::uint64_t>() <= INT_MAX ? std::optional<int>(static_cast<int>(v.get<std::uint64_t>()))
                                               : std::nullopt;
    const std::int64_t n = v.get<std::int64_t>();
    return n >= INT_MIN && n <= INT_MAX ? std::optional<int>(static_cast<int>(n)) : std::nullopt;
  };
  // A value of the wrong type counts as absent, so {"press": 5} matches no branch below and ends
  // as an unknown step.
  auto str = [](const json& o, const char* k) -> std::optional<std::string> {
    auto it = o.find(k);
    if (it == o.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  // Both top-level lists are optional; {} yields a script with nothing added.
  if (auto sc = doc.find("scenes"); sc != doc.end()) {
    if (!sc->is_array()) return fail("\"scenes\" must be a list");
    for (std::size_t i = 0; i < sc->size(); ++i) {
      const json& s = (*sc)[i];
      std::string where = fmt::format("scene {}", i + 1);
      if (!s.is_object()) return fail(where + " must be an object");
      auto w = str(s, "window");
      auto p = str(s, "preview");
      // True when both names are present as well as when neither is, so exactly one must be given.
      if (!w == !p) return fail(where + " must name one \"window\" or one \"preview\"");
      Scene& scene = w ? script.window(*w) : script.preview(*p);
      auto steps = s.find("steps");
      // The scene has been named to the script by now, so one without steps still counts.
      if (steps == s.end()) continue;
      if (!steps->is_array()) return fail(where + ": \"steps\" must be a list");
      for (std::size_t k = 0; k < steps->size(); ++k) {
        const json& st = (*steps)[k];
        std::string at = fmt::format("{} step {}", where, k + 1);
        if (!st.is_object()) return fail(at + " must be an object");
        // Read ahead of the chain because "type" and "choose" both need it; other steps ignore it.
        auto txt = str(st, "text");
        // The first key that matches decides the step, in the order of this chain: one holding
        // both "press" and "key" only presses.
        if (auto c = str(st, "press"))
          scene.press(*c);
        else if (auto c2 = str(st, "type")) {
          if (!txt) return fail(at + ": \"type\" needs a \"text\"");
          scene.type(*c2, *txt);
        } else if (auto c3 = str(st, "choose")) {
          if (!txt) return fail(at + ": \"choose\" needs a \"text\"");
          scene.choose(*c3, *txt);
        } else if (auto c4 = str(st, "row")) {
          auto n = st.find("number");
          auto row = n == st.end() ? std::nullopt : whole(*n);
          if (!row) return fail(at + ": \"row\" needs a \"number\"");
          scene.choose_row(*c4, *row);
        } else if (auto c5 = str(st, "check")) {
          auto on = st.find("on");
          // Leaving "on" out means checked. When present, only a boolean true checks, so "on": 1
          // passes false.
          scene.check(*c5, on == st.end() || (on->is_boolean() && on->get<bool>()));
        } else if (auto f = str(st, "focus")) {
          scene.focus(*f);
        } else if (auto k2 = str(st, "key")) {
          auto key = parse_key(*k2);
          if (!key) return fail(at + ": unknown key \"" + *k2 + "\"");
          scene.key(*key);
        } else if (st.contains("close")) {
          // Only the key's presence matters here, as for "print" and "close_preview"; even a false
          // value triggers the step. The match is on the full name, so "close_preview" does not
          // end up in this branch.
          scene.close();
        } else if (auto r = st.find("resize"); r != st.end()) {
          // The type and size tests must come before the indexing, which needs an array of two.
          if (!r->is_array() || r->size() != 2 || !whole((*r)[0]) || !whole((*r)[1]))
            return fail(at + ": \"resize\" needs [width, height]");
          scene.resize(*whole((*r)[0]), *whole((*r)[1]));
        } else if (auto a = str(st, "answer")) {
          unsigned b = parse_button(*a);
          // Zero stands for a name that parse_button does not know.
          if (!b) return fail(at + ": unknown button \"" + *a + "\"");
          // A missing "expect" is passed on as an empty string.
          scene.answer(b, str(st, "expect").value_or(""));
        } else if (auto t = st.find("ticks"); t != st.end()) {
          auto n = whole(*t);
          // Zero ticks are accepted; a negative count is not.
          if (!n || *n < 0) return fail(at + ": \"ticks\" needs a count");
          scene.ticks(*n);
        } else if (auto cmd = str(st, "command")) {
          scene.command(*cmd);
        } else if (st.contains("print")) {
          scene.print();
        } else if (st.contains("close_preview")) {
          scene.close_preview();
        } else {
          return fail(at + ": unknown step");
        }
      }
    }
  }
  // Read after the scenes, so a script with mistakes in both lists reports the one in the scenes.
  if (auto ms = doc.find("messages"); ms != doc.end()) {
    if (!ms->is_array()) return fail("\"messages\" must be a list");
    for (auto& m : *ms) {
      auto contains = m.is_object() ? str(m, "contains") : std::nullopt;
      auto answer = m.is_object() ? str(m, "answer") : std::nullopt;
      unsigned b = answer ? parse_button(*answer) : 0;
      // A rule that is not an object leaves both values empty and fails here with the same
      // message.
      if (!contains || !b) return fail("a message rule needs \"contains\" and a known \"answer\"");
      script.on_message(*contains, b);
    }
  }
  return script;
}

}  // namespace rt::ui
