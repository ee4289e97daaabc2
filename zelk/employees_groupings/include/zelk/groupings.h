// Shared routines of the reports restricted to a concept grouping and of the reports by employee
// range: the grouping lines of one report run, the valuing of an accumulated row under them, the
// payroll-type filter of the driving view, and the salary per hour of an employee.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "rt/data/status.h"
#include "rt/text.h"
#include "rt/ui/window.h"
#include "zelk/report_frame.h"
#include "zelk/report_summary.h"

namespace zelk {

// One grouping line: "+" adds, any other sign subtracts; a percentage above 0 scales the value.
struct GroupingLine {
  rt::CString<5> CONCEPTO;
  rt::CString<2> SIGNO;
  rt::REAL PORCENT = 0;
};

// QCADL: the grouping lines of one report run, one per concept, in concept order. The first line
// read for a concept is the one that counts.
class GroupingQueue {
 public:
  void clear() { lines_.clear(); }
  // Adds the line unless its concept is already present; true when added.
  bool add(const GroupingLine& line);
  const GroupingLine* find(std::string_view concept_code) const;
  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  const std::map<std::string, GroupingLine>& lines() const { return lines_; }

 private:
  std::map<std::string, GroupingLine> lines_;  // key: the concept without trailing blanks
};

// Fills `queue` with the lines of grouping `agrupacion` read from CAD (whose file must be open).
// The statement is built in `scratch`, the report's own buffer. A refused statement is returned
// as is; the caller stops with "code driver_text".
rt::data::Status LoadGroupingLines(GroupingQueue& queue, std::string_view agrupacion, std::string& scratch);

// The valued row: `valor` signed and scaled, and the side it went to.
struct GroupingValue {
  bool found = false;   // the concept has a line in the grouping
  rt::REAL valor = 0;   // the value after sign and percentage (the value as read when not found)
  rt::REAL devenga = 0; // the earning (concept type "1")
  rt::REAL deduce = 0;  // the deduction (any other type)
};

// Values one accumulated row (concept, value as read from the file, CPT:TIPO) under the grouping.
GroupingValue ApplyGroupingRule(const GroupingQueue& queue, std::string_view concept_code, rt::REAL valor,
                                std::string_view cpt_tipo);

// The key-reading check of the concept-grouping window: the grouping's lines are read from CAD
// (file open) in CAD:CADLLAVE order from the grouping's first line; true at the first line with a
// concept, false at the end of the grouping (lines with a blank concept are passed over).
bool GroupingHasConceptByKey(std::string_view agrupacion);
// The text the window shows when the grouping has no concept: " Agrupacion <code> sin conceptos ".
std::string GroupingWithoutConceptsText(std::string_view agrupacion);

// How a window's grouping check tells what it found: in a box of the window, or (for a web host)
// as run-log lines.
struct GroupingCheckTelling {
  // The database refused the check's statement; true goes on with the rows that can be read
  // (none), false ends the check. A window shows the stop box and ends.
  std::function<bool(const rt::data::Status& st, const std::string& statement)> refused;
  // The grouping has no concept that is not blank.
  std::function<void(const std::string& agrupacion)> without_concepts;
};

// How a parameter window tells it: a refused statement stops with the box that shows it (the
// check ends); a grouping without concepts shows " Agrupacion <code> sin conceptos " under "Revise"
// and the focus goes back to the grouping entry.
GroupingCheckTelling WindowGroupingTelling(rt::ui::Window& window, std::string grouping_entry);

// The statement of the check on GLO:AGRUP_CPT_D.
std::string GroupingCheckStatement(std::string_view agrupacion);

// CheckGroupingConcepts, the "Informe" step of the windows over a concept grouping: the lines of
// GLO:AGRUP_CPT_D are read from CAD (file open) until the first of that grouping whose concept is
// not blank (a line of another grouping ends the search); when there is one, `report` runs on the
// window's thread, otherwise the window is told. The statement is built in `scratch`, the
// window's own buffer. True when the report ran.
bool CheckGroupingConcepts(std::string& scratch, const GroupingCheckTelling& tell,
                           const std::function<void()>& report);

// Salary per hour from the salary, the payroll type's hours per day and divisor, the history's
// percentage and the integral-salary type (first letter: "S", "D", "I"; anything else leaves it).
// A zero divisor (in either step) gives 0: the report prints 0 for that employee and goes on.
rt::REAL HourlySalary(rt::REAL salario, rt::REAL hrs_dia, rt::REAL divisor, rt::REAL porcentaje,
                      std::string_view tipo_integral);

// ComputeHourlySalary on this thread's buffers: EMP holds the employee; TNM and HSL are read
// (their files must be open); GLO:APENMB gets the display name. Returns the salary per hour.
rt::REAL ComputeHourlySalary(std::string_view tipo_integral);

// The integral-salary type from the system variable, first character only (default "N").
std::string ReadTipoIntegral();

// True for letters, digits and underscores not beginning with a digit (ASCII only).
bool IsPlainIdentifier(std::string_view name);
// The database whose CAD supplies the concepts of the employee-grouping reports, from
// "Zelk:BDDestinoCAD": the clipped name when it is a plain identifier, else blank (the payroll
// database's own CAD). The data layer still refuses a name not among its attached databases.
std::string DestinationCadDatabase();

// The employee walk of the reports by employee range: the employees of the chosen payroll type
// and class between the two codes, in code order. The statement is built in `scratch`, the
// report's own buffer (kept there for the caller's stop box and clipboard when refused). For each
// employee the EMP buffer holds the row and `per_employee` runs (the report computes the salary
// per hour and walks the employee's rows there); it returns false to end the walk early. The
// report given follows the employees with its progress.
rt::data::Status EmployeeRangeLoop(std::string& scratch, const std::function<bool()>& per_employee,
                                   StandardReport* report = nullptr);

}  // namespace zelk
