// Two reports ask for their destination at the same time on two threads: each thread's output
// options are its own.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "kep55/kep55.h"
#include "rt/paths.h"
#include "rt/thread.h"
#include "rt/ui/headless.h"
#include "support/test_support.h"

namespace kep55 {
namespace {

// Runs the dialog on two threads at once and compares what each one reads back from its globals.
// The main thread sets the paths and installs one display with two scripted windows before the
// workers start, so both draw on the same script. Which thread gets which window depends on
// scheduling, so the destinations are compared as a set.
TEST(GetDevThreads, EachThreadKeepsItsOwnDestination) {
  kep55_test::TempDir dir;
  rt::set_user_paths({dir.file("conf"), dir.file("datos"), dir.file("salida")});
  rt::ui::Script s;
  s.window("Destino del Informe").choose("?KEP:DESTINO", "Archivo").press("?Aceptar");
  s.window("Destino del Informe").choose("?KEP:DESTINO", "Email").type("?KEP:NCOPIAS", "4").press("?Aceptar");
  auto headless = std::make_shared<rt::ui::HeadlessDisplay>(s);
  rt::ui::install_display(headless);
  KEP_DESTINO = "Disco";

  struct Result {
    std::string destino, tmpfile;
    int copies = 0, request = -1;
  } a, b;
  auto report = [](const char* procedure, Result& r) {
    KEP_PROCESO = procedure;
    O_GETDEV();
    // Read inside the worker, because the main thread would see its own values; the results
    // outlive both threads thanks to the joins.
    r = {KEP_DESTINO.get().clip(), KEP_TMPFILE.get().clip(), KEP_NCOPIAS.get(), rt::GLOBALREQUEST.get()};
  };
  std::thread ta(report, "wel:acu610r", std::ref(a));
  std::thread tb(report, "wel:acu620r", std::ref(b));
  ta.join();
  tb.join();
  rt::ui::install_display(nullptr);

  EXPECT_EQ(std::set<std::string>({a.destino, b.destino}), std::set<std::string>({"Archivo", "Email"}));
  // Only the "Email" window types a number of copies, so the thread that drew it has 4 and the
  // other must still have 1.
  EXPECT_EQ(a.destino == "Email" ? a.copies : b.copies, 4);
  EXPECT_EQ(a.destino == "Email" ? b.copies : a.copies, 1);
  EXPECT_EQ(a.tmpfile, dir.file("salida") + "/wel_acu610r");
  EXPECT_EQ(b.tmpfile, dir.file("salida") + "/wel_acu620r");
  EXPECT_EQ(a.request, 0);
  EXPECT_EQ(b.request, 0);
  EXPECT_EQ(KEP_DESTINO.get(), "Disco");  // this thread's own, untouched
  EXPECT_TRUE(headless->errors().empty());
}

}  // namespace
}  // namespace kep55
