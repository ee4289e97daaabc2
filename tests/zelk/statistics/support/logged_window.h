// What the tests of the two logged windows share (the average-salary calculation, the monthly
// statistics): the run log's fixture, globals by name, a run of the window on the headless
// Display and the boxes it showed.
#pragma once

#include <string>
#include <vector>

#include "rt/registry.h"
#include "rt/text.h"
#include "salpro/support/run_log_fixture.h"
#include "vord55/globals.h"
#include "zelk/procedures.h"

namespace zelktest {

class LoggedWindowTest : public RunLogFixture {
 protected:
  void TearDown() override {
    vord55::GLO_QCL.free();
    RunLogFixture::TearDown();
  }
  static void set(const char* name, const std::string& value) {
    rt::Registry::global().find(name)->set_text(value);
  }
  static std::string global(const char* name) { return rt::clip(rt::Registry::global().find(name)->text()); }
  void run(rt::ui::Script& s, const char* procedure) {
    install(s);
    EXPECT_EQ(zelk::call_procedure(procedure), zelk::CallResult::Done);
    EXPECT_TRUE(headless->errors().empty()) << headless->errors().front();
  }
  // "text/caption" of every box shown.
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const auto& m : headless->messages())
      out.push_back(m.request.box.text + "/" + m.request.box.caption);
    return out;
  }
};

}  // namespace zelktest
