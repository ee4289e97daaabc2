// Web calls beside other work: two calls of one user at once (they share one result file), and a
// web call on one thread while a clerk's window on another shows its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "kep55/kep55.h"
#include "rt/thread.h"
#include "support/web_call.h"
#include "zelk/procedures.h"

namespace {

using namespace zelktest;

class WebCallThreads : public WebCallFixture {};

TEST_F(WebCallThreads, TwoCallsOfOneUserRunOneAfterTheOther) {
  average_concept("0001", "0");
  web_call(request(k01Mar2024, k31Mar2024));
  const auto alone = result();
  ASSERT_EQ(alone.size(), 5u);
  rt::BYTE responses[2] = {0, 0};
  std::string logs[2];
  auto call = [&](int k) {
    kep55::set_thread_host_name("Quib.exe");
    rt::GLOBALRESPONSE = 0;
    zelk::call_procedure("ZEL:WINO_SALPRO91", request(k01Mar2024, k31Mar2024));
    responses[k] = rt::GLOBALRESPONSE.get();
  };
  for (int round = 0; round < 5; ++round) {
    std::thread a(call, 0), b(call, 1);
    a.join();
    b.join();
    EXPECT_EQ(responses[0], rt::RequestCompleted);
    EXPECT_EQ(responses[1], rt::RequestCompleted);
    EXPECT_EQ(result(), alone);  // whole, never two calls' lines mixed or one emptied by the other
  }
  // The log is the last call's whole trace, never two calls' lines mixed.
  EXPECT_EQ(log().size(), 10u);
}

TEST_F(WebCallThreads, AWebCallNeverHidesAWindowOnAnotherThread) {
  kep55::clear_thread_host_name();
  grant("wel:WinO_SalPro");
  rt::ui::Script s;
  s.window("Detalles Salario Promedio").key("Alt+F12").answer(rt::ui::ButtonCancel, "Define Seguridad").press("Salir");
  install(s);
  rt::BYTE web_response = 0;
  std::thread clerk([] { zelk::call_procedure("WEL:WINO_SALPRO"); });
  std::thread host([&] {
    kep55::set_thread_host_name("Quib.exe");
    rt::GLOBALRESPONSE = 0;
    zelk::call_procedure("ZEL:WINO_SALPRO91", request(k01Mar2024, k31Mar2024));
    web_response = rt::GLOBALRESPONSE.get();
  });
  clerk.join();
  host.join();
  EXPECT_EQ(web_response, rt::RequestCompleted);
  const auto windows = headless->windows();
  ASSERT_EQ(windows.size(), 1u);  // the clerk's window; nothing of the web call
  EXPECT_EQ(windows[0].procedure, "WEL:WINO_SALPRO");
  const auto boxes = headless->messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].request.box.text.find("Define Seguridad"), std::string::npos);
  EXPECT_TRUE(headless->unused_steps().empty());
}

}  // namespace
