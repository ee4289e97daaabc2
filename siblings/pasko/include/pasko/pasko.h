// PASKO, the calculation library: SQL literals, system and concept variables, the row
// visibility of the current user, the employee's salary history; and its start and end.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "rt/library.h"
#include "rt/text.h"

namespace pasko {

void PASKO_INIT(rt::ErrorClass* errors, rt::INIClass* ini);
void PASKO_KILL();
rt::LibraryServices& services();

// The value as a quoted literal of the active database, to be pasted into SQL text and view
// filters: trailing blanks removed (as every text is stored and compared), each quote doubled.
// No value can end the literal. A value holding a NUL cannot be written as a literal: the answer
// is then NULL, which no comparison matches, and the refusal is reported to PASKO's error manager.
std::string FNSQLFMT(std::string_view value);

// The value of the system variable `id` in VSV (the stored text, up to 255 characters). A
// variable that is missing is created with the description, type word and default given, and
// the default is the answer. The flag byte and the two further texts are taken and not used: the
// value is read from the database at every call. When the table cannot be read or written the
// default is the answer and the error goes to PASKO's error manager.
std::string LEERVSV(std::string_view id, rt::BYTE flag, std::string_view description, std::string_view type,
                    std::string_view default_value, std::string_view extra1 = {},
                    std::string_view extra2 = {});

// The concept's variable `variable` from CVR (CVR:DATO of the concept's row of that variable, the
// first in key order); blank when the concept has none. The two texts ("No", "No") and the byte
// are taken and not used.
std::string VARCPTGEN(std::string_view concept_code, std::string_view relation, std::string_view argument,
                      std::string_view variable, rt::BYTE flag = 0);

// VARCPTGEN's answers for one run: each concept's variable is read once, when first asked. A
// report keeps one for its run, over which the variables do not change; a read that failed is
// reported, answered blank and tried again at the next call.
class ConceptVariables {
 public:
  const std::string& get(std::string_view concept_code, std::string_view variable);
  // Whether get() has this question's answer for the rest of the run (not after a failure,
  // which is asked again).
  bool settled(std::string_view concept_code, std::string_view variable) const;
  void clear();

 private:
  static std::string question(std::string_view concept_code, std::string_view variable);
  std::unordered_map<std::string, const std::string*> asked_;  // as asked -> the answer
  std::unordered_map<std::string, std::string> answers_;       // clipped, upper-cased -> CVR:DATO
};

// 0 when the current user (KEP:USUARIO) may not see the row described in this thread's
// KEP:SELFSV, else 1. A slot with rules must hold a value inside one of its ranges; a slot without
// rules, or left blank, restricts nothing. The two bytes are taken and do not weaken the rules.
// When the rules cannot be read the row is not shown.
rt::BYTE O_VERSELFSV(rt::BYTE b1, rt::BYTE b2);
// Drops this thread's copy of the visibility rules: the next O_VERSELFSV reads them again.
void ForgetVisibilityRules();

// 0 when the salary history of the employee in this thread's EMP buffer was found: the HSL buffer
// then holds the entry in force today (the latest whose start date is not after today). 1 when
// the employee has none (the HSL buffer is left as it was), 2 when it cannot be read.
rt::BYTE O_CNSHSL();

// GLO:QCAD: every line of the concept groupings (CAD) in key order, grouping and concept.
// GLO:QCPR: every payroll period (CPR) in key order, payroll type, class, year, month, period.
// Each replaces its queue in one step; a table that cannot be read is reported and leaves the
// queue empty.
void O_CARGARCAD();
void O_CARGARCPR();

// The concatenation operator of the database this thread works on (blank, and reported, when
// there is no connection). The text is taken and not used.
std::string ODRIVERPEGAR(std::string_view text);

// ---- the average salary of an employee under a concept grouping ----
//
// The rules the detail report WEL:RPTO_SALPRO prints and O_SALPRO sums, so that the report
// explains the figure: the periods of the employee's payroll whose state is not blank are read in
// year, month and period order up to the first that starts after the end date; a period counts
// when it ends after the start date and starts before the end date (both strictly). The rows are
// the employee's accumulated values, of any payroll, from the first counted period to the last
// (year, month and period joined as text). Each row of a concept of the grouping is weighted by
// the grouping line of its concept.

// The period key as the rows are compared: year in 4, month in 2 and period in 2 places.
std::string SalproPeriodKey(std::string_view ano, std::string_view mes, std::string_view periodo);
// The walk over the payroll's periods ends at this one.
bool SalproPeriodsEnd(rt::LONG f_ini, rt::LONG end);
// The period counts for the dates.
bool SalproPeriodCounts(rt::LONG f_ini, rt::LONG f_fin, rt::LONG start, rt::LONG end);
// A value under its grouping line: always times the percentage / 100 (0 % gives 0), negated only
// for the sign "-".
rt::REAL SalproWeighted(rt::REAL value, rt::REAL porcent, std::string_view signo);

// The employee's accumulated amount of the grouping between the two dates, by the rules above:
// the values (hours 0) or the hours (1). A blank grouping, a missing date, or `from` after `to`
// gives 0. Reads CAD, CPR and ACU itself (the queues loaded for the calculation window are not
// needed). A read failure is reported, answered 0 and kept as this thread's last outcome.
rt::REAL O_SALPRO(std::string_view agrupacion, std::string_view empleado, std::string_view tipo_nom,
                  std::string_view clase_nom, rt::LONG from, rt::LONG to, rt::BYTE hours);
// How this thread's last O_SALPRO ended: false when it could not read what it needed.
bool SalproLastRead();

}  // namespace pasko
