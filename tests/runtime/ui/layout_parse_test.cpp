/*
 * Gives layout texts in JSON to parse_layout() and checks the result: how controls are numbered
 * and named, which texts are refused, and where controls without a position are placed. Parsing
 * judges a text by itself; whether its variables exist is asked separately, through
 * check_layout(). Other tests go through the registry, which is shared by the whole process and
 * already holds the UITEST layout. The placement tests mostly compare rectangles with each other
 * instead of with fixed coordinates, so font or spacing changes need not break them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "rt/ui/layout.h"
#include "ui_test_vars.h"

namespace {

using rt::ui::ControlKind;
using rt::ui::parse_layout;

// Puts the controls into a WINDOW of module T1. The extra text is pasted in right after the
// title's value, so it has to bring its own leading comma, as in `, "at": [0, 0, 188, 74]`.
std::string window_json(const std::string& controls, const std::string& extra = "") {
  return R"({"module": "T1", "structures": {"WINDOW": {"title": "T")" + extra + R"(, "controls": [)" +
         controls + "]}}}";
}

// A part of one message is enough, so a text may have further errors and the rest of the wording
// may change.
bool has_error(const rt::ui::ParsedLayout& p, const std::string& part) {
  return std::any_of(p.errors.begin(), p.errors.end(),
                     [&](const std::string& e) { return e.find(part) != std::string::npos; });
}

TEST(LayoutParse, NumbersControlsInDeclarationOrderWithContainersFirst) {
  auto layout = rt::ui::find_layout("uitest");  // embedded, found without regard to case
  ASSERT_NE(layout, nullptr) << (rt::ui::layout_errors().empty() ? "" : rt::ui::layout_errors().front());
  const rt::ui::WindowDef* w = layout->window("WINDOW");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->count(), 24);
  struct Case {
    const char* name;
    int number;
    ControlKind kind;
    int parent;
  };
  // Numbers start at 1 and run through the nested controls too: a container takes its number, then
  // its children follow, then the next control outside. The option is 9, so its first radio is 10
  // with parent 9. Parent 0 means the control stands directly in the window.
  const Case cases[] = {
      {"?UIT:NOMBRE", 2, ControlKind::Entry, 0},      {"?CallLookup", 3, ControlKind::Button, 0},
      {"?UIT:DET_SUM", 9, ControlKind::Option, 0},    {"?UIT:NOMBRE:2", 14, ControlKind::Entry, 13},
      {"?uit:importe:2", 16, ControlKind::String, 0}, {"?Archivo", 21, ControlKind::Menu, 0},
      {"?SubUno", 24, ControlKind::Item, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fatal, so that with a wrong number the two lines below do not look at some other control.
    ASSERT_EQ(w->number(c.name), c.number);
    EXPECT_EQ(w->control(c.number)->kind, c.kind);
    EXPECT_EQ(w->control(c.number)->parent, c.parent);
  }
  EXPECT_EQ(w->control(10)->kind, ControlKind::Radio);
  EXPECT_EQ(w->control(10)->parent, 9);
  EXPECT_EQ(w->font, (rt::ui::Font{"Arial", 8, ""}));
  // 0 stands for a name that is not there; no control has that number.
  EXPECT_EQ(w->number("?Nothing"), 0);
  EXPECT_EQ(layout->window("ProgressWindow")->timer, 10);
  // the report engine gets its structure as written
  const nlohmann::json* report = rt::ui::find_structure("UITEST", "REPORT");
  ASSERT_NE(report, nullptr);
  EXPECT_EQ((*report)["at"][2], 7813);
  // A report is handed out as raw JSON by find_structure() and is not available as a window.
  EXPECT_EQ(rt::ui::find_window("UITEST", "REPORT"), nullptr);
}

TEST(LayoutParse, RefusesWhatItCannotUse) {
  struct Case {
    const char* what;
    std::string json;
    const char* error;
  };
  // One bad control refuses the whole text. "?B" and "?b" clash because names ignore case, and an
  // entry may not even have an empty controls array. In a window of 188 by 74, the button ends at
  // 882 + 44 = 926 and the prompt at 70 + 10 = 80, both outside. The prompt at y -3 is refused
  // without any window size being given.
  const Case cases[] = {
      {"duplicate names",
       window_json(R"({"kind":"button","name":"?B"},{"kind":"entry","name":"?b","use":"X"})"), "used twice"},
      {"unknown kind", window_json(R"({"kind":"spinner"})"), "unknown kind"},
      {"unknown field", window_json(R"({"kind":"prompt","colour":"red"})"), "unknown field \"colour\""},
      {"radio outside option", window_json(R"({"kind":"radio","text":"A"})"), "cannot stand in"},
      {"item outside menu", window_json(R"({"kind":"item","text":"A"})"), "cannot stand in"},
      {"items on an entry", window_json(R"({"kind":"entry","use":"X","items":"a|b"})"), "only a drop list"},
      {"variable on a button", window_json(R"({"kind":"button","use":"X"})"), "binds no variable"},
      {"variable on a list", window_json(R"({"kind":"list","use":"X"})"), "binds no variable"},
      {"children of an entry", window_json(R"({"kind":"entry","use":"X","controls":[]})"),
       "holds no controls"},
      {"unknown picture", window_json(R"({"kind":"entry","use":"X","picture":"zz9"})"), "unknown picture"},
      {"bad position", window_json(R"({"kind":"prompt","at":[1]})"), "\"at\""},
      {"name without ?", window_json(R"({"kind":"prompt","name":"Label"})"), "must start with"},
      {"two menu bars", window_json(R"({"kind":"menubar"},{"kind":"menubar"})"), "one menu bar"},
      {"unknown structure", R"({"module":"T1","structures":{"FORM":{}}})", "unknown structure"},
      {"no module", R"({"structures":{"WINDOW":{}}})", "names no module"},
      {"not JSON", "{\"module\": ", "not valid JSON"},
      {"control past the window's width",
       window_json(R"({"kind":"button","text":"A","at":[882,46,44,16]})", R"(, "at": [0, 0, 188, 74])"),
       "lies outside the window"},
      {"control past the window's height",
       window_json(R"({"kind":"prompt","text":"A","at":[4,70,40,10]})", R"(, "at": [0, 0, 188, 74])"),
       "lies outside the window"},
      {"control above the window", window_json(R"({"kind":"prompt","text":"A","at":[4,-3,40,10]})"),
       "lies outside the window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = parse_layout(c.json, "test.json");
    // A refused text gives no layout at all, not one with the good controls left in it.
    EXPECT_EQ(p.layout, nullptr);
    EXPECT_TRUE(has_error(p, c.error)) << (p.errors.empty() ? "no error" : p.errors.front());
  }
}

TEST(LayoutParse, DerivedNamesNumberTheirRepeatsAndKeepExplicitOnes) {
  auto p = parse_layout(window_json(R"({"kind":"button","name":"?CallLookup","text":"..."},
      {"kind":"entry","use":"GLO:ANO_D"},{"kind":"entry","use":"glo:ano_d"},{"kind":"entry","use":"GLO:ANO_D"})"),
                        "t.json");
  ASSERT_TRUE(p.errors.empty()) << p.errors.front();
  const auto& w = *p.layout->window("WINDOW");
  // The name is "?" and the variable as that control spells it. Repeats are counted without regard
  // to case, so the second, in small letters, gets ":2" and the third ":3". The numbers start at 2
  // here because the button is control 1.
  EXPECT_EQ(w.control(2)->name, "?GLO:ANO_D");
  EXPECT_EQ(w.control(3)->name, "?glo:ano_d:2");
  EXPECT_EQ(w.control(4)->name, "?GLO:ANO_D:3");
}

TEST(LayoutParse, AGivenNameIsFoundWithoutTheBlanksAroundIt) {
  auto p = parse_layout(window_json(R"({"kind":"button","name":"  ?Informe Conceptos   ","text":"A"})"), "t.json");
  ASSERT_TRUE(p.errors.empty()) << p.errors.front();
  const auto& w = *p.layout->window("WINDOW");
  // The blank inside the name belongs to it and stays. Lookup trims and ignores case as well, so
  // the last line below finds the same control.
  EXPECT_EQ(w.control(1)->name, "?Informe Conceptos");
  EXPECT_EQ(w.number("?Informe Conceptos"), 1);
  EXPECT_EQ(w.number("?INFORME CONCEPTOS  "), 1);
}

TEST(LayoutCheck, UnknownVariablesFailLocalsAndRegisteredOnesPass) {
  auto p = parse_layout(R"({"module":"T2","locals":["LOC:MARCA"],"structures":{"WINDOW":{"controls":[
      {"kind":"entry","use":"UIT:NOMBRE"},{"kind":"check","use":"loc:marca"},{"kind":"entry","use":"NADA:QUE_VER"}]}}})",
                        "t2.json");
  // Parsing accepts the unknown variable; it comes up in check_layout() below.
  ASSERT_TRUE(p.errors.empty());
  auto problems = rt::ui::check_layout(*p.layout);
  // UIT:NOMBRE passes as a registered variable, and "loc:marca" through the locals of its own
  // layout, whose spelling differs only in case. The remaining problem names the variable and the
  // control's number, 3.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("NADA:QUE_VER"), std::string::npos);
  EXPECT_NE(problems[0].find("control 3"), std::string::npos);
}

TEST(LayoutRegistry, KeepsTheFirstOfAModuleAndRecordsBrokenTexts) {
  // The error list outlives a single test, so the new entries are counted from its present length.
  auto before = rt::ui::layout_errors().size();
  // A second layout for a module is recorded as an error and changes nothing: the origin checked
  // at the end is still that of the first UITEST.
  rt::ui::register_layout("again.json", R"({"module":"UITEST","structures":{"WINDOW":{}}})");
  rt::ui::register_layout("broken.json",
                          R"({"module":"BROKEN","structures":{"WINDOW":{"controls":[{"kind":"x"}]}}})");
  auto errors = rt::ui::layout_errors();
  ASSERT_EQ(errors.size(), before + 2);
  EXPECT_NE(errors[before].find("already registered"), std::string::npos);
  EXPECT_NE(errors[before + 1].find("broken.json"), std::string::npos);
  // A text with errors is not registered in part either; its module stays unknown.
  EXPECT_EQ(rt::ui::find_layout("BROKEN"), nullptr);
  EXPECT_EQ(rt::ui::find_layout("UITEST")->origin, "tests/runtime/ui/layouts/UITEST.json");
}

TEST(LayoutEngine, PlacesPromptsInputsLookupsAndButtonsOnAGrid) {
  // The numbers follow this order: prompt 1 with entries 2 and 3 and lookup 4, prompt 5 with drop
  // list 6, check box 7, buttons 8 and 9, and prompt 10, the one control with a position of its
  // own.
  auto p = parse_layout(window_json(R"(
      {"kind":"prompt","text":"Nomina :"},
      {"kind":"entry","use":"A","picture":"s4"},
      {"kind":"entry","use":"B","picture":"s4"},
      {"kind":"button","text":"...","name":"?L1"},
      {"kind":"prompt","text":"Clasificado por :  "},
      {"kind":"droplist","use":"C","items":"Concepto|Empleado"},
      {"kind":"check","use":"D","text":"No Tener en Cuenta la Nomina ?"},
      {"kind":"button","text":"Informe","name":"?Button3"},
      {"kind":"button","text":"Salir","name":"?Close"},
      {"kind":"prompt","text":"Fijo","at":[300,2,30,10]})"),
                        "grid.json");
  ASSERT_TRUE(p.errors.empty()) << p.errors.front();
  const auto& w = *p.layout->window("WINDOW");
  auto r = [&](int n) { return w.control(n)->rect; };
  // a row: prompt, its two entries, the lookup, left to right on one line
  EXPECT_EQ(r(1).y, r(2).y);
  EXPECT_EQ(r(2).y, r(3).y);
  EXPECT_EQ(r(3).y, r(4).y);
  EXPECT_LT(r(1).x + r(1).w, r(2).x);
  // The added 1 allows two entries to touch without overlapping; after a prompt, as checked above,
  // there must be a gap.
  EXPECT_LT(r(2).x + r(2).w, r(3).x + 1);
  EXPECT_LT(r(3).x, r(4).x);
  // every input starts in the same column, right of the widest prompt
  EXPECT_EQ(r(2).x, r(6).x);
  // Prompt 5 is the wider one, so it decides the input column of the first row too.
  EXPECT_GE(r(2).x, r(5).x + r(5).w);
  // the next prompt starts a new row; a check box without a prompt gets a row of its own
  EXPECT_GT(r(5).y, r(1).y);
  EXPECT_EQ(r(5).y, r(6).y);
  EXPECT_GT(r(7).y, r(6).y);
  // buttons in one bottom row below everything else
  EXPECT_EQ(r(8).y, r(9).y);
  EXPECT_GT(r(8).y, r(7).y + r(7).h);
  EXPECT_LT(r(8).x, r(9).x);
  // a given position stays; the window holds everything
  EXPECT_EQ(r(10), (rt::ui::Rect{300, 2, 30, 10}));
  // The layout gives no window size, so it is worked out from the controls, the placed one
  // included: prompt 10 ends at 300 + 30, so the window is at least 330 wide.
  for (int n = 1; n <= w.count(); ++n) {
    EXPECT_LE(r(n).x + r(n).w, w.rect.w);
    EXPECT_LE(r(n).y + r(n).h, w.rect.h);
  }
}

TEST(LayoutEngine, KeepsAGivenWindowSizeAndFitsChildrenIntoContainers) {
  auto p = parse_layout(window_json(R"({"kind":"option","use":"X","text":"Tipo","controls":[
      {"kind":"radio","text":"Detallado"},{"kind":"radio","text":"Sumario"}]})",
                                    R"(, "at": [0, 0, 314, 0])"),
                        "opt.json");
  ASSERT_TRUE(p.errors.empty()) << p.errors.front();
  const auto& w = *p.layout->window("WINDOW");
  // A given rectangle is kept as written, also its height of 0, and the controls are not refused
  // for reaching below it.
  EXPECT_EQ(w.rect, (rt::ui::Rect{0, 0, 314, 0}));
  auto box = w.control(1)->rect;
  for (int n : {2, 3}) {
    auto r = w.control(n)->rect;
    EXPECT_GE(r.x, box.x);
    EXPECT_GE(r.y, box.y);
    EXPECT_LE(r.x + r.w, box.x + box.w);
    EXPECT_LE(r.y + r.h, box.y + box.h);
  }
  // The frame has no given height here, so it grows to hold the radios one under the other.
  EXPECT_GT(w.control(3)->rect.y, w.control(2)->rect.y);
}

// Where the layout gives the frame a height that does not hold its radios one under the other,
// they stand side by side in it; a prompt placed without a width ends where its row's next
// control begins; a long text entry shows at most 40 characters.
TEST(LayoutEngine, FitsRadiosToTheirFramePromptsToTheirRowAndCapsLongEntries) {
  auto p = parse_layout(window_json(R"(
      {"kind":"option","use":"X","text":"Tipo de Informe","at":[100,4,150,26],"controls":[
        {"kind":"radio","text":"Detallado"},{"kind":"radio","text":"Sumario"}]},
      {"kind":"prompt","text":"Tipo de Informe :","at":[21,52]},
      {"kind":"droplist","use":"Y","items":"Concepto|Cuenta","at":[79,53,65,10]},
      {"kind":"entry","use":"Z","picture":"s255","at":[10,70]})"),
                        "fit.json");
  ASSERT_TRUE(p.errors.empty()) << p.errors.front();
  const auto& w = *p.layout->window("WINDOW");
  auto r = [&](int n) { return w.control(n)->rect; };
  // A height of 26 is too little for two rows, so both radios share one y and follow each other in
  // x.
  EXPECT_EQ(r(2).y, r(3).y);
  EXPECT_LE(r(2).x + r(2).w, r(3).x);
  for (int n : {2, 3}) {
    // Children use the coordinates of the window, not of their frame: the radios must lie between
    // x 100 and 250, where the frame stands.
    EXPECT_GE(r(n).x, r(1).x);
    EXPECT_LE(r(n).x + r(n).w, r(1).x + r(1).w);
    EXPECT_LE(r(n).y + r(n).h, r(1).y + r(1).h);
  }
  // The drop list counts as the prompt's row although its y is 53 and not 52. The prompt starts at
  // 21 and must end before 79, which leaves it a width below 58.
  EXPECT_LT(r(4).x + r(4).w, r(5).x);
  // 40 characters of 4 units and 8 more make 168; by the same sum the full 255 characters would
  // need 1028.
  EXPECT_EQ(r(6).w, 40 * 4 + 8);
}

}  // namespace
