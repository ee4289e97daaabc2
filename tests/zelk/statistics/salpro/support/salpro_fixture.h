// A small payroll for the average-salary detail: one grouping with a sign, a percentage of 50 and
// one of 0, a monthly calendar of 2024 (January to April closed, May open), a fortnight payroll
// with one closed period, and the rows of two employees.
#pragma once

#include <string>
#include <vector>

#include "rt/ui/headless.h"
#include "zelk_test_support.h"

namespace zelktest {

// Day numbers of the dates the tests use.
inline constexpr int k31Dec2023 = 81449, k01Jan2024 = 81450, k31Jan2024 = 81480, k01Feb2024 = 81481,
                     k15Feb2024 = 81495, k29Feb2024 = 81509, k01Mar2024 = 81510, k31Mar2024 = 81540,
                     k01Apr2024 = 81541, k30Apr2024 = 81570, k01May2024 = 81571, k31May2024 = 81601;

class SalproFixture : public ModuleTest {
 protected:
  void SetUp() override;

  static void set(const char* name, const std::string& value);
  static std::string global(const char* name);
  // Runs the report with the destination dialog answered "Archivo" or "MetaFile" into the test's
  // folder (base name B); stop boxes get `stop_answer`.
  void run_report(const std::string& procedure, const std::string& destino,
                  unsigned stop_answer = rt::ui::ButtonIgnore);
  std::vector<std::string> line_file() const;
  // The texts of the first page below the header.
  std::vector<std::string> first_page() const;
};

}  // namespace zelktest
