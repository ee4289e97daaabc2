// Variables the test layouts bind, and a fixture that installs a fresh headless Display.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "rt/global.h"
#include "rt/ui/headless.h"

namespace uitest {

extern rt::Global<rt::CString<8>> UIT_NOMBRE;  // 7 characters
extern rt::Global<rt::LONG> UIT_CANTIDAD;
extern rt::Global<rt::REAL> UIT_IMPORTE;
extern rt::Global<rt::CString<21>> UIT_TIPO;
extern rt::Global<rt::BYTE> UIT_SALTO;
extern rt::Global<rt::CString<2>> UIT_DET_SUM;  // one character
extern rt::Global<rt::BYTE> UIT_AVANCE;

void reset_vars();

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_vars();
    install(rt::ui::Script{});
  }
  void TearDown() override { rt::ui::install_display(nullptr); }
  void install(rt::ui::Script script) {
    headless = std::make_shared<rt::ui::HeadlessDisplay>(std::move(script));
    rt::ui::install_display(headless);
  }
  std::shared_ptr<rt::ui::HeadlessDisplay> headless;
};

}  // namespace uitest
