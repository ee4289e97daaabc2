/*
 * Drives windows, message boxes, previews and the clipboard on a display without a screen and
 * checks what came back. A test that needs input builds a Script of scenes and rules and installs
 * it before it opens its window; next_event() then plays the steps of the matching scene as events
 * and stores their values in the bound variables. A message box gets its answer from a scene step,
 * a rule or its own default. A step that fails does not throw but adds to headless->errors(), so
 * tests check that list beside the recorded windows, messages, files and previews.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "rt/thread.h"
#include "rt/ui/display.h"
#include "rt/ui/window.h"
#include "ui_test_vars.h"

namespace {

using namespace uitest;
using rt::ui::Button;
using rt::ui::EventType;

// Runs a window's loop until it is closed; the events it took, in order.
std::vector<rt::ui::Event> run(rt::ui::Window& w) {
  // CloseWindow itself is kept as the last event, so the sizes the callers check include it. The
  // guard returns after 1000 events from a window that keeps delivering them without closing.
  std::vector<rt::ui::Event> seen;
  for (int guard = 0; guard < 1000; ++guard) {
    rt::ui::Event e = w.next_event();
    seen.push_back(e);
    if (e.type == EventType::CloseWindow) break;
  }
  return seen;
}

std::unique_ptr<rt::ui::Window> open(const char* structure, const char* procedure = "TEST:PROC") {
  // Static, so the bindings outlive any window made here. They are empty: the controls of the
  // UITEST layout reach variables such as UIT_NOMBRE without an entry in them.
  static rt::Bindings vars;
  auto made = rt::ui::Window::create("UITEST", structure, vars, {procedure});
  EXPECT_TRUE(made) << made.error;
  made.window->open();
  return std::move(made.window);
}

using HeadlessDisplayTest = HeadlessTest;

TEST_F(HeadlessDisplayTest, AScriptDrivesAWindowByControlNamesAndTexts) {
  rt::ui::Script s;
  // The scene names the window by its title, matched without regard to case: the title is "Prueba
  // de controles".
  s.window("prueba de controles")
      .type("?UIT:NOMBRE", "Ana")
      .choose("?UIT:TIPO", "Sumario")
      .check("?UIT:SALTO", true)
      .focus("?UIT:IMPORTE")
      .press("&Abrir")  // a menu item by its text
      .press("?Nadie")  // no such control: a script error, the run goes on
      .press("Salir");
  install(s);
  auto w = open("WINDOW");
  auto seen = run(*w);
  // Seven steps give six events, because ?Nadie yields none, and the closing event makes seven. So
  // "Salir", the seventh step, is found at index 5.
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_EQ(seen[0].control, 2);
  EXPECT_EQ(seen[1].control, 7);
  EXPECT_EQ(seen[2].control, 8);
  EXPECT_EQ(seen[3].type, EventType::Selected);
  // The menu item and the button pressed later leave the focus where the focus step put it.
  EXPECT_EQ(w->focus(), 6);
  EXPECT_EQ(seen[4].control, 22);
  EXPECT_EQ(seen[5].control, 20);                   // "Salir" is an ordinary button here
  EXPECT_EQ(seen[6].type, EventType::CloseWindow);  // the scene is used up
  EXPECT_EQ(UIT_NOMBRE.get().str(), "Ana");
  EXPECT_EQ(UIT_TIPO.get().str(), "Sumario");
  EXPECT_EQ(UIT_SALTO.get(), 1);
  ASSERT_EQ(headless->errors().size(), 1u);
  EXPECT_NE(headless->errors()[0].find("?Nadie"), std::string::npos);
  // The failed press of ?Nadie counts as used; it is reported as an error and not a second time as
  // a leftover step.
  EXPECT_TRUE(headless->unused_steps().empty());
}

TEST_F(HeadlessDisplayTest, AWindowWithoutScriptIsClosedWhenItWaits) {
  auto w = open("WINDOW");
  auto seen = run(*w);
  ASSERT_EQ(seen.size(), 1u);
  // A scene number of -1 marks a window that no scene matched.
  EXPECT_EQ(headless->windows().at(0).scene, -1);
}

TEST_F(HeadlessDisplayTest, ScenesAreTakenByProcedureNameInOrder) {
  rt::ui::Script s;
  // The scene of TEST:B stands first but holds up nobody: a window takes the next unused scene of
  // its own procedure. The first TEST:A window gets ?CallLookup, control 3; the second, asking as
  // "test:a", gets ?Close, control 20.
  s.window("TEST:B").press("?Ok");
  s.window("TEST:A").press("?CallLookup");
  s.window("TEST:A").press("?Close");
  install(s);
  auto a1 = open("WINDOW", "TEST:A");
  EXPECT_EQ(run(*a1)[0].control, 3);
  auto a2 = open("WINDOW", "test:a");
  EXPECT_EQ(run(*a2)[0].control, 20);
  EXPECT_EQ(headless->unused_steps(), (std::vector<std::string>{"TEST:B: press ?Ok"}));
}

TEST_F(HeadlessDisplayTest, MessageBoxesAreAnsweredByStepRuleOrDefault) {
  rt::ui::Script s;
  // The text given to answer() must occur in the box. "Seguridad" does, so the first box gets Yes;
  // "otra cosa" does not, so the same box shown again falls back to its default, Cancel.
  s.window("Prueba de controles")
      .answer(rt::ui::ButtonYes, "Seguridad")
      .answer(rt::ui::ButtonNo, "otra cosa");
  s.on_message("Empleado no existe", rt::ui::ButtonOk);
  install(s);
  auto w = open("WINDOW");
  rt::ui::MessageBox box{"Define Seguridad| para :| ? x", "ZELK VERSION ", rt::ui::Icon::Information,
                         rt::ui::ButtonYes | rt::ui::ButtonCancel, rt::ui::ButtonCancel};
  EXPECT_EQ(rt::ui::message(box), rt::ui::ButtonYes);
  // the next step expects another text: the box gets its default, the mismatch is a script error
  EXPECT_EQ(rt::ui::message(box), rt::ui::ButtonCancel);
  EXPECT_EQ(headless->errors().size(), 1u);
  // the unused answer step is reported when the window waits
  run(*w);
  EXPECT_EQ(headless->errors().size(), 2u);
  // Closed before the next boxes are shown, so that they have no owning window; their request then
  // carries owner 0.
  w->close();
  // boxes of a thread without a window: rules, else the default
  EXPECT_EQ(rt::ui::message("Empleado no existe 0001", "", rt::ui::Icon::Question), rt::ui::ButtonOk);
  // a default that is not among the buttons falls back to the first one
  EXPECT_EQ(rt::ui::message("x", "", rt::ui::Icon::None, rt::ui::ButtonRetry | rt::ui::ButtonCancel,
                            rt::ui::ButtonOk),
            rt::ui::ButtonRetry);
  auto msgs = headless->messages();
  ASSERT_EQ(msgs.size(), 4u);
  // Each "|" of the text starts a new line, and the blanks after it are kept.
  EXPECT_EQ(msgs[0].request.lines, (std::vector<std::string>{"Define Seguridad", " para :", " ? x"}));
  EXPECT_EQ(msgs[0].window, "Prueba de controles");
  EXPECT_EQ(msgs[0].request.owner, w->id());
  // The scripted flag tells an answer from the script apart from a default. Box 2 shows why it is
  // needed: its rule answers Ok, which could as well have been the default.
  EXPECT_TRUE(msgs[0].scripted);
  EXPECT_FALSE(msgs[1].scripted);
  EXPECT_EQ(msgs[2].request.owner, 0u);
  EXPECT_TRUE(msgs[2].scripted);
  EXPECT_FALSE(msgs[3].scripted);
  EXPECT_EQ(headless->errors().size(), 2u);
}

TEST_F(HeadlessDisplayTest, AStaleAnswerIsIgnored) {
  rt::ui::answer_message(987654, rt::ui::ButtonOk);  // no such box: nothing happens
  EXPECT_EQ(rt::ui::message("hola"), rt::ui::ButtonOk);
  // This box exists but already has its answer, Ok; the late Cancel must not overwrite the record.
  rt::ui::answer_message(headless->messages().back().request.id, rt::ui::ButtonCancel);
  EXPECT_EQ(headless->messages().back().answer, rt::ui::ButtonOk);
}

TEST_F(HeadlessDisplayTest, ClipboardAndOfferedFilesAreRecorded) {
  rt::ui::set_clipboard("SELECT * FROM ACU");
  rt::ui::set_clipboard("SELECT 2");
  EXPECT_EQ(rt::ui::clipboard(), "SELECT 2");
  EXPECT_EQ(headless->clipboard_writes().size(), 2u);
  rt::ui::display().offer_file("/tmp/x.syt", "Archivo");
  EXPECT_EQ(headless->files().at(0).first, "/tmp/x.syt");
}

TEST_F(HeadlessDisplayTest, TheStopBoxGoesOnOrEndsThroughTheHostsHandler) {
  std::vector<std::string> ended;
  // The handler is shared by the whole process and captures a local by reference, so it has to be
  // taken out again before this test returns.
  rt::ui::set_end_handler([&](const std::string& text) { ended.push_back(text); });
  rt::ui::Script s;
  s.on_message("primera", rt::ui::ButtonIgnore);
  install(s);
  EXPECT_NO_THROW(rt::ui::stop_box("primera: tabla ACU no existe"));
  EXPECT_TRUE(ended.empty());
  // unanswered, the box ends: an unattended run never passes a refused statement for success
  try {
    // The unanswered box first hands its text to the handler and then throws, so control does not
    // come back to the caller. The try block, rather than EXPECT_THROW, lets the code of the
    // exception be checked too.
    rt::ui::stop_box("segunda: sintaxis");
    ADD_FAILURE() << "the stop box went on";
  } catch (const rt::RuntimeStop& e) {
    EXPECT_EQ(e.code(), rt::ui::kEndRequested);
  }
  EXPECT_EQ(ended, (std::vector<std::string>{"segunda: sintaxis"}));
  auto box = headless->messages().back().request.box;
  EXPECT_EQ(box.buttons, unsigned(rt::ui::ButtonAbort | rt::ui::ButtonIgnore));
  EXPECT_EQ(box.icon, rt::ui::Icon::Hand);
  rt::ui::set_end_handler(nullptr);
}

TEST_F(HeadlessDisplayTest, ATimerWindowRunsOnItsTimerAndTicksWaitForIt) {
  rt::ui::Script s;
  s.window("Generando Reportes...").ticks(3).press("?Progress:Cancel");
  install(s);
  auto w = open("ProgressWindow");
  EXPECT_EQ(w->timer(), 10);  // as the layout gives it
  std::vector<EventType> types;
  // Four calls are counted out instead of using run(): a timer window gets no CloseWindow at the
  // end of its scene, so run() would go on to its guard.
  for (int i = 0; i < 4; ++i) {
    types.push_back(w->next_event().type);
    // Work longer than the interval, as on a loaded machine: the scripted "Cancel" still comes
    // after the third tick and not after a timer more.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  EXPECT_EQ(types, (std::vector<EventType>{EventType::Timer, EventType::Timer, EventType::Timer,
                                           EventType::Accepted}));
  // at the end of its scene a timer window is not closed; it keeps ticking
  EXPECT_EQ(w->next_event().type, EventType::Timer);
}

// A preview with one command. The script finds it by its caption "Exportacion" and passes back its
// id, -1025, which is kept in taken.
struct FakePreview : rt::ui::PreviewModel {
  std::string title() const override { return "Vista previa"; }
  std::string procedure() const override { return "WEL:ACU610R"; }
  int page_count() const override { return 3; }
  std::vector<Command> commands() const override { return {{-1025, "Exportacion"}}; }
  void take_command(int id) override { taken.push_back(id); }
  std::vector<int> taken;
};

TEST_F(HeadlessDisplayTest, PreviewsAreAnsweredFromTheirScene) {
  rt::ui::Script s;
  s.preview("WEL:ACU610R").command("Exportacion").command("Zoom").print();
  install(s);
  FakePreview p;
  // The scene is matched by procedure(), and its steps run in order: "Exportacion" reaches
  // take_command(), "Zoom" is recorded as an error without ending the scene, and print gives the
  // answer.
  EXPECT_EQ(rt::ui::display().show_preview(p), rt::ui::PreviewAnswer::Print);
  EXPECT_EQ(p.taken, (std::vector<int>{-1025}));
  EXPECT_EQ(headless->errors().size(), 1u);  // "Zoom" is no command
  // no scene: closed without printing
  EXPECT_EQ(rt::ui::display().show_preview(p), rt::ui::PreviewAnswer::Close);
  // Both showings are recorded, also the one that had no scene.
  EXPECT_EQ(headless->previews().size(), 2u);
}

TEST(HeadlessScript, ReadsTheJsonFormAndRefusesMalformedOnes) {
  std::string error;
  auto s = rt::ui::Script::from_json(R"({"scenes": [
      {"window": "En rangos de Periodos", "steps": [
        {"type": "?GLO:ANO_D", "text": "2024"}, {"choose": "?GLO:TIPO_INF", "text": "Sumario"},
        {"row": "?List", "number": 2}, {"check": "?GLO:SINNOM", "on": false}, {"key": "Alt+F12"},
        {"answer": "Cancel", "expect": "Define Seguridad"}, {"ticks": 2}, {"resize": [400, 300]},
        {"press": "?Close"}, {"close": true}]},
      {"preview": "WEL:ACU610R", "steps": [{"command": "Exportacion"}, {"print": true}]}],
    "messages": [{"contains": "no existe", "answer": "Ok"}]})",
                                     &error);
  ASSERT_TRUE(s) << error;
  ASSERT_EQ(s->scenes().size(), 2u);
  const auto& steps = s->scenes()[0].steps();
  ASSERT_EQ(steps.size(), 10u);
  // Steps keep the order of the JSON array, so index 3 is the check, 4 the key and 5 the answer,
  // whose button name has become a button value.
  EXPECT_EQ(rt::ui::describe(steps[0]), "type \"2024\" into ?GLO:ANO_D");
  EXPECT_EQ(steps[3].on, false);
  EXPECT_EQ(steps[4].key, rt::ui::Key::AltF12);
  EXPECT_EQ(steps[5].button, unsigned(rt::ui::ButtonCancel));
  EXPECT_TRUE(s->scenes()[1].preview());
  EXPECT_EQ(s->rules().at(0).button, unsigned(rt::ui::ButtonOk));

  // Refused are a top level that is no object, a scene naming neither window nor preview, an
  // unknown step, key or button, and a type step without its text. Cut to 32 bits, the three large
  // numbers would pass for ordinary ones: 4294967298 becomes 2, -4294967000 becomes 296 and
  // 4294967297 becomes 1.
  for (const char* bad : {R"([1])", R"({"scenes": [{"steps": []}]})",
                          R"({"scenes": [{"window": "x", "steps": [{"jump": 1}]}]})",
                          R"({"scenes": [{"window": "x", "steps": [{"key": "F13"}]}]})",
                          R"({"scenes": [{"window": "x", "steps": [{"type": "?A"}]}]})",
                          R"({"messages": [{"contains": "x", "answer": "Maybe"}]})",
                          // numbers no int holds are refused, never cut down to another
                          R"({"scenes": [{"window": "x", "steps": [{"row": "?L", "number": 4294967298}]}]})",
                          R"({"scenes": [{"window": "x", "steps": [{"resize": [400, -4294967000]}]}]})",
                          R"({"scenes": [{"window": "x", "steps": [{"ticks": 4294967297}]}]})"}) {
    SCOPED_TRACE(bad);
    // Cleared so that a message left by the previous case cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(rt::ui::Script::from_json(bad, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
