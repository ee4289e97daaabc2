// The common ground of the detailed reports by employee range: the concept and period part of
// their statements over ACU and the progress text of a row.
#pragma once

#include <string>

#include "employee_range.h"

namespace zelk {

class EmployeeRangeDetailReport : public EmployeeRangeReport {
 protected:
  // The report's own statement text, never the shared filter globals.
  std::string statement;

  void BindFilterNames(rt::Bindings& names) override { BindRangeNames(names, true); }

  // The concept range and the period range, p being the database's concatenation operator.
  static std::string concept_and_period_range(const std::string& p) { return concept_range() + acu_period_range(p); }

  // The current row's progress text, shown in the progress window.
  void ShowRow() {
    GLO_ACUMULADO = acu_row_text();
    ShowProgress(rt::clip(GLO_ACUMULADO.get().view()));
  }
};

}  // namespace zelk
