// Grouping lines, the grouping rule, the payroll-type filter and the salary per hour.
#include "zelk/groupings.h"

#include <cmath>

#include "pasko/pasko.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"

namespace zelk {

// Turns payroll values into signed, weighted amounts by grouping, and salaries into a rate per
// hour. LoadGroupingLines has to fill the queue before ApplyGroupingRule looks concepts up in it;
// adding and finding both clip the code, so padding makes no difference. The database work goes
// through shared record buffers (CAD, EMP, TNM, HSL), so a call overwrites what they held.
// ComputeHourlySalary works on the employee already in EMP, which is where EmployeeRangeLoop
// leaves each row before it runs its callback.
bool GroupingQueue::add(const GroupingLine& line) {
  return lines_.try_emplace(rt::clip(line.CONCEPTO.view()), line).second;
}

// The pointer leads into the queue's own storage, so it must not be kept across a reload; an
// unknown code gives null.
const GroupingLine* GroupingQueue::find(std::string_view concept_code) const {
  auto it = lines_.find(rt::clip(concept_code));
  return it == lines_.end() ? nullptr : &it->second;
}

rt::data::Status LoadGroupingLines(GroupingQueue& queue, std::string_view agrupacion, std::string& scratch) {
  using namespace vord55;
  // Emptied before the query, so a refused statement cannot leave the lines of an earlier grouping
  // behind.
  queue.clear();
  scratch = "SELECT * FROM CAD  WHERE  CAD.AGRUPACION = " + pasko::FNSQLFMT(agrupacion) + " AND " +
            " CAD.CONCEPTO > " + pasko::FNSQLFMT(" ") + " ORDER BY CAD.CONCEPTO";
  if (rt::data::Status st = Access_CAD.set_sql(rt::clip(scratch)); !st) return st;
  rt::data::Step step;
  while ((step = Access_CAD.next()) == rt::data::Step::Row) {
    GroupingLine line;
    line.CONCEPTO = CAD.CONCEPTO.view();
    line.SIGNO = CAD.SIGNO.view();
    line.PORCENT = CAD.PORCENT;
    // A repeated concept keeps its first line; the later one is dropped without an error.
    queue.add(line);
  }
  // The loop ends both at the last row and on a failed read; only the kept step tells them apart.
  if (step == rt::data::Step::Error)
    return rt::data::Status::error(Access_CAD.error_code(), Access_CAD.driver_error_text());
  return {};
}

GroupingValue ApplyGroupingRule(const GroupingQueue& queue, std::string_view concept_code, rt::REAL valor,
                                std::string_view cpt_tipo) {
  GroupingValue out;
  out.valor = valor;
  const GroupingLine* line = queue.find(concept_code);
  // A concept outside the grouping keeps its value unchanged, with found still false.
  if (!line) return out;
  out.found = true;
  // Every sign but "+" negates, a blank one included. With valor 200, sign "-" and PORCENT 50 the
  // value becomes -200, then -100; a PORCENT of zero or less leaves it whole.
  if (line->SIGNO.view() != "+") out.valor = out.valor * -1.0;
  if (line->PORCENT > 0) out.valor = (line->PORCENT / 100.0) * out.valor;
  if (cpt_tipo == "1")
    out.devenga = out.valor;
  else
    out.deduce = out.valor;
  return out;
}

bool GroupingHasConceptByKey(std::string_view agrupacion) {
  using namespace vord55;
  const std::string code = rt::clip(agrupacion);
  Access_CAD.clear_low();
  CAD.AGRUPACION = code;
  if (!Access_CAD.set(CAD_CADLLAVE)) return false;
  while (Access_CAD.next() == rt::data::Step::Row) {
    if (rt::clip(CAD.AGRUPACION.view()) != code) return false;
    if (!rt::clip(CAD.CONCEPTO.view()).empty()) return true;
  }
  return false;
}

std::string GroupingWithoutConceptsText(std::string_view agrupacion) {
  return " Agrupacion " + std::string(agrupacion) + " sin conceptos ";
}

rt::REAL HourlySalary(rt::REAL salario, rt::REAL hrs_dia, rt::REAL divisor, rt::REAL porcentaje,
                      std::string_view tipo_integral) {
  // Salary 2400 with 8 hours and divisor 30 gives 2400 / 240 = 10 per hour. At 30 percent, "S"
  // makes that 7, "D" about 7.69 and "I" about 14.29; other letters leave 10.
  const double d = hrs_dia * divisor;
  if (d == 0 || !std::isfinite(d)) return 0;
  double s = salario / d;
  if (porcentaje > 0) {
    const std::string t = rt::upper(rt::clip(tipo_integral));
    const double p = porcentaje / 100;
    if (t == "S") {
      s = s * (1 - p);
    } else if (t == "D") {
      s = (1 + p) == 0 ? 0 : s / (1 + p);
    } else if (t == "I") {
      s = (1 - p) == 0 ? 0 : s / (1 - p);
    }
  }
  return std::isfinite(s) ? s : 0;
}

rt::REAL ComputeHourlySalary(std::string_view tipo_integral) {
  using namespace vord55;
  GLO_APENMB = EmployeeDisplayName(EMP.APELLIDO.view(), EMP.NOMBRE.view());
  Access_TNM.clear();
  TNM.TIPO_NOM = EMP.TIPO_NOM.view();
  // A payroll type that is not found leaves hours and divisor at zero, and HourlySalary then
  // answers 0.
  if (!Access_TNM.Fetch(TNM_TNMLLAVE)) Access_TNM.clear();
  Access_HSL.clear();
  if (pasko::O_CNSHSL() != 0) Access_HSL.clear();
  return HourlySalary(HSL.SALARIO, TNM.HRS_DIA, TNM.DIVISOR, HSL.PORCENTAJE, tipo_integral);
}

rt::data::Status EmployeeRangeLoop(std::string& scratch, const std::function<bool()>& per_employee,
                                   StandardReport* report) {
  using namespace vord55;
  using pasko::FNSQLFMT;
  scratch = " SELECT * FROM EMP  WHERE  EMP.TIPO_NOM   = " + FNSQLFMT(GLO_TIPO_NOM.get().view()) + " and " +
            " EMP.CLASE_NOM  = " + FNSQLFMT(GLO_CLASE_NOM.get().view()) + " and " +
            " EMP.EMPLEADO  >= " + FNSQLFMT(GLO_E_D.get().view()) + " and " +
            " EMP.EMPLEADO <= " + FNSQLFMT(GLO_E_H.get().view()) + " ORDER BY EMP.EMPLEADO";
  if (rt::data::Status st = Access_EMP.set_sql(scratch); !st) return st;
  if (report) report->FollowProgress(Access_EMP, scratch);
  rt::data::Step step;
  // A callback that returns false ends the run with a success status, so the caller sees an error
  // only when the statement or a read failed.
  while ((step = report ? report->NextRow(Access_EMP) : Access_EMP.next()) == rt::data::Step::Row)
    if (!per_employee()) return {};
  if (step == rt::data::Step::Error)
    return rt::data::Status::error(Access_EMP.error_code(), Access_EMP.driver_error_text());
  return {};
}

bool IsPlainIdentifier(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

std::string DestinationCadDatabase() {
  const std::string name =
      rt::clip(pasko::LEERVSV("Zelk:BDDestinoCAD", 0, "Utiliza Base Datos de Destino CAD", "Alfanumerica", ""));
  return IsPlainIdentifier(name) ? name : std::string();
}

std::string ReadTipoIntegral() {
  const std::string v = pasko::LEERVSV("HSL:TIPO_INTEGRAL", 0, "Tipo de Salario Integral", "Alfanumerica", "N");
  // Room for one character and the terminator, so only the first letter of the setting survives:
  // "Si" becomes "S".
  rt::CString<2> first;
  first = v;
  return std::string(first.view());
}

}  // namespace zelk
