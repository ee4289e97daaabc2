// Variables of the test window, and a fixture with a fresh headless Display.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "rt/global.h"
#include "rt/ui/headless.h"

namespace cltest {

extern rt::Global<rt::CString<21>> TST_TIPO_INF;
extern rt::Global<rt::CString<21>> TST_CLASIF_INF;
extern rt::Global<rt::BYTE> TST_SINNOM;
extern rt::Global<rt::CString<5>> TST_TIPO_NOM;
extern rt::Global<rt::CString<5>> TST_CLASE_NOM;
extern rt::Global<rt::CString<21>> TST_DESDE;
extern rt::Global<rt::CString<21>> TST_HASTA;
extern rt::Global<rt::SHORT> TST_COPIAS;

void reset_vars();

// The variables are reset before the display goes in, and SetUp installs an empty script, so
// `headless` is set by the time a test body runs.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_vars();
    install(rt::ui::Script{});
  }
  void TearDown() override { rt::ui::install_display(nullptr); }
  // Puts a new display in place of the installed one. A test calls it again to play another scene,
  // after which `headless` answers for the newest display alone.
  void install(rt::ui::Script script) {
    headless = std::make_shared<rt::ui::HeadlessDisplay>(std::move(script));
    rt::ui::install_display(headless);
  }
  std::shared_ptr<rt::ui::HeadlessDisplay> headless;
};

}  // namespace cltest
