/*
 * Turns the JSON text of a layout file into a LayoutModule and answers lookups in it.
 * parse_layout() runs one Parser over the file: run() reads the top level, window() builds each
 * window, and controls() walks the nested controls, numbering them as it goes. Mistakes are
 * collected as texts instead of thrown, so one run can report many, and the layout is handed out
 * only if there are none. check_layout() is a separate later pass that tests whether the variables
 * bound by the controls are known.
 */
#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "rt/picture.h"
#include "rt/registry.h"
#include "rt/text.h"
#include "rt/ui/layout.h"

namespace rt::ui {

namespace {

using nlohmann::json;

struct KindName {
  ControlKind kind;
  std::string_view name;
};
// Read in both directions, by kind_name() and parse_kind(). A kind missing here could not be
// written in a layout file and would show as "?" in errors.
constexpr KindName kKinds[] = {
    {ControlKind::Prompt, "prompt"},     {ControlKind::String, "string"},
    {ControlKind::Entry, "entry"},       {ControlKind::Text, "text"},
    {ControlKind::DropList, "droplist"}, {ControlKind::List, "list"},
    {ControlKind::Check, "check"},       {ControlKind::Option, "option"},
    {ControlKind::Radio, "radio"},       {ControlKind::Button, "button"},
    {ControlKind::Image, "image"},       {ControlKind::Group, "group"},
    {ControlKind::Sheet, "sheet"},       {ControlKind::Tab, "tab"},
    {ControlKind::Progress, "progress"}, {ControlKind::MenuBar, "menubar"},
    {ControlKind::Menu, "menu"},         {ControlKind::Item, "item"},
};

// A key outside these sets is an error, which catches misspelt fields. A field that the parser
// learns to read must be added here as well, or files using it are refused. "comment" is accepted
// and left unread.
const std::set<std::string> kControlKeys = {
    "kind",   "name",     "text",     "picture",  "use",     "at",       "font",
    "hidden", "disabled", "required", "readonly", "items",   "icon",     "tip",
    "values", "value",    "columns",  "rows",     "default", "controls", "comment"};
const std::set<std::string> kWindowKeys = {"title", "at", "font", "icon", "timer", "controls", "comment"};
const std::set<std::string> kTopKeys = {"$schema", "module", "locals", "structures", "comment"};

// Serves a single run(): the errors pile up over its lifetime, and any one of them withholds the
// layout.
class Parser {
 public:
  explicit Parser(std::string origin) : origin_(std::move(origin)) {}

  std::vector<std::string> errors;

  void error(const std::string& where, const std::string& what) {
    errors.push_back(fmt::format("{}: {}: {}", origin_, where, what));
  }

  void unknown_keys(const json& obj, const std::set<std::string>& allowed, const std::string& where) {
    for (auto& [k, v] : obj.items())
      if (!allowed.count(k)) error(where, fmt::format("unknown field \"{}\"", k));
  }

  // A missing field and null both give an empty text without an error. A wrong type is reported
  // and read as empty, so parsing goes on and can find further mistakes.
  std::string text(const json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return {};
    if (!it->is_string()) {
      error(where, fmt::format("\"{}\" must be a text", key));
      return {};
    }
    return it->get<std::string>();
  }

  // A missing flag is false, but null is an error here, unlike in text().
  bool flag(const json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return false;
    if (!it->is_boolean()) {
      error(where, fmt::format("\"{}\" must be true or false", key));
      return false;
    }
    return it->get<bool>();
  }

  // null means a part left out and is no error. Whole numbers must fit in 16 signed bits: 32767
  // passes and 32768 is out of range. 12.0 is refused, since the JSON library reads it as a
  // floating-point number.
  std::optional<int> integer(const json& v, const std::string& where, const char* what) {
    if (v.is_null()) return std::nullopt;
    if (!v.is_number_integer()) {
      error(where, fmt::format("{} must be a whole number", what));
      return std::nullopt;
    }
    long long n = v.get<long long>();
    if (n < -32768 || n > 32767) {
      error(where, fmt::format("{} {} is out of range", what, n));
      return std::nullopt;
    }
    return static_cast<int>(n);
  }

  At at(const json& obj, const std::string& where) {
    At a;
    auto it = obj.find("at");
    if (it == obj.end()) return a;
    if (!it->is_array() || it->size() < 2 || it->size() > 4) {
      error(where, "\"at\" must be [x, y] or [x, y, w, h] (null for a part left out)");
      return a;
    }
    // [10, 20, null, 14] sets x, y and h and leaves w empty; [10, 20] leaves both sizes empty.
    // Empty is not the same as 0, which is a given value.
    std::optional<int>* parts[] = {&a.x, &a.y, &a.w, &a.h};
    for (std::size_t i = 0; i < it->size(); ++i) *parts[i] = integer((*it)[i], where, "a position");
    if ((a.w && *a.w < 0) || (a.h && *a.h < 0)) error(where, "a size cannot be negative");
    return a;
  }

  // Empty means that no usable font was given, which lets window() put its default in place. A
  // font object without a size gets size 0.
  std::optional<Font> font(const json& obj, const std::string& where) {
    auto it = obj.find("font");
    if (it == obj.end()) return std::nullopt;
    if (!it->is_object()) {
      error(where, "\"font\" must be an object");
      return std::nullopt;
    }
    unknown_keys(*it, {"face", "size", "style"}, where + " font");
    Font f;
    f.face = text(*it, "face", where);
    if (auto s = it->find("size"); s != it->end()) f.size = integer(*s, where, "a font size").value_or(0);
    f.style = text(*it, "style", where);
    return f;
  }

  void picture(const std::string& pic, const std::string& where) {
    if (pic.empty()) return;
    if (rt::Picture::parse(pic).kind() == rt::Picture::Kind::None)
      error(where, fmt::format("unknown picture \"{}\"", pic));
  }

  // Parses `list` into w.controls; numbers are given in pre-order.
  void controls(const json& list, int parent, std::optional<ControlKind> parent_kind, WindowDef& w,
                const std::string& where) {
    if (!list.is_array()) {
      error(where, "\"controls\" must be a list");
      return;
    }
    // A control of unknown kind or in the wrong place is skipped along with everything nested in
    // it and takes no number. The numbers after it then differ from the intended ones, but the
    // error keeps that layout from being handed out.
    for (std::size_t i = 0; i < list.size(); ++i) {
      const json& c = list[i];
      // Until a control has its number, errors name it by its position in this list, counted from
      // 1.
      std::string cw = fmt::format("{} control {}", where, i + 1);
      if (!c.is_object()) {
        error(cw, "must be an object");
        continue;
      }
      unknown_keys(c, kControlKeys, cw);
      std::string kname = text(c, "kind", cw);
      auto kind = parse_kind(kname);
      if (!kind) {
        error(cw, fmt::format("unknown kind \"{}\"", kname));
        continue;
      }
      if (!placement_ok(*kind, parent_kind)) {
        error(cw, fmt::format("a {} cannot stand in {}", kind_name(*kind),
                              parent_kind ? "a " + std::string(kind_name(*parent_kind)) : "the window"));
        continue;
      }
      ControlDef d;
      d.kind = *kind;
      d.parent = parent;
      // A menu bar takes no number. With a bar holding two empty menus and then a button, the
      // menus are 1 and 2 and the button is 3. A second bar is reported but still read.
      if (*kind == ControlKind::MenuBar) {
        if (has_menubar_) error(cw, "a window has one menu bar");
        has_menubar_ = true;
      } else {
        d.number = ++last_number_;
        cw = fmt::format("{} control {}", where, d.number);
      }
      // Blanks around a name are not part of it: the code finds controls by the name alone.
      d.name = clip(trim_left(text(c, "name", cw)));
      if (!d.name.empty() && d.name.front() != '?')
        error(cw, fmt::format("control name \"{}\" must start with \"?\"", d.name));
      d.text = text(c, "text", cw);
      d.picture = text(c, "picture", cw);
      picture(d.picture, cw);
      d.use = clip(trim_left(text(c, "use", cw)));
      d.at = at(c, cw);
      d.font = font(c, cw);
      d.hidden = flag(c, "hidden", cw);
      d.disabled = flag(c, "disabled", cw);
      d.required = flag(c, "required", cw);
      d.readonly = flag(c, "readonly", cw);
      d.is_default = flag(c, "default", cw);
      d.items = text(c, "items", cw);
      d.icon = text(c, "icon", cw);
      d.tip = text(c, "tip", cw);
      if (c.contains("items") && d.kind != ControlKind::DropList) error(cw, "only a drop list has items");
      // A field on the wrong kind of control is reported and then read all the same, so a mistake
      // inside it shows up in the same run.
      if (auto v = c.find("values"); v != c.end()) {
        if (d.kind != ControlKind::Check) error(cw, "only a check box has values");
        if (!v->is_array() || v->size() != 2 || !(*v)[0].is_string() || !(*v)[1].is_string())
          error(cw, "\"values\" must be [checked, unchecked] texts");
        else {
          d.true_value = (*v)[0].get<std::string>();
          d.false_value = (*v)[1].get<std::string>();
        }
      }
      if (auto v = c.find("value"); v != c.end()) {
        if (d.kind != ControlKind::Radio) error(cw, "only a radio button has a value");
        if (!v->is_string())
          error(cw, "\"value\" must be a text");
        else
          d.value = v->get<std::string>();
      }
      if (auto v = c.find("columns"); v != c.end()) {
        if (d.kind != ControlKind::List) error(cw, "only a list has columns");
        columns(*v, d, cw);
      }
      if (auto v = c.find("rows"); v != c.end()) {
        if (d.kind != ControlKind::List) error(cw, "only a list has rows");
        d.rows = integer(*v, cw, "a row count").value_or(0);
      }
      // A list shows rows that the code gives it; its choice is read as a row number.
      bool binds = (takes_input(d.kind) && d.kind != ControlKind::List) || d.kind == ControlKind::String ||
                   d.kind == ControlKind::Progress;
      if (!d.use.empty() && !binds) error(cw, fmt::format("a {} binds no variable", kind_name(d.kind)));
      // A radio button passes the test above because it takes input, so its case needs a message
      // of its own.
      if (d.kind == ControlKind::Radio && !d.use.empty())
        error(cw, "a radio button takes the variable of its option");
      // The index is kept because d is moved from on the next line, and nested calls push to the
      // same vector, which can move its elements. Storing the parent before its children gives the
      // numbering: a group with two entries, then a button, are 1, 2, 3 and 4.
      std::size_t index = w.controls.size();
      w.controls.push_back(std::move(d));
      if (auto ch = c.find("controls"); ch != c.end()) {
        if (!is_container(*kind))
          error(cw, fmt::format("a {} holds no controls", kind_name(*kind)));
        else
          controls(*ch, w.controls[index].number, *kind, w, cw);
      }
    }
  }

  void columns(const json& v, ControlDef& d, const std::string& where) {
    if (!v.is_array()) {
      error(where, "\"columns\" must be a list");
      return;
    }
    // An entry that is no object is left out. A column with a bad field is kept with an empty text
    // or a width of 0, which is also what a missing field leads to when reading the width as null.
    for (const json& c : v) {
      if (!c.is_object()) {
        error(where, "a column must be an object");
        continue;
      }
      unknown_keys(c, {"heading", "picture", "field", "width"}, where + " column");
      ListColumn col;
      col.heading = text(c, "heading", where);
      col.picture = text(c, "picture", where);
      picture(col.picture, where);
      col.field = text(c, "field", where);
      if (auto wd = c.find("width"); wd != c.end())
        col.width = integer(*wd, where, "a column width").value_or(0);
      d.columns.push_back(std::move(col));
    }
  }

  // An empty parent equals no kind, so menus, items, radio buttons and tabs are refused at window
  // level. Kinds under `default` may stand there or in a group, option or tab, but not directly in
  // a sheet or a menu.
  static bool placement_ok(ControlKind k, std::optional<ControlKind> parent) {
    bool in_menu = parent == ControlKind::MenuBar || parent == ControlKind::Menu;
    switch (k) {
      case ControlKind::Menu:
      case ControlKind::Item:
        return in_menu;
      case ControlKind::Radio:
        return parent == ControlKind::Option;
      case ControlKind::Tab:
        return parent == ControlKind::Sheet;
      case ControlKind::MenuBar:
        return !parent;  // only at the window's own level
      default:
        return !in_menu && parent != ControlKind::Sheet;
    }
  }

  // Explicit names must be unique; a name taken from the variable gets ":2", ":3" for repeats.
  void name_controls(WindowDef& w, const std::string& where) {
    // Given names are collected first, so that a derived name cannot take one that a control
    // further down was given. Names are compared in upper case, so ?ok and ?OK clash.
    std::set<std::string> taken;
    for (auto& c : w.controls) {
      if (c.name.empty()) continue;
      if (!taken.insert(upper(c.name)).second)
        error(where, fmt::format("control name \"{}\" is used twice", c.name));
    }
    // Two unnamed controls using Total become ?Total and ?Total:2. If another control was given
    // the name ?Total, they become ?Total:2 and ?Total:3. Controls with neither name nor variable
    // stay unnamed.
    for (auto& c : w.controls) {
      if (!c.name.empty() || c.use.empty()) continue;
      std::string base = "?" + c.use;
      std::string name = base;
      for (int n = 2; taken.count(upper(name)); ++n) name = fmt::format("{}:{}", base, n);
      taken.insert(upper(name));
      c.name = name;
    }
  }

  void window(const json& s, const std::string& module, const std::string& structure, LayoutModule& out) {
    std::string where = structure;
    if (!s.is_object()) {
      error(where, "must be an object");
      return;
    }
    unknown_keys(s, kWindowKeys, where);
    WindowDef w;
    w.module = module;
    w.structure = structure;
    w.title = text(s, "title", where);
    w.at = at(s, where);
    // A window ends up with a font in either case, while a control's font may stay empty.
    w.font = font(s, where).value_or(Font{"Arial", 8, ""});
    w.icon = text(s, "icon", where);
    if (auto t = s.find("timer"); t != s.end()) w.timer = integer(*t, where, "the timer").value_or(0);
    // The parser is shared by the file's windows, so numbering and the menu bar test must start
    // afresh for each.
    last_number_ = 0;
    has_menubar_ = false;
    if (auto c = s.find("controls"); c != s.end()) controls(*c, 0, std::nullopt, w, where);
    // The order matters: naming needs the complete control list, and the rectangles must be placed
    // before they are compared with the window's size.
    name_controls(w, where);
    place_controls(w);
    // A control placed past the window's size could never be seen or reached. A side given as 0
    // is left to the frame and bounds nothing.
    for (const ControlDef& c : w.controls) {
      if (c.kind == ControlKind::MenuBar || c.kind == ControlKind::Menu || c.kind == ControlKind::Item) continue;
      const Rect& r = c.rect;
      // The far edge may touch the limit: in a window 100 wide, x 80 with width 20 ends at 100 and
      // fits, while x 90 with width 20 ends at 110 and is reported.
      if (r.x < 0 || r.y < 0 || (w.rect.w > 0 && r.x + r.w > w.rect.w) || (w.rect.h > 0 && r.y + r.h > w.rect.h))
        error(fmt::format("{} control {}", where, c.number),
              fmt::format("lies outside the window ({}, {}, {}, {} in {} x {})", r.x, r.y, r.w, r.h, w.rect.w,
                          w.rect.h));
    }
    out.windows.emplace(structure, std::move(w));
  }

  ParsedLayout run(std::string_view text_in) {
    ParsedLayout result;
    // The last argument turns parse exceptions off. Broken JSON comes back as a discarded value
    // instead, and is reported like other mistakes.
    json doc = json::parse(text_in.begin(), text_in.end(), nullptr, false);
    if (doc.is_discarded()) {
      error("file", "is not valid JSON");
      result.errors = errors;
      return result;
    }
    if (!doc.is_object()) {
      error("file", "must hold one object");
      result.errors = errors;
      return result;
    }
    unknown_keys(doc, kTopKeys, "file");
    auto layout = std::make_shared<LayoutModule>();
    layout->origin = origin_;
    layout->module = text(doc, "module", "file");
    if (layout->module.empty()) error("file", "names no module");
    if (auto l = doc.find("locals"); l != doc.end()) {
      if (!l->is_array())
        error("file", "\"locals\" must be a list of names");
      else
        for (auto& n : *l) {
          if (!n.is_string() || n.get<std::string>().empty())
            error("file", "\"locals\" must be a list of names");
          else
            layout->locals.push_back(n.get<std::string>());
        }
    }
    auto st = doc.find("structures");
    if (st == doc.end() || !st->is_object() || st->empty()) {
      error("file", "holds no structures");
    } else {
      for (auto& [name, s] : st->items()) {
        // Structure names must match in case here, although LayoutModule::window() and structure()
        // ignore case when looking them up.
        bool is_window = std::find(std::begin(kWindowStructures), std::end(kWindowStructures), name) !=
                         std::end(kWindowStructures);
        if (!is_window && name != kReportStructure) {
          error("file", fmt::format("unknown structure \"{}\"", name));
          continue;
        }
        // The raw JSON is kept for reports as well as windows. A report is checked here just for
        // being an object; its fields are not looked at.
        layout->structures.emplace(name, s);
        if (is_window)
          window(s, layout->module, name, *layout);
        else if (!s.is_object())
          error(name, "must be an object");
      }
    }
    result.errors = errors;
    // `layout` stays unset after even one error, so callers must test it before use.
    if (errors.empty()) result.layout = std::move(layout);
    return result;
  }

 private:
  std::string origin_;
  int last_number_ = 0;
  bool has_menubar_ = false;
};

}  // namespace

std::string_view kind_name(ControlKind k) {
  for (auto& e : kKinds)
    if (e.kind == k) return e.name;
  return "?";
}

std::optional<ControlKind> parse_kind(std::string_view name) {
  for (auto& e : kKinds)
    if (equal_nocase(e.name, name)) return e.kind;
  return std::nullopt;
}

// controls() reads nested controls just for these kinds; placement_ok() then decides which kinds
// may go into which.
bool is_container(ControlKind k) {
  switch (k) {
    case ControlKind::Group:
    case ControlKind::Option:
    case ControlKind::Sheet:
    case ControlKind::Tab:
    case ControlKind::MenuBar:
    case ControlKind::Menu:
      return true;
    default:
      return false;
  }
}

// controls() also uses this to decide which kinds may bind a variable. A kind added here may do so
// too, unless it is excepted there as lists and radio buttons are.
bool takes_input(ControlKind k) {
  switch (k) {
    case ControlKind::Entry:
    case ControlKind::Text:
    case ControlKind::DropList:
    case ControlKind::List:
    case ControlKind::Check:
    case ControlKind::Option:
    case ControlKind::Radio:
      return true;
    default:
      return false;
  }
}

// The highest number, not the length of the list, because a menu bar has an entry but is given no
// number.
int WindowDef::count() const {
  int n = 0;
  for (auto& c : controls) n = std::max(n, c.number);
  return n;
}

const ControlDef* WindowDef::control(int number) const {
  // 0 is what number() returns for an unknown name, so its result can be passed on here and gives
  // null.
  if (number < 1) return nullptr;
  for (auto& c : controls)
    if (c.number == number) return &c;
  return nullptr;
}

// Case and blanks around the name are ignored, and 0 means not found. A blank name is turned away
// first, because it would otherwise match the first numbered control that has no name.
int WindowDef::number(std::string_view name) const {
  std::string key = upper(clip(trim_left(name)));
  if (key.empty()) return 0;
  for (auto& c : controls)
    if (c.number > 0 && upper(c.name) == key) return c.number;
  return 0;
}

// The pointer leads into this module, so it must not outlive it.
const WindowDef* LayoutModule::window(std::string_view structure) const {
  for (auto& [k, w] : windows)
    if (equal_nocase(k, structure)) return &w;
  return nullptr;
}

const nlohmann::json* LayoutModule::structure(std::string_view name) const {
  for (auto& [k, s] : structures)
    if (equal_nocase(k, name)) return &s;
  return nullptr;
}

// A new Parser for each call keeps the errors and counters of different files apart.
ParsedLayout parse_layout(std::string_view json_text, std::string_view origin) {
  return Parser(std::string(origin)).run(json_text);
}

// Covers the windows' controls; the raw JSON of a report is not searched. Names listed in `locals`
// are accepted without asking is_known, and case does not matter for them.
std::vector<std::string> check_layout(const LayoutModule& layout,
                                      const std::function<bool(std::string_view)>& is_known) {
  std::vector<std::string> out;
  std::set<std::string> locals;
  for (auto& l : layout.locals) locals.insert(upper(clip(l)));
  for (auto& [name, w] : layout.windows)
    for (auto& c : w.controls) {
      if (c.use.empty()) continue;
      if (locals.count(upper(c.use)) || is_known(c.use)) continue;
      out.push_back(fmt::format("{}: {} control {} ({}): unknown variable \"{}\"", layout.origin, name,
                                c.number, c.name, c.use));
    }
  return out;
}

// Asks the global registry as it stands at this moment, so variables must be registered before the
// call or they are reported as unknown.
std::vector<std::string> check_layout(const LayoutModule& layout) {
  return check_layout(layout, [](std::string_view n) { return Registry::global().find(n) != nullptr; });
}

}  // namespace rt::ui
