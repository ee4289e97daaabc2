// What the window and statement tests of the accumulation and distribution reports share: the
// parameter globals by name, the shared code table of the cost centres, a window run on the
// test's thread, and the classification queue left empty after each test.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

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
};

}  // namespace zelktest
