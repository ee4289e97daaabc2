// Two parameter windows on two threads at once, each driven by its own scene: neither sees the
// other's events, boxes or values.
#include <gtest/gtest.h>

#include <thread>

#include "classlib_test_vars.h"
#include "rt/thread.h"
#include "test_dialog.h"

namespace {

using namespace cltest;

struct WindowRun {
  explicit WindowRun(std::string p) : procedure(std::move(p)) {}
  std::string procedure;
  std::vector<std::string> typed;
  std::vector<int> accepted;
  int security = 0;
  rt::BYTE response = 0;
  rt::BYTE thread_response = 0;
};

// The payroll entry is bound to a variable of the window's own, so what one window's user types
// can only show up in that window.
void run_window(WindowRun& r) {
  rt::CString<5> nomina;
  rt::Bindings vars;
  vars.bind_value("TST:TIPO_NOM", nomina);
  auto made = rt::ui::Window::create("TESTWIN", "WINDOW", vars, {r.procedure});
  ASSERT_TRUE(made);
  TestDialog dm(*made.window, r.procedure);
  rt::GLOBALREQUEST = 0;
  rt::GLOBALRESPONSE = dm.Run();
  r.typed = dm.typed_nomina;
  r.accepted = dm.accepted;
  r.security = dm.security_editor;
  r.response = dm.Response;
  r.thread_response = rt::GLOBALRESPONSE.get();
}

TEST(WindowManagerThreads, TwoWindowsRunAtOnceWithoutDisturbingEachOther) {
  constexpr int kSteps = 40;
  rt::ui::Script s;
  auto& a = s.window("TEST:A");
  auto& b = s.window("TEST:B");
  for (int i = 0; i < kSteps; ++i) {
    a.type("?TST:TIPO_NOM", "A" + std::to_string(i));
    b.type("?TST:TIPO_NOM", "B" + std::to_string(i));
    if (i % 10 == 0) {
      a.key("Alt+F12").answer(rt::ui::ButtonYes);
      b.key("Alt+F12").answer(rt::ui::ButtonCancel);
    }
  }
  a.press("?Close");
  b.press("?Close");
  auto headless = std::make_shared<rt::ui::HeadlessDisplay>(s);
  rt::ui::install_display(headless);

  WindowRun ra("TEST:A"), rb("TEST:B");
  rt::GLOBALRESPONSE = 9;  // this thread's own value stays
  std::thread ta([&] { run_window(ra); });
  std::thread tb([&] { run_window(rb); });
  ta.join();
  tb.join();

  for (WindowRun* r : {&ra, &rb}) {
    SCOPED_TRACE(r->procedure);
    ASSERT_EQ(r->typed.size(), std::size_t(kSteps));
    for (int i = 0; i < kSteps; ++i) EXPECT_EQ(r->typed[i], r->procedure.substr(5) + std::to_string(i));
    EXPECT_EQ(r->accepted.back(), 18);
    EXPECT_EQ(r->response, rt::RequestCancelled);
    EXPECT_EQ(r->thread_response, rt::RequestCancelled);
  }
  EXPECT_EQ(ra.security, kSteps / 10);
  EXPECT_EQ(rb.security, 0);
  EXPECT_EQ(rt::GLOBALRESPONSE.get(), 9);
  EXPECT_TRUE(headless->errors().empty());
  EXPECT_TRUE(headless->unused_steps().empty());
  for (auto& m : headless->messages())
    EXPECT_EQ(m.answer, m.window.empty() ? 0u
                                         : (m.request.box.text.find("TEST:A") != std::string::npos
                                                ? unsigned(rt::ui::ButtonYes)
                                                : unsigned(rt::ui::ButtonCancel)));
  rt::ui::install_display(nullptr);
}

}  // namespace
