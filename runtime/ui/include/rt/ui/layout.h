// Layout resources: windows, progress windows, menus and reports described as data. A layout file
// holds a module name and its structures; window structures are parsed here, a REPORT is kept as
// its JSON for the report engine. Controls are numbered 1..n in declaration order (containers
// before their children); that number is how the code addresses a control.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::ui {

enum class ControlKind {
  Prompt,    // a label in front of an input
  String,    // a text, or a variable shown read-only through a picture
  Entry,     // one-line input with a picture
  Text,      // multi-line input
  DropList,  // one of "|"-separated items
  List,      // rows in columns
  Check,     // on/off with two values
  Option,    // a group of radio buttons over one variable
  Radio,
  Button,
  Image,
  Group,  // a frame around controls
  Sheet,
  Tab,
  Progress,
  MenuBar,  // holds the menus; takes no number
  Menu,
  Item,
};

std::string_view kind_name(ControlKind k);
std::optional<ControlKind> parse_kind(std::string_view name);
bool is_container(ControlKind k);  // Group, Option, Sheet, Tab, MenuBar, Menu
bool takes_input(ControlKind k);   // Entry, Text, DropList, List, Check, Option, Radio

// Dialog units of the window font.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

// AT(x, y, w, h) as written; any part may be left out.
struct At {
  std::optional<int> x, y, w, h;
  bool placed() const { return x && y; }
};

struct Font {
  std::string face;
  int size = 0;
  std::string style;  // "bold", "italic", ... as written; empty: regular
  bool operator==(const Font&) const = default;
};

struct ListColumn {
  std::string heading;
  std::string picture;
  std::string field;  // queue or record field shown in this column, when rows come from records
  int width = 0;      // dialog units; 0: from the picture
};

struct ControlDef {
  int number = 0;  // 1-based; 0 for the menu bar
  int parent = 0;  // number of the enclosing container, 0 for the window
  ControlKind kind = ControlKind::Prompt;
  std::string name;  // "?GLO:DESDE"; given, or "?" + use, with ":2", ":3" for repeats
  std::string text;
  std::string picture;
  std::string use;  // bound variable, resolved through rt::Bindings
  At at;
  Rect rect;  // the placed position: `at` where given, else the layout engine's
  std::optional<Font> font;
  bool hidden = false, disabled = false, required = false, readonly = false;
  std::string items;  // DropList: "Detallado|Resumido|Sumario"
  std::string icon;
  std::string tip;
  std::string true_value = "1", false_value = "0";  // Check
  std::optional<std::string> value;                 // Radio; absent: its text
  std::vector<ListColumn> columns;                  // List
  int rows = 0;                                     // List: visible rows
  bool is_default = false;                          // Button: pressed by Enter
};

// A WINDOW, ProgressWindow or MenuWindow.
struct WindowDef {
  std::string module;
  std::string structure;  // "WINDOW"
  std::string title;
  At at;
  Rect rect;
  Font font;  // Arial 8 unless the layout says otherwise
  std::string icon;
  int timer = 0;                     // hundredths of a second; 0: none
  std::vector<ControlDef> controls;  // in number order; the menu bar, if any, has number 0

  int count() const;  // highest control number
  // 1..n; nullptr out of range.
  const ControlDef* control(int number) const;
  // By name without regard to case; 0 when there is none.
  int number(std::string_view name) const;
};

struct LayoutModule {
  std::string module;
  std::string origin;               // file it came from, for messages
  std::vector<std::string> locals;  // variables the procedure binds itself (LOC:, queue fields)
  std::map<std::string, nlohmann::json> structures;  // every structure as written
  std::map<std::string, WindowDef> windows;          // the window structures, parsed

  const WindowDef* window(std::string_view structure) const;
  const nlohmann::json* structure(std::string_view name) const;
};

// The structures a layout file may hold; the first three are windows.
inline constexpr std::string_view kWindowStructures[] = {"WINDOW", "ProgressWindow", "MenuWindow"};
inline constexpr std::string_view kReportStructure = "REPORT";

struct ParsedLayout {
  std::shared_ptr<const LayoutModule> layout;  // null when errors is not empty
  std::vector<std::string> errors;
};

// Parses a layout file's text. Unknown kinds, malformed fields and duplicate control names are
// errors; nothing is guessed.
ParsedLayout parse_layout(std::string_view json_text, std::string_view origin);

// Problems that make a layout unusable with the variables known: every bound variable must be
// known to `is_known` or be listed among the layout's locals. Empty when the layout is sound.
std::vector<std::string> check_layout(const LayoutModule& layout,
                                      const std::function<bool(std::string_view)>& is_known);
// The same against the process-wide registry.
std::vector<std::string> check_layout(const LayoutModule& layout);

// Places the controls that have no position: one grid in declaration order, a prompt left of its
// input, "..." right of it, other buttons in a bottom row; sets the window size when the layout
// gives none. Run by parse_layout; exposed for tests.
void place_controls(WindowDef& w);

// ---- the layouts compiled into the libraries ----

// Registers a layout text under its module (called by the code that zelk_embed_layouts generates).
// A text that does not parse is kept as an error, reported by layout_errors().
void register_layout(std::string_view origin, std::string_view json_text);
struct LayoutRegistration {
  LayoutRegistration(const char* origin, const char* text, std::size_t size) {
    register_layout(origin, std::string_view(text, size));
  }
};

// By module name without regard to case; nullptr when no library registered it.
std::shared_ptr<const LayoutModule> find_layout(std::string_view module);
const WindowDef* find_window(std::string_view module, std::string_view structure);
// The raw JSON of a structure (the report engine parses its REPORT itself).
const nlohmann::json* find_structure(std::string_view module, std::string_view structure);
std::vector<std::string> registered_layouts();
std::vector<std::string> layout_errors();

}  // namespace rt::ui
