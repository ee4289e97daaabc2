// BuildClassificationFilter: the window step that turns the selected entries of GLO:QCL into the
// condition GLO:FILTRADO and the order GLO:ORDEN that a classified report pastes into its
// statement. Three forms, each with its own texts to the blank:
//   AccumulatedValues  the annual concept summary (ACU): the concept and month range, " And "
//                      between entries, the whole condition upper-cased, the concept order after
//                      the entries;
//   AverageSalary      the average-salary window (EMP): employee, payroll type and classes up to
//                      the chosen one, " And ", "EMP.EMPLEADO" after the entries, upper-cased;
//   MonthlyStatistics  the monthly statistics (EMP): the employee range, " AND ", "  >= ", ":" in
//                      a column turned into ".", not upper-cased; the entries are counted.
// Values reach the texts only through FNSQLFMT, the concatenation operator only after the data
// layer checked it; a column text is used only when admitted_column() takes it. The payroll pair
// compares its two columns joined with the operator against bounds of type and class joined.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "zelk/classification.h"

namespace zelk {

enum class FilterForm { AccumulatedValues, AverageSalary, MonthlyStatistics };

// What a window's range condition is made of; each form reads its own.
struct FilterRanges {
  std::string cpt_d, cpt_h, ano_d, mes_d, ano_h, mes_h;  // AccumulatedValues
  std::string e_d, e_h, tipo_nom, clase_nom;             // the employee forms
  std::string concat;                                    // the database's operator, already checked
};

struct BuiltFilter {
  std::string filtrado, orden;
  long selected = 0;    // entries with priority above 0
  std::string refusal;  // why nothing may run; empty when the texts are good
  bool ok() const { return refusal.empty(); }
};

// The longest condition or order text (CSTRING(10040)); a longer one is refused, never cut.
inline constexpr std::size_t kFilterTextLimit = 10039;

// The two texts of the form from the entries in queue order (priority above 0 take part).
BuiltFilter build_classification_filter(FilterForm form, const std::vector<QCL>& entries,
                                        const FilterRanges& ranges);

// The window step: GLO:QCL and the form's globals into GLO:FILTRADO and GLO:ORDEN (the monthly
// form also counts GLO:NRO_CLASIF). A refused text is told in a box ("Atencion") and leaves both
// texts empty; a concatenation operator the data layer refuses shows the stop box. True when the
// report may run.
bool BuildClassificationFilter(FilterForm form);

// The condition or order text as a report pastes it into its statement: every ":" outside the
// quoted literals turned into "." ("EMP:AREA" gives "EMP.AREA"); a value holding ":" keeps it.
std::string ColumnsInDotForm(std::string_view text);

// An employee form's condition is remembered as one the builder produced (zelk/built_selection.h),
// so that a report can tell a selection of its own from any other text in GLO:FILTRADO.

}  // namespace zelk
