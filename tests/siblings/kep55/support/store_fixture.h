// The fixture of the rights, dialog and page tests: a payroll database of the whole schema in a
// temporary folder, the user context of a clerk, and a headless Display that a test scripts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "rt/data/backend.h"
#include "rt/ui/headless.h"
#include "test_support.h"
#include "vord55/fixture.h"

namespace kep55_test {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh headless Display answering with `script`.
  void install(rt::ui::Script script);
  // The calling thread's connection to the fixture's database.
  rt::data::Connection& conn();
  // Exactly one row of a statement's first column as text ("" when there is no row).
  std::string scalar(const std::string& sql);
  // The texts of the boxes shown so far, in order.
  std::vector<std::string> box_texts() const;

  std::unique_ptr<TempDir> dir;
  std::unique_ptr<vord55::Fixture> db;
  std::shared_ptr<rt::ui::HeadlessDisplay> headless;
};

}  // namespace kep55_test
