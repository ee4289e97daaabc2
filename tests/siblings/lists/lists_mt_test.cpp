/*
 * Runs four selection lists at the same time, each on its own thread and fifteen times over, and
 * checks that every run ended on the row its script asked for. One script, installed before the
 * threads start, holds the scenes for all of them. The threads only count their good runs; the
 * checks are made on the main thread after the joins.
 */
#include <gtest/gtest.h>

#include <thread>

#include "foska/foska.h"
#include "list_fixture.h"
#include "rt/thread.h"
#include "telvin/telvin.h"
#include "vord55/tables_payroll.h"

namespace {

using liststest::ListTest;

// Lists on four threads at once, each many times over: every thread has its own record buffers,
// request codes, connection and window, and gets exactly the rows its own script chose.
TEST_F(ListTest, ListsOnSeveralThreadsDoNotDisturbEachOther) {
  constexpr int kRounds = 15;
  // Each thread writes only its own worker's count, and the main thread reads it after join(), so
  // the count needs no lock.
  struct Worker {
    const char* list;
    const char* typed;
    void (*run)();
    std::string (*chosen)();
    const char* expected;
    int good = 0;
  };
  // The expected row is the first at or after the typed key: 0400 lands on 0500 and E21 on E210.
  std::vector<Worker> workers = {
      {"NOM:SLCNOM", "02",
       [] {
         vord55::NOM.TIPO_NOM = "01";
         telvin::NOM_SLCNOM();
       },
       [] { return vord55::NOM.TIPO_NOM.str() + vord55::NOM.CLASE_NOM.str(); }, "0201"},
      {"NOM:SLCCPR1", "2024",
       [] {
         vord55::CPR.TIPO_NOM = "02", vord55::CPR.CLASE_NOM = "01";
         telvin::NOM_SLCCPR1();
       },
       [] { return vord55::CPR.TIPO_NOM.str() + vord55::CPR.ANO.str() + vord55::CPR.MES.str(); }, "02202401"},
      {"FSK:SLCCPT", "0400", [] { foska::FSK_SLCCPT(); }, [] { return vord55::CPT.CONCEPTO.str(); }, "0500"},
      {"FSK:SLCEMPN", "E21", [] { foska::FSK_SLCEMPN(); },
       [] { return vord55::EMP.EMPLEADO.str() + " " + vord55::EMP.NOMBRE.str(); }, "E210 Nombre 210"},
  };
  rt::ui::Script script;
  for (const Worker& w : workers)
    for (int i = 0; i < kRounds; ++i)
      script.window(w.list).key("Down").type("?Locator", w.typed).press("?Select");
  install(script);

  std::vector<std::thread> threads;
  for (Worker& w : workers)
    threads.emplace_back([&w] {
      for (int i = 0; i < kRounds; ++i) {
        // The buffers keep the row of the round before, which would let a run that chose nothing
        // pass as good.
        liststest::clear_buffers();
        rt::GLOBALREQUEST = rt::RequestSelect;
        w.run();
        if (rt::GLOBALRESPONSE.get() == rt::RequestCompleted && w.chosen() == w.expected) ++w.good;
      }
    });
  for (auto& t : threads) t.join();

  for (const Worker& w : workers) EXPECT_EQ(w.good, kRounds) << w.list;
  EXPECT_TRUE(headless->errors().empty()) << headless->errors().front();
  EXPECT_TRUE(headless->unused_steps().empty());
  // Four lists by fifteen rounds make sixty windows.
  EXPECT_EQ(headless->windows().size(), workers.size() * kRounds);
  // the main thread's buffers were never touched
  EXPECT_EQ(vord55::NOM.TIPO_NOM.str(), "");
  EXPECT_EQ(vord55::EMP.EMPLEADO.str(), "");
}

}  // namespace
