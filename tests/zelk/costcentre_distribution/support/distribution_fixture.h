// What the window and statement tests of the accumulation and distribution reports share: the
// parameter globals by name, the shared code table of the cost centres, a window run on the
// test's thread, and the classification queue left empty after each test.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "kep55/kep55.h"
#include "rt/registry.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace zelktest {

class DistributionTest : public ModuleTest {
 protected:
  void TearDown() override {
    vord55::GLO_QCL.free();
    ModuleTest::TearDown();
  }
  static std::string global(const char* name) { return rt::Registry::global().find(name)->text(); }
  static void set(const char* name, const char* value) { rt::Registry::global().find(name)->set_text(value); }
  static void set(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) set(name, value);
  }
  // The level "Ccosto" (kept per company or not) and its shared codes.
  void cost_centre_codes(std::initializer_list<const char*> codes, const char* per_company = "0") {
    add("DTR", {{"INDICE", "Ccosto"}, {"IND_CIA", per_company}});
    for (const char* c : codes) add("DTS", {{"INDICE", "Ccosto"}, {"CODIGO", c}});
  }
  // Runs the window with the script on this thread; its response.
  rt::BYTE run_window(const char* procedure, rt::ui::Script& s) {
    s.on_message("no forma parte de esta versión", rt::ui::ButtonOk);
    install(s);
    EXPECT_EQ(zelk::call_procedure(procedure), zelk::CallResult::Done);
    return rt::GLOBALRESPONSE.get();
  }
  // A hiding rule of `key` for each named control; the window opened and closed shows exactly
  // the controls of those numbers hidden.
  void expect_rules_hide(const char* window, const char* title, const char* key,
                         const std::vector<std::pair<const char*, int>>& ruled) {
    for (const auto& [name, number] : ruled) rule(key, name, "1", "");
    rt::ui::Script s;
    s.window(title).close();
    run_window(window, s);
    const rt::ui::WindowView v = *headless->last_view(title);
    std::vector<bool> hidden(v.controls.size() + 1, false);
    for (const auto& [name, number] : ruled) hidden[static_cast<std::size_t>(number)] = true;
    for (std::size_t n = 1; n <= v.controls.size(); ++n) EXPECT_EQ(v.controls[n - 1].hidden, hidden[n]) << n;
  }
  // The script's "Informe" starts the report of `key` from the window: the report reaches its
  // destination dialog (cancelled here) with no box shown; the script then closes the window.
  void expect_report_started(const char* window, rt::ui::Script& s, const char* key) {
    grant(key);
    kep55::KEP_PROCESO = "";
    s.window("Destino del Informe").press("?Cancelar");
    EXPECT_EQ(run_window(window, s), rt::RequestCancelled);
    EXPECT_EQ(kep55::KEP_PROCESO.get().str(), key);
    EXPECT_TRUE(headless->messages().empty());
    EXPECT_TRUE(headless->unused_steps().empty());
  }
};

}  // namespace zelktest
