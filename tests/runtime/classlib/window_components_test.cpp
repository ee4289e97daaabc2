/*
 * Plays scripted scenes against a test window and checks the resizer, the translator and the
 * toolbar through what the display last showed and what the dialog recorded. A scene goes through
 * run(), which installs a new display, makes the window and the dialog, lets `configure` set the
 * dialog up and then runs it. Expected positions are worked out from the window's own definition,
 * so they follow a change of the layout. One test loads translation tables straight from a
 * temporary file, with no window.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "classlib_test_vars.h"
#include "test_dialog.h"

namespace {

using namespace cltest;
using rt::ui::Rect;
using rt::ui::Script;

class ComponentsTest : public HeadlessTest {
 protected:
  // Runs the test window through `scene` and answers its last view.
  rt::ui::WindowView run(Script s) {
    install(std::move(s));
    auto made = rt::ui::Window::create("TESTWIN", "WINDOW", vars, {"TEST:COMP"});
    EXPECT_TRUE(made);
    window = std::move(made.window);
    dialog = std::make_unique<TestDialog>(*window, "test:comp");
    // Between construction and Run, because Init reads the settings that `configure` changes.
    configure(*dialog);
    dialog->Run();
    // The display is new for each call, so a second run in one test does not see the windows of
    // the first.
    return headless->windows().back().last;
  }
  std::function<void(TestDialog&)> configure = [](TestDialog&) {};
  rt::Bindings vars;
  std::unique_ptr<rt::ui::Window> window;
  std::unique_ptr<TestDialog> dialog;
};

TEST_F(ComponentsTest, TheResizerKeepsControlsInProportionToTheWindow) {
  const rt::ui::WindowDef& def = *rt::ui::find_window("TESTWIN", "WINDOW");
  Rect w0 = def.rect;
  Script s;
  s.window("TEST:COMP").resize(w0.w * 2, w0.h * 2).press("?Close");
  auto v = run(s);
  // Controls are numbered from 1 but the view's list starts at 0, so control 17 is controls[16],
  // and 19 and 20 below are at 18 and 19.
  Rect b0 = def.control(17)->rect, b = v.controls[16].rect;
  EXPECT_EQ(b, (Rect{b0.x * 2, b0.y * 2, b0.w * 2, b0.h * 2}));
  // a control in a group keeps its place inside the group as the group grows
  Rect g0 = def.control(19)->rect, c0 = def.control(20)->rect;
  Rect g = v.controls[18].rect, c = v.controls[19].rect;
  EXPECT_EQ(g, (Rect{g0.x * 2, g0.y * 2, g0.w * 2, g0.h * 2}));
  // The offset from the group's corner doubles too, which would fail if the inner control were
  // scaled from any other origin.
  EXPECT_EQ(c.x - g.x, (c0.x - g0.x) * 2);
  EXPECT_EQ(c.y - g.y, (c0.y - g0.y) * 2);
}

TEST_F(ComponentsTest, SpreadMovesControlsButKeepsTheirSizeAndTheMinimumSizeHolds) {
  const rt::ui::WindowDef& def = *rt::ui::find_window("TESTWIN", "WINDOW");
  Rect w0 = def.rect, b0 = def.control(17)->rect;
  configure = [](TestDialog& d) { d.resize_strategy = rt::WindowResizeClass::AppSpread; };
  Script s;
  // Only the width grows, threefold: x is expected at three times its value, while y and the
  // control's own size stay.
  s.window("TEST:COMP").resize(w0.w * 3, w0.h).press("?Close");
  auto v = run(s);
  EXPECT_EQ(v.controls[16].rect, (Rect{b0.x * 3, b0.y, b0.w, b0.h}));

  // The second run makes a new dialog, so it is back at the AppResize default with only the
  // minimum set. Asking for half the size must then leave the control at its original place and
  // size.
  configure = [](TestDialog& d) { d.resize_min = 1; };
  Script small;
  small.window("TEST:COMP").resize(w0.w / 2, w0.h / 2).press("?Close");
  v = run(small);
  EXPECT_EQ(v.controls[16].rect, b0);
}

TEST_F(ComponentsTest, TheTranslatorIsTheIdentityUntilItHasATable) {
  rt::TranslatorClass t;
  t.Init();
  EXPECT_EQ(t.TranslateString("Salir"), "Salir");
  // The dialog keeps a pointer to `t`, which is why the table can be filled after this run and
  // take effect in the next.
  configure = [&](TestDialog& d) { d.translator_item = &t; };
  Script s;
  s.window("TEST:COMP").press("?Close");
  auto v = run(s);
  EXPECT_EQ(v.title, "Ventana de Prueba");

  t.AddTranslation("Salir", "Exit");
  t.AddTranslation("Ventana de Prueba", "Test window");
  t.AddTranslation("Detallado", "Detailed");
  Script s2;
  // The button is pressed by its translated text, while the list entry is still chosen by its
  // untranslated value.
  s2.window("TEST:COMP").choose("?TST:TIPO_INF", "Sumario").press("Exit");
  v = run(s2);
  EXPECT_EQ(v.title, "Test window");
  EXPECT_EQ(v.find("?Close")->text, "Exit");
  // drop-list items are values the code compares, never translated
  EXPECT_EQ(v.find("?TST:TIPO_INF")->items[0], "Detallado");
  EXPECT_TRUE(headless->errors().empty());
  t.Kill();
  EXPECT_EQ(t.size(), 0u);
}

TEST(Translator, LoadsATableAndRefusesABrokenOne) {
  namespace fs = std::filesystem;
  // The process id keeps test programs running at the same time from writing to one file.
  fs::path p = fs::temp_directory_path() / ("zelk_translate_" + std::to_string(::getpid()) + ".txt");
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded. Comment and blank lines add no entry, and only the first equals sign divides:
  // "Salir=Exit=now" maps Salir to "Exit=now".
  std::ofstream(p) << "# títulos\n\nInforme=Report\nSalir=Exit=now\n";
  rt::TranslatorClass t;
  std::string error;
  ASSERT_TRUE(t.LoadTable(p.string(), &error)) << error;
  EXPECT_EQ(t.TranslateString("Informe"), "Report");
  EXPECT_EQ(t.TranslateString("Salir"), "Exit=now");
  EXPECT_EQ(t.TranslateString("Informe "), "Informe ");  // whole texts only
  std::ofstream(p) << "Informe\n";
  EXPECT_FALSE(t.LoadTable(p.string(), &error));
  EXPECT_NE(error.find(":1:"), std::string::npos);
  fs::remove(p);
  // The file is gone by now, so this covers a missing table after the broken one. The two entries
  // of the first load must survive both.
  EXPECT_FALSE(t.LoadTable(p.string(), &error));
  EXPECT_EQ(t.size(), 2u);  // a failed load changes nothing
}

// Keeps the actions in the order they arrive, so a test can compare the whole sequence.
struct Moves : rt::ToolbarTarget {
  std::vector<rt::ToolbarAction> seen;
  void TakeToolbar(rt::ToolbarAction a) override { seen.push_back(a); }
};

TEST_F(ComponentsTest, TheToolbarHandsNavigationKeysToItsTarget) {
  Moves target;
  configure = [&](TestDialog& d) { d.toolbar.SetTarget(&target); };
  Script s;
  // Alt+F11 sits between navigation keys to show that it is left out of the target's list without
  // disturbing the End key after it.
  s.window("TEST:COMP").key("Down").key("PageDown").key("Home").key("Alt+F11").key("End").press("?Close");
  run(s);
  EXPECT_EQ(target.seen, (std::vector<rt::ToolbarAction>{rt::ToolbarAction::Down, rt::ToolbarAction::PageDown,
                                                         rt::ToolbarAction::Top, rt::ToolbarAction::Bottom}));
  EXPECT_EQ(dialog->documents.size(), 1u);  // other keys still reach the window
}

}  // namespace
