/*
 * Drives one window with simulated input and checks the places where a result shows: the event
 * returned, the bound variable and what the control displays. Each test starts with reset
 * variables, a new headless display and a newly opened window. input() turns a control's name into
 * its number and hands the input straight to apply(), so most steps need neither an event loop nor
 * a thread. Where a test sets a variable itself, it calls display() before it looks at the
 * controls.
 */
#include "rt/ui/window.h"

#include <gtest/gtest.h>

#include "ui_test_vars.h"

namespace {

using namespace uitest;
using rt::ui::EventType;
using rt::ui::make_input;
using rt::ui::UserInput;
using K = UserInput::Kind;

class WindowTest : public HeadlessTest {
 protected:
  // The base SetUp comes first because it clears the variables and installs the display that the
  // window is opened on.
  void SetUp() override {
    HeadlessTest::SetUp();
    auto made = rt::ui::Window::create("UITEST", "WINDOW", vars, {"TEST:VENTANA"});
    ASSERT_TRUE(made) << made.error;
    w = std::move(made.window);
    w->open();
  }
  // An empty result means that the input was refused. The text matters for typing and choosing; a
  // press leaves it empty.
  std::optional<rt::ui::Event> input(K kind, const char* control, std::string text = {}) {
    return w->apply(make_input(kind, w->number(control), std::move(text)));
  }
  // Nothing is bound here when the window is created, so the layout's UIT: names are resolved
  // through the globals. Declared before w, it is destroyed after the window.
  rt::Bindings vars;
  std::unique_ptr<rt::ui::Window> w;
};

TEST_F(WindowTest, ShowsVariablesThroughPicturesAndTakesTypingIntoThem) {
  UIT_IMPORTE = 1234.5;
  UIT_TIPO = "Resumido";
  UIT_SALTO = 1;
  w->display();
  EXPECT_EQ(w->screen(w->number("?UIT:IMPORTE:2")), rt::format_picture("n-10.2", 1234.5));
  // Rows count from 1, and "Resumido" is the second item of the list; 0 stands for no selection.
  EXPECT_EQ(w->selected(7), 2);
  EXPECT_TRUE(w->checked(8));

  auto e = input(K::Type, "?UIT:CANTIDAD", "42");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->type, EventType::Accepted);
  EXPECT_EQ(e->control, 5);
  EXPECT_EQ(UIT_CANTIDAD.get(), 42);
}

// The smaller limit wins: of twelve typed characters the picture lets 10 through and the variable
// keeps 7, "abcdefg". In UTF-8 "ñandúes" takes nine bytes, but it is seven characters and stays
// whole.
TEST_F(WindowTest, CutsTypingToThePictureAndTheVariable) {
  struct Case {
    const char* control;
    const char* typed;
    const char* stored;
  };
  // UIT:NOMBRE holds 7 characters under a 10-character picture; sizes count characters
  const Case cases[] = {
      {"?UIT:NOMBRE", "abc", "abc"},
      {"?UIT:NOMBRE", "abcdefghijkl", "abcdefg"},
      {"?UIT:NOMBRE", "ñandúes y más", "ñandúes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    auto e = input(K::Type, c.control, c.typed);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, EventType::Accepted);
    EXPECT_EQ(UIT_NOMBRE.get().str(), c.stored);
  }
}

TEST_F(WindowTest, ANumberThatDoesNotParseKeepsTheOldValueAndIsRejected) {
  UIT_CANTIDAD = 7;
  w->display();
  for (const char* typed : {"abc", "12x"}) {
    SCOPED_TRACE(typed);
    auto e = input(K::Type, "?UIT:CANTIDAD", typed);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, EventType::Rejected);
    // The rejected text travels in the event, while the variable and the control go back to
    // showing 7.
    EXPECT_EQ(e->text, typed);
    EXPECT_EQ(UIT_CANTIDAD.get(), 7);
    EXPECT_EQ(w->screen(5), rt::format_picture("n5", 7.0));
  }
}

TEST_F(WindowTest, HiddenDisabledAndReadOnlyControlsTakeNoInput) {
  // 19 is ?Ok and 3 is ?CallLookup, the two buttons pressed next.
  w->hide(19);
  w->disable(3);
  EXPECT_FALSE(input(K::Press, "?Ok"));
  EXPECT_FALSE(input(K::Press, "?CallLookup"));
  EXPECT_FALSE(input(K::Type, "?UIT:NOMBRE:2", "x"));  // read-only
  // a control inside a hidden group is hidden with it
  w->hide(13);
  EXPECT_FALSE(w->visible(14));
  EXPECT_FALSE(input(K::Press, "?UIT:NOMBRE:2"));
  // One error is recorded for each of the four refused inputs above.
  EXPECT_EQ(headless->errors().size(), 4u);
  w->unhide(19);
  w->enable(3);
  EXPECT_EQ(input(K::Press, "?Ok")->type, EventType::Accepted);
  EXPECT_EQ(input(K::Press, "?CallLookup")->control, 3);
  // wrong sort of input for the control
  EXPECT_FALSE(input(K::Type, "?Ok", "x"));
  EXPECT_FALSE(w->apply(make_input(K::Press, 99)));
}

// Replacing the items leaves the variable alone: "Sumario" stays stored but matches no row, so the
// selection becomes 0 until something is chosen.
TEST_F(WindowTest, DropListItemsCanBeReplacedAndChosenByText) {
  UIT_TIPO = "Sumario";
  w->display();
  EXPECT_EQ(w->selected(7), 3);
  w->set_items(7, "Periodo|Empleado");
  EXPECT_EQ(w->items(7), (std::vector<std::string>{"Periodo", "Empleado"}));
  EXPECT_EQ(w->selected(7), 0);  // the value is no longer among the items
  // The match ignores case, but the item's own spelling is stored: "empleado" is typed and
  // "Empleado" kept.
  auto e = input(K::Choose, "?UIT:TIPO", "empleado");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->type, EventType::Accepted);
  EXPECT_EQ(UIT_TIPO.get().str(), "Empleado");
  EXPECT_FALSE(input(K::Choose, "?UIT:TIPO", "Sumario"));
  UserInput row = make_input(K::ChooseRow, 7);
  row.number = 1;
  ASSERT_TRUE(w->apply(row));
  EXPECT_EQ(UIT_TIPO.get().str(), "Periodo");
  // The list now has two items, so row 3 is out of range.
  row.number = 3;
  EXPECT_FALSE(w->apply(row));
}

TEST_F(WindowTest, CheckBoxesAndRadioButtonsStoreTheirValues) {
  // Each press flips the box: 0 becomes 1, then 0 again.
  auto e = input(K::Press, "?UIT:SALTO");
  EXPECT_EQ(e->type, EventType::Accepted);
  EXPECT_EQ(UIT_SALTO.get(), 1);
  input(K::Press, "?UIT:SALTO");
  EXPECT_EQ(UIT_SALTO.get(), 0);
  // a radio without a value stores its text cut to the variable: "Detallado" -> "D"
  e = input(K::Choose, "?UIT:DET_SUM", "Detallado");
  // The event names the group, control 9, and not the radio button. Its buttons are 10, 11 and 12,
  // and a button counts as checked when its own value equals the variable's.
  EXPECT_EQ(e->control, 9);
  EXPECT_EQ(UIT_DET_SUM.get().str(), "D");
  EXPECT_TRUE(w->checked(10));
  EXPECT_FALSE(w->checked(11));
  input(K::Choose, "?UIT:DET_SUM", "Ambos");
  EXPECT_EQ(UIT_DET_SUM.get().str(), "A");
  EXPECT_TRUE(w->checked(12));
  w->apply(make_input(K::Press, 11));
  EXPECT_EQ(UIT_DET_SUM.get().str(), "S");
  EXPECT_FALSE(w->checked(12));
}

TEST_F(WindowTest, ListsShowRecordsAndReportTheChosenRow) {
  // The static record layout names the fields that become the list's columns, in this order:
  // CODIGO is column 0 and VALOR column 1.
  struct Row {
    using Self = Row;
    rt::CString<5> CODIGO;
    rt::REAL VALOR = 0;
    static const rt::RecordLayout& layout() {
      static rt::RecordLayout l("ROW", {RT_F(CODIGO), RT_F(VALOR)});
      return l;
    }
  };
  std::vector<Row> rows(3);
  rows[0].CODIGO = "0001", rows[0].VALOR = 1.5;
  rows[1].CODIGO = "0002", rows[1].VALOR = -2;
  rows[2].CODIGO = "0003";
  w->show_records(15, rows);
  ASSERT_EQ(w->rows(15).size(), 3u);
  EXPECT_EQ(w->rows(15)[1][1], rt::format_picture("n-8.2", -2.0));
  // Filling the list selects its first row without any input.
  EXPECT_EQ(w->selected(15), 1);
  // The row is found by the text of its first column. Moving the selection reports NewSelection,
  // while pressing the list reports Accepted.
  auto e = input(K::Choose, "?List", "0003");
  EXPECT_EQ(e->type, EventType::NewSelection);
  EXPECT_EQ(w->selected(15), 3);
  EXPECT_FALSE(w->apply(make_input(K::ChooseRow, 15)));  // row 0
  EXPECT_EQ(input(K::Press, "?List")->type, EventType::Accepted);
}

// The same key is refused before alert() and reported after it. Enter needs no alert, since it
// acts as a press of control 19, the ?Ok button.
TEST_F(WindowTest, OnlyAlertedKeysReachTheWindowAndEnterPressesTheDefaultButton) {
  UserInput f12 = make_input(K::Key);
  f12.key = rt::ui::Key::AltF12;
  EXPECT_FALSE(w->apply(f12));
  w->alert(rt::ui::Key::AltF12);
  auto e = w->apply(f12);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->type, EventType::AlertKey);
  EXPECT_EQ(e->key, rt::ui::Key::AltF12);
  UserInput enter = make_input(K::Key);
  enter.key = rt::ui::Key::Enter;
  EXPECT_EQ(w->apply(enter)->control, 19);
}

TEST_F(WindowTest, TellsTheDisplayWhatChangedAndForgetsItsInputOnceClosed) {
  w->hide(2);
  w->set_text(1, "Empleado :");
  // Hands the changes made so far to the display, so that the view fetched next contains them.
  w->flush();
  auto v = headless->last_view("Prueba de controles");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->procedure, "TEST:VENTANA");
  EXPECT_TRUE(v->find("?UIT:NOMBRE")->hidden);
  // The view's vector counts from 0 and control numbers from 1: controls[0] is control 1, and
  // controls[14] is the list, control 15.
  EXPECT_EQ(v->controls[0].text, "Empleado :");
  EXPECT_EQ(v->controls[14].headings, (std::vector<std::string>{"Código", "Valor"}));
  rt::ui::WindowId id = w->id();
  EXPECT_TRUE(rt::ui::post_input(id, make_input(K::Press, 19)));
  EXPECT_EQ(w->next_event().control, 19);
  w->close();
  EXPECT_FALSE(rt::ui::post_input(id, make_input(K::Press, 19)));
  // A closed window does not wait for input: next_event() returns CloseWindow at once, which lets
  // an event loop end.
  EXPECT_EQ(w->next_event().type, EventType::CloseWindow);
  EXPECT_TRUE(headless->windows().back().closed);
}

// NO:HAY is first found neither among the globals nor in vars, and the error names it. Once a
// local is bound under that name the same layout works. CString<5> keeps four characters, so
// "xyz123" is stored as "xyz1".
TEST_F(WindowTest, AnUnknownVariableOrLayoutIsAnError) {
  auto p = rt::ui::parse_layout(
      R"({"module":"T3","structures":{"WINDOW":{"controls":[{"kind":"entry","use":"NO:HAY"}]}}})", "t3.json");
  ASSERT_TRUE(p.layout);
  auto made = rt::ui::Window::create(*p.layout->window("WINDOW"), vars);
  EXPECT_FALSE(made);
  EXPECT_NE(made.error.find("NO:HAY"), std::string::npos);
  rt::CString<5> local;
  vars.bind_value("NO:HAY", local);
  made = rt::ui::Window::create(*p.layout->window("WINDOW"), vars);
  ASSERT_TRUE(made);
  made.window->apply(make_input(K::Type, 1, "xyz123"));
  EXPECT_EQ(local.str(), "xyz1");
  EXPECT_FALSE(rt::ui::Window::create("NOPE", "WINDOW", vars));
}

}  // namespace
