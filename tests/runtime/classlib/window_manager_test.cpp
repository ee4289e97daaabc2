/*
 * Runs a dialog against a headless display, with a scripted user, and checks the events that reach
 * it, the state its controls end in and the response Run gives back. A test usually writes a
 * Script, installs it, makes the window and runs a TestDialog over it, in that order, so that the
 * events are waiting once Run asks for them. The dialog notes what it was told, and the display
 * keeps the windows, messages and errors that the checks read afterwards. Requests and responses
 * travel through GLOBALREQUEST and GLOBALRESPONSE, which outlive a single test.
 */
#include <gtest/gtest.h>

#include "classlib_test_vars.h"
#include "rt/thread.h"
#include "test_dialog.h"

namespace {

using namespace cltest;
using rt::ui::Script;

class WindowManagerTest : public HeadlessTest {
 protected:
  // Both globals are set back to 0 because a response left by one test would otherwise still be
  // there when the next one begins.
  void SetUp() override {
    HeadlessTest::SetUp();
    rt::GLOBALREQUEST = 0;
    rt::GLOBALRESPONSE = 0;
  }
  // The check is an EXPECT because an ASSERT returns void and cannot stand in a function that has
  // a result.
  std::unique_ptr<rt::ui::Window> make() {
    auto made = rt::ui::Window::create("TESTWIN", "WINDOW", vars, {"WEL:MEN03052"});
    EXPECT_TRUE(made) << made.error;
    return std::move(made.window);
  }
  rt::Bindings vars;
};

// The typed entry is accepted before the button pressed after it, so the order is 7 for the entry,
// 17 for ?Button3 and 18 for Salir. A script may name a button by its field name or by its text.
TEST_F(WindowManagerTest, ButtonsReachTakeAcceptedAndSalirEndsCancelled) {
  Script s;
  s.window("Ventana de Prueba").type("?TST:TIPO_NOM", "0001").press("?Button3").press("Salir");
  install(s);
  auto w = make();
  TestDialog dm(*w, "Wel:men03052");
  rt::GLOBALRESPONSE = dm.Run();
  EXPECT_EQ(rt::GLOBALRESPONSE.get(), rt::RequestCancelled);
  EXPECT_EQ(dm.accepted, (std::vector<int>{7, 17, 18}));
  EXPECT_EQ(dm.typed_nomina, (std::vector<std::string>{"0001"}));
  // Ask's defaults were shown and routed
  EXPECT_EQ(dm.reports, (std::vector<std::string>{"WEL:ACU610R"}));
  EXPECT_TRUE(dm.files_closed);
  EXPECT_FALSE(w->is_open());
  ASSERT_EQ(headless->windows().size(), 1u);
  EXPECT_TRUE(headless->windows()[0].closed);
  // The last state of the controls can still be read here although the window is closed.
  EXPECT_EQ(headless->windows()[0].last.find("?TST:TIPO_INF")->value, "Detallado");
  EXPECT_TRUE(headless->errors().empty());
  EXPECT_TRUE(headless->unused_steps().empty());
}

// The close box raises no accepted event, yet Run must still report a cancel. The scene is found
// here by the procedure name instead of the window title.
TEST_F(WindowManagerTest, TheCloseBoxAlsoEndsCancelled) {
  Script s;
  s.window("WEL:MEN03052").close();
  install(s);
  auto w = make();
  TestDialog dm(*w, "Wel:men03052");
  EXPECT_EQ(dm.Run(), rt::RequestCancelled);
  EXPECT_TRUE(dm.accepted.empty());
}

TEST_F(WindowManagerTest, ADropListChoiceHidesAndShowsTheOptionControls) {
  Script s;
  s.window("Ventana de Prueba")
      .choose("?TST:TIPO_INF", "Sumario")
      .press("?Button5")  // hidden now: refused
      .press("?Button3")
      .choose("?TST:TIPO_INF", "Detallado")
      .press("?Close");
  install(s);
  auto w = make();
  TestDialog dm(*w, "Wel:men03052");
  dm.Run();
  // Five steps give four accepted events, since the press on the hidden button is refused.
  // option_controls runs parallel to this list and shows the controls as they were before each
  // event took effect, so entry 0 is still all visible.
  ASSERT_EQ(dm.accepted, (std::vector<int>{1, 17, 1, 18}));
  const std::vector<bool> all(6, true), none(6, false);
  EXPECT_EQ(dm.option_controls[0], all);   // before the first toggle
  EXPECT_EQ(dm.option_controls[1], none);  // "Informe" after "Sumario"
  EXPECT_EQ(dm.option_controls[3], all);   // "Salir" after "Detallado"
  EXPECT_EQ(dm.reports, (std::vector<std::string>{"WEL:ACU610SR"}));
  ASSERT_EQ(headless->errors().size(), 1u);
  EXPECT_NE(headless->errors()[0].find("hidden"), std::string::npos);
  // the prompt "Desde" never hides
  EXPECT_TRUE(headless->windows()[0].last.controls[9].visible);
}

TEST_F(WindowManagerTest, AltF12AsksTheSecurityQuestionAndAltF11OpensTheDocument) {
  Script s;
  s.window("Ventana de Prueba")
      .key("Alt+F12")
      .answer(rt::ui::ButtonCancel, "Define Seguridad en ZELK")
      .key("Alt+F12")
      .answer(rt::ui::ButtonYes)
      .key("Alt+F11")
      .press("?Close");
  install(s);
  auto w = make();
  TestDialog dm(*w, "Wel:men03052");
  dm.Run();
  // One level for each key: the cancelled question gives Notify, the confirmed one GoOn, and so
  // does Alt+F11, which asks nothing. Hence two messages for three keys, and one call of the
  // security editor.
  EXPECT_EQ(dm.window_levels, (std::vector<int>{rt::Level::Notify, rt::Level::GoOn, rt::Level::GoOn}));
  EXPECT_EQ(dm.security_editor, 1);
  EXPECT_EQ(dm.documents, (std::vector<std::string>{"Wel_men03052"}));
  auto msgs = headless->messages();
  ASSERT_EQ(msgs.size(), 2u);
  const auto& box = msgs[0].request.box;
  EXPECT_EQ(box.text, "Define Seguridad en ZELK| para el Procedimiento :| ? Wel:men03052");
  EXPECT_EQ(box.caption, "ZELK VERSION 3.1");
  EXPECT_EQ(box.icon, rt::ui::Icon::Information);
  EXPECT_EQ(box.buttons, unsigned(rt::ui::ButtonYes | rt::ui::ButtonCancel));
  EXPECT_EQ(box.default_button, unsigned(rt::ui::ButtonCancel));
  EXPECT_EQ(msgs[0].window, "Ventana de Prueba");
  EXPECT_TRUE(headless->errors().empty());
}

// No script is installed, because Run has to come back before any window asks for an event.
TEST_F(WindowManagerTest, InitAtTheFatalLevelNeverOpensTheWindow) {
  rt::GLOBALREQUEST = rt::RequestSelect;
  auto w = make();
  TestDialog dm(*w, "Wel:men03052");
  dm.rights = false;
  EXPECT_EQ(dm.Run(), rt::RequestCancelled);
  EXPECT_EQ(dm.Request, rt::RequestSelect);  // copied before the request was cleared
  EXPECT_EQ(rt::GLOBALREQUEST.get(), 0);
  EXPECT_TRUE(headless->windows().empty());
  EXPECT_FALSE(dm.files_closed);  // Kill ran, but no files were opened
}

TEST_F(WindowManagerTest, ANumberThatDoesNotParseIsRefusedWithABoxAndTheFocusGoesBack) {
  Script s;
  s.window("Ventana de Prueba").type("?TST:COPIAS", "dos").press("?Close");
  install(s);
  auto w = make();
  TestDialog dm(*w, "Wel:men03052");
  dm.Run();
  // The refused text leaves the variable at its earlier 1; it is not stored as 0.
  EXPECT_EQ(TST_COPIAS.get(), 1);
  EXPECT_EQ(dm.accepted, (std::vector<int>{18}));  // the rejected entry never reached TakeAccepted
  ASSERT_EQ(headless->messages().size(), 1u);
  EXPECT_NE(headless->messages()[0].request.box.text.find("\"dos\""), std::string::npos);
  EXPECT_EQ(headless->windows()[0].last.focus, 16);
}

TEST_F(WindowManagerTest, ACompletingButtonTakesTheEntriesAndEndsCompleted) {
  Script s;
  s.window("Ventana de Prueba").type("?TST:DESDE", "A100").press("Informe");
  install(s);
  auto w = make();
  TestDialog dm(*w, "Wel:men03052");
  // With this flag the report button ends the dialog as completed, so the script needs no closing
  // step.
  dm.complete_on_report = true;
  EXPECT_EQ(dm.Run(), rt::RequestCompleted);
  EXPECT_EQ(TST_DESDE.get().str(), "A100");
}

TEST_F(WindowManagerTest, LookupsGetViewOnlyWithoutRightsAndNoneInAViewOnlyWindow) {
  // Three scenes carry the same title and are used up in order, one for each window made below.
  // Each block destroys its dialog and window before the next is made.
  Script s;
  s.window("Ventana de Prueba").press("?CallLookup").press("?Close");
  s.window("Ventana de Prueba").press("?CallLookup").press("?Close");
  s.window("Ventana de Prueba").press("?CallLookup").press("Informe").press("?Close");
  install(s);
  {
    auto w = make();
    TestDialog dm(*w, "Wel:men03052");
    dm.Run();
    EXPECT_EQ(dm.lookups, (std::vector<std::pair<rt::USHORT, rt::BYTE>>{{1, rt::RequestSelect}}));
  }
  {
    auto w = make();
    TestDialog dm(*w, "Wel:men03052");
    dm.rights_sum = 0;
    dm.Run();
    EXPECT_EQ(dm.lookups, (std::vector<std::pair<rt::USHORT, rt::BYTE>>{{1, rt::RequestViewOnly}}));
  }
  {
    // The request has to be set before Run, which copies it and then clears it.
    rt::GLOBALREQUEST = rt::RequestViewOnly;
    auto w = make();
    TestDialog dm(*w, "Wel:men03052");
    dm.complete_on_report = true;
    dm.Run();
    EXPECT_TRUE(dm.lookups.empty());
    // nothing completes a window that may only be viewed
    EXPECT_TRUE(headless->windows().back().last.find("?Button3")->disabled);
    EXPECT_EQ(dm.accepted, (std::vector<int>{9, 18}));
  }
  // A plain WindowManager with no dialog behind it answers a numbered Run with a cancel.
  EXPECT_EQ(rt::WindowManager().Run(3, rt::RequestSelect), rt::RequestCancelled);
}

}  // namespace
