// The fixture of the report tests: the test database, a fresh headless Display and the process
// printer reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "rptcls_fixture.h"
#include "rt/report/printer.h"
#include "rt/ui/headless.h"

namespace rptcls {

// The display is installed per test, while the printer is reset both before and after, since it is
// one object for the whole process.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install(rt::ui::Script{});
    rt::report::Printer::global().reset();
  }
  void TearDown() override {
    rt::ui::install_display(nullptr);
    rt::report::Printer::global().reset();
  }
  void install(rt::ui::Script s) {
    headless = std::make_shared<rt::ui::HeadlessDisplay>(std::move(s));
    rt::ui::install_display(headless);
  }
  // Only the texts of the message boxes, without their titles, in the order the display kept them.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (auto& m : headless->messages()) out.push_back(m.request.box.text);
    return out;
  }
  // Joins the pages in queue order, so a text can be counted over the whole report.
  static std::vector<std::string> all_texts(const RunResult& r) {
    std::vector<std::string> out;
    for (auto& p : r.delivered) out.insert(out.end(), p.begin(), p.end());
    return out;
  }
  // Compares whole texts: "Total" does not count "Total Grupo".
  static long count_of(const std::vector<std::string>& v, const std::string& s) {
    return std::count(v.begin(), v.end(), s);
  }

  // Made with the fixture, before SetUp, so each test has a database of its own.
  TestDb db;
  std::shared_ptr<rt::ui::HeadlessDisplay> headless;
};

}  // namespace rptcls
