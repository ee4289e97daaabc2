// The headless script format (the JSON a batch run reads) on any text. What must hold: a script
// is refused with a reason, or it holds exactly the scenes, steps and message rules the text
// gives, each step with the very names, texts and numbers written in it.
#include <nlohmann/json.hpp>

#include "fuzz_check.h"
#include "rt/ui/headless.h"

namespace {

using nlohmann::json;
using rt::ui::Step;
using K = Step::Kind;

// A key that is missing or holds no string gives an empty text, the same as a written "". Where
// that difference matters, has_text is asked first.
std::string text(const json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}
bool has_text(const json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string();
}
// The integer written, as it was written.
std::int64_t integer(const json& v) {
  // The parser keeps integers without a minus as unsigned, and those can pass the signed range.
  // They are capped, so 18446744073709551615 is expected as 9223372036854775807.
  return v.is_number_unsigned()
             ? static_cast<std::int64_t>(std::min<std::uint64_t>(v.get<std::uint64_t>(), INT64_MAX))
             : v.get<std::int64_t>();
}

// The step a JSON object gives, in the order the format reads its keys.
void expect_step(const json& j, const Step& s, const std::string& at) {
  // The string under the step's own key names its control; kind and control must both match.
  auto is = [&](K k, const char* key) { return s.kind == k && s.control == text(j, key); };
  bool same = false;
  // The first key that matches decides, so the order of the tests counts: an object with both
  // "press" and "type" is a press. A "press" that holds no string is passed over, and the later
  // keys are tried.
  if (has_text(j, "press")) {
    same = is(K::Press, "press");
  } else if (has_text(j, "type")) {
    same = is(K::Type, "type") && s.text == text(j, "text");
  } else if (has_text(j, "choose")) {
    same = is(K::Choose, "choose") && s.text == text(j, "text");
  } else if (has_text(j, "row")) {
    same = is(K::ChooseRow, "row") && s.number == integer(j["number"]);
  } else if (has_text(j, "check")) {
    // Without "on" the box is to be checked; an "on" that is no boolean counts as false.
    const bool on = !j.contains("on") || (j["on"].is_boolean() && j["on"].get<bool>());
    same = is(K::Check, "check") && s.on == on;
  } else if (has_text(j, "focus")) {
    same = is(K::Focus, "focus");
  } else if (has_text(j, "key")) {
    same = s.kind == K::Key && rt::ui::parse_key(text(j, "key")) == s.key;
  } else if (j.contains("close")) {
    // Being present is enough here, whatever the value: {"close": false} is still a close.
    same = s.kind == K::Close;
  } else if (j.contains("resize")) {
    same = s.kind == K::Resize && s.number == integer(j["resize"][0]) && s.number2 == integer(j["resize"][1]);
  } else if (has_text(j, "answer")) {
    same = s.kind == K::Answer && s.button == rt::ui::parse_button(text(j, "answer")) &&
           s.expect == text(j, "expect");
  } else if (j.contains("ticks")) {
    // The sign is tested as well, so a script with negative ticks must have been refused.
    same = s.kind == K::Ticks && s.number == integer(j["ticks"]) && s.number >= 0;
  } else if (has_text(j, "command")) {
    same = s.kind == K::Command && s.text == text(j, "command");
  } else {
    // An object with none of the known keys leaves this false, so a step taken from it is
    // reported.
    same = (j.contains("print") && s.kind == K::Print) ||
           (j.contains("close_preview") && s.kind == K::ClosePreview);
  }
  fuzz::expect(same, "a step is not the one written",
               at + ": " + j.dump(-1, ' ', true) + " -> " + rt::ui::describe(s));
}

void check_script(const json& doc, const rt::ui::Script& script) {
  // A missing list counts as an empty one. value() throws on anything but an object, which is why
  // the caller checks the document's type first.
  const json scenes = doc.value("scenes", json::array());
  fuzz::expect(script.scenes().size() == scenes.size(), "the script has other scenes than written");
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    const json& j = scenes[i];
    const rt::ui::Scene& s = script.scenes()[i];
    // A scene with both keys is a preview, and its name comes from "preview".
    const bool preview = has_text(j, "preview");
    fuzz::expect(s.preview() == preview && s.name() == text(j, preview ? "preview" : "window"),
                 "a scene is not the one written", j.dump(-1, ' ', true));
    const json steps = j.value("steps", json::array());
    // The counts must agree before the loop, which uses one index for both lists.
    fuzz::expect(s.steps().size() == steps.size(), "a scene has other steps than written",
                 j.dump(-1, ' ', true));
    for (std::size_t k = 0; k < steps.size(); ++k)
      expect_step(steps[k], s.steps()[k],
                  "scene " + std::to_string(i + 1) + " step " + std::to_string(k + 1));
  }
  const json rules = doc.value("messages", json::array());
  fuzz::expect(script.rules().size() == rules.size(), "the script has other message rules than written");
  for (std::size_t i = 0; i < rules.size(); ++i)
    fuzz::expect(script.rules()[i].contains == text(rules[i], "contains") &&
                     script.rules()[i].button == rt::ui::parse_button(text(rules[i], "answer")),
                 "a message rule is not the one written", rules[i].dump(-1, ' ', true));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in = fuzz::text_of(data, size);
  std::string error;
  const auto script = rt::ui::Script::from_json(in, &error);
  if (!script) {
    fuzz::expect(!error.empty(), "a script is refused without a reason");
    return 0;
  }
  // The text is parsed a second time, apart from the loader, to have something to compare its
  // script with. With exceptions off, bad JSON gives a discarded value, which is no object and so
  // fails the next check.
  const json doc = json::parse(in.begin(), in.end(), nullptr, false);
  fuzz::expect(doc.is_object(), "a script that is no JSON object is taken");
  check_script(doc, *script);
  return 0;
}
