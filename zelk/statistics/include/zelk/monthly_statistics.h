// The monthly statistics by structure: the first month of the columns, the calendar dates of the
// run, the month columns QPER and ZELK:DISRMPTOACUMES, which adds one accumulated row into the
// queues QRT (value, concept, employee), QRC (value) and QRCP (value, concept) of its thread.
#pragma once

#include <string>
#include <string_view>

#include "rt/text.h"

namespace zelk {

// The month columns: at most 13; the fourteenth column holds their total.
inline constexpr long kMonthColumns = 13;

// The first year and month of `months` consecutive months that end with the cut-off: four and two
// zero-filled digits. False (nothing set) for a blank cut-off year or a number of months outside
// 1 to 13.
bool FirstMonth(std::string_view anofin, std::string_view mesfin, long months, std::string& anoini,
                std::string& mesini);
// The window's step: GLO:ANOINI and GLO:MESINI from GLO:ANOFIN, GLO:MESFIN and GLO:NROMESES.
void ComputeFirstMonth();

// GLO:F_INICIAL and GLO:F_FINAL: the earliest first day of any payroll's periods in the first
// month and the latest last day in the cut-off month; a month without calendar rows gives its
// own first or last calendar day. With `trace` the line " FECHA INICIAL ... FECHA FINAL ..." goes
// to the run log. A refused statement is copied to the clipboard and shows the stop box with its
// error number; false then.
bool ComputePeriodDates(bool trace);

// QPER of this thread: columns 1 to `months` from the first month (period YYYYMM, heading
// "JUN 2019"), the others blank, the fourteenth "TOTALES"; with `trace` a run-log line per column
// and one after them.
void FillMonthColumns(std::string_view anoini, std::string_view mesini, long months, bool trace);
// The column (1 to 13) whose period is the year and month; 0 when none. `periodo` gets the
// period, blank when none.
int FindMonthColumn(std::string_view ano, std::string_view mes, std::string& periodo);

// The trace level "Zelk:RptAcuMensual": read once for a report run on its thread, and at every
// call of ZELK:DISRMPTOACUMES outside one.
int MonthlyTraceLevel();
class MonthlyRunTrace {
 public:
  MonthlyRunTrace();
  ~MonthlyRunTrace();
  MonthlyRunTrace(const MonthlyRunTrace&) = delete;
  MonthlyRunTrace& operator=(const MonthlyRunTrace&) = delete;
  int level() const { return level_; }

 private:
  int level_;
  MonthlyRunTrace* outer_;
  friend int MonthlyTraceLevel();
};

// ZELK:DISRMPTOACUMES: the employee in EMP, the accumulated row in ACU and its concept in CPT
// added into the month column of the row and the total of its classification value, concept
// and employee. The value is the employee's value of the last selected level; its description
// comes from the level's table. GLO:RPMTO, GLO:CAMRPMTO and GLO:DESCPMTO are left blank.
void ZELK_DISRMPTOACUMES();

}  // namespace zelk
