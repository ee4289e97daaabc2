// The generic driver of report case files: each test folder instantiates it over its cases/.
//
//   ZELK_REPORT_CASES(ZELK_SOURCE_DIR "/tests/zelk/accumulated/cases");
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "report_case.h"
#include "zelk_test_support.h"

namespace zelktest {

class ReportCases : public ModuleTest, public ::testing::WithParamInterface<std::string> {
 protected:
  // Loads the fixture rows and parameters, runs the procedure with the headless Display answering
  // the destination dialog (and the export window), then compares every expected block.
  void run_case(const ReportCase& c);
};

std::string case_test_name(const ::testing::TestParamInfo<std::string>& info);

}  // namespace zelktest

#define ZELK_REPORT_CASES(folder)                                                                   \
  TEST_P(ReportCases, GivesWhatTheCaseFileSays) { run_case(zelktest::parse_case(GetParam())); }     \
  INSTANTIATE_TEST_SUITE_P(Files, ReportCases, ::testing::ValuesIn(zelktest::case_files(folder)), \
                           zelktest::case_test_name);                                               \
  GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ReportCases)
