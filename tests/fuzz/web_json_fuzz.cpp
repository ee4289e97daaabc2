// The web server's JSON bodies: "input", "answer", "preview" or "webhost" on the first line, the
// body after it. The browser's input goes to a real window, which applies it. What must hold:
// every body is answered with one of the statuses the browser knows and a reason that can be
// sent; a number that the body gives is never taken as another number; a web host request is
// taken only as its 29 printable characters with dates in range.
#include <nlohmann/json.hpp>

#include "fuzz_check.h"
#include "kep55/web_request.h"
#include "rt/global.h"
#include "rt/ui/layout.h"
#include "rt/ui/window.h"
#include "web_display.h"

namespace {

using host::web::Outcome;
using host::web::WebDisplay;
using nlohmann::json;

// Splits each input into an endpoint line and a JSON body and passes the body to the check for
// that endpoint; a first line that is not answer, preview or webhost leads to the input check. One
// Bench serves the whole process and holds the display, the parsed layout and the variables bound
// to the layout's fields. Each input check makes a window on that shared state and closes it
// again, while the answer check depends on the message box that Bench shows when it is built. The
// web host check needs no display and calls the request parser directly.
constexpr std::string_view kLayout = R"({
  "module": "FUZZWEB",
  "structures": {
    "WINDOW": {
      "title": "Entrada del navegador",
      "controls": [
        {"kind": "prompt", "text": "Nombre :"},
        {"kind": "entry", "use": "FZ:NOMBRE", "picture": "s10"},
        {"kind": "button", "name": "?CallLookup", "text": "..."},
        {"kind": "entry", "use": "FZ:IMPORTE", "picture": "n-10.2"},
        {"kind": "entry", "use": "FZ:FECHA", "picture": "d6."},
        {"kind": "droplist", "use": "FZ:TIPO", "items": "Detallado|Resumido|Sumario"},
        {"kind": "check", "use": "FZ:SALTO", "text": "Salto", "values": ["1", "0"]},
        {"kind": "option", "use": "FZ:DET", "text": "Tipo", "controls": [
          {"kind": "radio", "text": "&Detallado"},
          {"kind": "radio", "text": "Ambos", "value": "A"}
        ]},
        {"kind": "list", "name": "?List", "rows": 3, "columns": [{"heading": "Código", "picture": "s4"}]},
        {"kind": "text", "use": "FZ:NOTA"},
        {"kind": "button", "name": "?Ok", "text": "Aceptar", "default": true}
      ]
    }
  }
})";

// The names bound in the constructor must match the "use" names in kLayout; both have the same
// seven.
struct Bench {
  std::shared_ptr<WebDisplay> display = std::make_shared<WebDisplay>();
  std::shared_ptr<const rt::ui::LayoutModule> layout;
  rt::Bindings vars;
  rt::CString<8> nombre;
  rt::REAL importe = 0;
  rt::LONG fecha = 0;
  rt::CString<21> tipo;
  rt::BYTE salto = 0;
  rt::CString<2> det;
  rt::CString<200> nota;

  Bench() {
    auto parsed = rt::ui::parse_layout(kLayout, "fuzz");
    // Tested before the layout is kept, since check_input dereferences it without a test of its
    // own.
    if (!parsed.layout) fuzz::broken("the window's layout does not parse", parsed.errors.front());
    layout = parsed.layout;
    vars.bind_value("FZ:NOMBRE", nombre);
    vars.bind_value("FZ:IMPORTE", importe);
    vars.bind_value("FZ:FECHA", fecha);
    vars.bind_value("FZ:TIPO", tipo);
    vars.bind_value("FZ:SALTO", salto);
    vars.bind_value("FZ:DET", det);
    vars.bind_value("FZ:NOTA", nota);
    // Installed before the box is shown and before check_input makes its first window, so that
    // both belong to the display the bodies are posted to.
    rt::ui::install_display(display);
    rt::ui::MessageRequest box;
    // check_answer relies on this number: an answer may be accepted only if its body gives id 5.
    box.id = 5;
    box.box.caption = "Atencion";
    display->message_shown(box);
  }
};

Bench& bench() {
  // Built on first use and kept until the process ends, so the layout is parsed once and not for
  // each input.
  static Bench b;
  return b;
}

// Checks an outcome against the statuses its endpoint may give. Anything but 200 must also carry a
// reason that is not empty and can be written as JSON.
void expect_sendable(const Outcome& out, std::initializer_list<int> statuses, const std::string& body) {
  bool known = false;
  for (int s : statuses) known = known || out.status == s;
  fuzz::expect(known, "a body is answered with an unexpected status",
               std::to_string(out.status) + " " + body);
  if (out.status == 200) return;
  fuzz::expect(!out.error.empty(), "a body is refused without a reason", body);
  // dump throws on a string that is not valid UTF-8, so writing the reason out is itself the test.
  // A reason that repeats a broken byte from the body would end in the catch.
  try {
    (void)json{{"error", out.error}}.dump();
  } catch (const json::exception& e) {
    fuzz::broken("a refusal cannot be sent", out.error);
  }
}

// An integer field that does not fit an int.
bool outside_int(const json& body, const char* key) {
  // find gives end() for a body that is no object as well, so a missing field and a missing object
  // both count as fitting.
  auto it = body.find(key);
  if (it == body.end()) return false;
  // Unsigned comes first because is_number_integer is true for unsigned numbers too:
  // 18446744073709551615 read as a signed 64-bit number would be -1 and seem to fit. 2147483647 is
  // the last value that fits.
  if (it->is_number_unsigned()) return it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX);
  if (it->is_number_integer()) {
    const auto v = it->get<std::int64_t>();
    return v < INT32_MIN || v > INT32_MAX;
  }
  // Fractions, strings and other kinds are not judged here.
  return false;
}

void check_input(json body, const std::string& text) {
  Bench& b = bench();
  auto made = rt::ui::Window::create(*b.layout->window("WINDOW"), b.vars, {"FUZZ:WEB"});
  if (!made) fuzz::broken("the window cannot be made", made.error);
  rt::ui::Window& w = *made.window;
  w.open();
  // The body speaks of the window open now.
  if (body.is_object() && body.contains("window") && body["window"] == 1) body["window"] = w.id();
  const Outcome out = b.display->input(body);
  expect_sendable(out, {200, 400, 404, 409}, text);
  if (out.status == 200) {
    for (const char* key : {"control", "number", "number2"})
      fuzz::expect(!outside_int(body, key), "a number past an int is taken as another", text);
    // The window takes what was posted; the notice after it ends the wait.
    rt::ui::notify(w.id(), 77, 0);
    // Stops at the notice, or when the posted input has closed the window. The bound keeps the
    // loop finite if other events come first.
    for (int n = 0; n < 4; ++n) {
      const rt::ui::Event e = w.next_event();
      if (e.type == rt::ui::EventType::Notify || !w.is_open()) break;
    }
  }
  // Closed after refusals too, so this input leaves no open window to the next one.
  w.close();
}

void check_answer(const json& body, const std::string& text) {
  const Outcome out = bench().display->answer(body);
  expect_sendable(out, {200, 400, 404}, text);
  // value gives null when the id is missing, and null is not 5, so an accepted answer without an
  // id fails as well.
  if (out.status == 200) fuzz::expect(body.value("id", json()) == 5, "an answer went to another box", text);
}

void check_preview(const json& body, const std::string& text) {
  const Outcome out = bench().display->preview_action(1, body);
  // 200 is not allowed here: Bench sets up no preview for an action to work on.
  expect_sendable(out, {400, 404}, text);
}

void check_web_request(const json& body, const std::string& text) {
  if (!body.is_object() || !body.contains("request") || !body["request"].is_string()) return;
  const std::string request = body["request"].get<std::string>();
  kep55::WebRequest r;
  std::string reason;
  if (!kep55::ParseWebRequest(request, r, reason)) {
    fuzz::expect(!reason.empty(), "a web request is refused without a reason", text);
    return;
  }
  fuzz::expect(r.in.size() == kep55::kWebRequestChars, "a web request is not 29 characters", r.in);
  // A byte of 0x80 or more fails either way: it is negative where char is signed and above 0x7e
  // where it is not.
  for (char c : r.in) fuzz::expect(c >= 0x20 && c <= 0x7e, "a web request holds what is not printable", r.in);
  fuzz::expect(kep55::ShownRequest(r.in) == r.in, "a web request shows otherwise than it is", r.in);
  // The places add up to the whole request: 4 + 4 + 4 characters, two dates of 8 from places 12
  // and 20, and one last character at 28, which makes 29.
  fuzz::expect(r.tipo_nom == r.in.substr(0, 4) && r.clase_nom == r.in.substr(4, 4) &&
                   r.agrupacion == r.in.substr(8, 4) && r.clasificado == r.in.substr(28, 1),
               "a web request's fields are not its places", r.in);
  for (auto [day, at] : {std::pair{r.f_ini, 12}, std::pair{r.f_fin, 20}}) {
    const std::string field = r.in.substr(static_cast<std::size_t>(at), 8);
    fuzz::expect(day >= 0 && day <= kep55::kWebLastDay, "a web request's date is out of range", r.in);
    // Eight blanks mean no date and must give 0. Otherwise the field is compared as a number, so
    // leading zeros do not matter: "00081450" must give 81450.
    fuzz::expect(field == "        " ? day == 0 : std::to_string(day) == std::to_string(std::stol(field)),
                 "a web request's date is not its digits", r.in);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [endpoint, text] = fuzz::first_line(fuzz::text_of(data, size));
  // The false turns exceptions off; a text that is no JSON comes back as a discarded value, which
  // the next line tests.
  const json body = json::parse(text, nullptr, false);
  if (body.is_discarded()) return 0;  // the server answers 400 before any of this
  if (endpoint == "answer")
    check_answer(body, text);
  else if (endpoint == "preview")
    check_preview(body, text);
  else if (endpoint == "webhost")
    check_web_request(body, text);
  else
    check_input(body, text);
  return 0;
}
