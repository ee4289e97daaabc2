/*
 * Checks with real threads that the menu starts each chosen procedure and does not wait for it.
 * The registered body records its thread and then holds until the test reports the menu closed;
 * the test waits for both bodies, releases them and counts them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "rt/thread.h"
#include "zelk/procedures.h"
#include "zelk/reports_menu.h"
#include "zelk_test_support.h"

namespace {

using ReportsMenuThreads = zelktest::ModuleTest;

TEST_F(ReportsMenuThreads, EachChoiceStartsItsProcedureOnANewThreadWithoutWaiting) {
  // Shared with the procedure's body, which the table keeps after the test.
  struct Seen {
    std::mutex m;
    std::condition_variable cv;
    bool menu_closed = false;
    std::vector<std::thread::id> threads;
    int outlived_menu = 0;
  };
  auto seen = std::make_shared<Seen>();
  zelk::register_procedure("WEL:MEN03052", [seen](std::string_view) {
    std::unique_lock lock(seen->m);
    seen->threads.push_back(std::this_thread::get_id());
    seen->cv.notify_all();
    // Held until the menu has closed: a menu that waited for its item would never get there.
    if (seen->cv.wait_for(lock, std::chrono::seconds(10), [&] { return seen->menu_closed; }))
      ++seen->outlived_menu;
  });
  grant("welk:Mnu");
  rt::ui::Script s;
  s.window("Módulo de Informes").press("Por &Períodos entre Rangos").press("?InformesAcumuladosEnelPeríodo");
  install(s);
  zelk::call_procedure("WELK:MNU");
  {
    std::unique_lock lock(seen->m);
    // The menu has already returned here. If a body never comes, the wait ends after ten seconds
    // and the count below fails.
    seen->cv.wait_for(lock, std::chrono::seconds(10), [&] { return seen->threads.size() == 2; });
    seen->menu_closed = true;
    seen->cv.notify_all();
  }
  // Both bodies must have ended before their results are read.
  ASSERT_TRUE(rt::wait_for_threads(10000));
  std::lock_guard lock(seen->m);
  ASSERT_EQ(seen->threads.size(), 2u);
  EXPECT_NE(seen->threads[0], seen->threads[1]);
  EXPECT_NE(seen->threads[0], std::this_thread::get_id());
  EXPECT_EQ(seen->outlived_menu, 2);
  EXPECT_TRUE(headless->errors().empty());
  EXPECT_TRUE(headless->unused_steps().empty());
}

}  // namespace
