// O_CNSHSL: the salary history entry of the employee in the EMP buffer that is in force today.
#include "pasko/pasko.h"
#include "report.h"
#include "rt/data/connection.h"
#include "rt/data/file.h"
#include "rt/date.h"
#include "vord55/tables_payroll.h"

namespace pasko {

rt::BYTE O_CNSHSL() {
  const std::string employee = rt::clip(vord55::EMP.EMPLEADO.view());
  if (employee.empty()) return 1;
  const rt::data::TableDef& def = vord55::HSL_Record::table();
  rt::data::Status st;
  auto c = rt::data::thread_connection(st);
  std::unique_ptr<rt::data::Cursor> cur;
  if (c) cur = c->prepare("SELECT " + def.select_list() + " FROM HSL WHERE HSL.EMPLEADO = ?", st);
  if (!cur) {
    detail::report(st.code,
                   "No se pudo leer la historia salarial del empleado " + employee + ": " + st.message(),
                   "HSL");
    return 2;
  }
  cur->bind_text(0, employee);
  const rt::LONG today = rt::today();
  vord55::HSL_Record row, best;
  bool found = false;
  for (;;) {
    rt::data::Step s = cur->step();
    if (s == rt::data::Step::End) break;
    if (s == rt::data::Step::Error) {
      detail::report(
          cur->status().code,
          "No se pudo leer la historia salarial del empleado " + employee + ": " + cur->status().message(),
          "HSL");
      return 2;
    }
    rt::data::fill_record(def, &row, *cur);
    // An entry without a start date has always been in force; one that starts later is not yet.
    if (row.F_INICIAL > today) continue;
    if (!found || row.F_INICIAL > best.F_INICIAL) best = row;
    found = true;
  }
  if (!found) return 1;
  vord55::HSL = best;
  return 0;
}

}  // namespace pasko
