// The fixture of the PASKO tests: a payroll database of the whole schema in a fresh folder, PASKO
// started with an error manager whose reports the test reads, and the user "ana".
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rt/data/backend.h"
#include "rt/error.h"
#include "vord55/fixture.h"

namespace pasko_test {

class PaskoTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  rt::data::Connection& conn();
  void exec(const std::string& sql);
  // The texts the error manager was given, oldest first.
  std::vector<std::string> reports() const;

  std::string dir;
  std::unique_ptr<vord55::Fixture> db;
  std::unique_ptr<rt::ErrorClass> errors;
};

}  // namespace pasko_test
