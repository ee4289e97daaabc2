// ZELK:DISRMPTOACUMES: one accumulated row of an employee added into the month columns of his
// classification value, of the value's concept and of the employee within the concept. The
// structure code, the company of the row and the company level are ZELK:DISRMPTO's.
#include <string>
#include <vector>

#include "rt/number.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/group_texts.h"
#include "zelk/monthly_statistics.h"
#include "zelk/procedures.h"
#include "zelk/run_log.h"

namespace zelk {

using namespace vord55;

namespace {

std::string plain(double v) {
  return RunLogNumber(v);
}

// The description of the employee's value of one level; `current` when the name has no table.
std::string DescribeClassificationValue(const QCL& e, const std::string& valor, const std::string& current) {
  // Tries the payroll, then the code tables, then the structure levels. A known table whose code
  // has no row answers blank, which replaces the earlier description; `current` survives only when
  // the name or its index is unknown.
  const std::string name = rt::upper(e.CLASIFICA.clip());
  if (name == "NOMINA") {
    Access_NOM.clear();
    // The payroll key has two parts, which is why it is not handled by CodeTableDescription.
    NOM.TIPO_NOM = EMP.TIPO_NOM.view();
    NOM.CLASE_NOM = EMP.CLASE_NOM.view();
    if (!Access_NOM.TryFetch(NOM_NOMLLAVE)) Access_NOM.clear();
    return NOM.DESCRIPCION.clip();
  }
  // The last branch also catches names without a table. That does no harm: CodeTableDescription
  // decides by name and gives no value for them.
  const std::string code = name == "RELACION LABORAL"       ? EMP.REL_LABORAL.str()
                           : name == "RELACION SINDICAL"    ? EMP.REL_SINDICAL.str()
                           : name == "CAJA DE COMPENSACION" ? EMP.CDG_CCF.str()
                           : name == "OFICIO"               ? EMP.OFICIO.str()
                                                            : EMP.TIPO_CONTRATO.str();
  if (std::optional<std::string> d = CodeTableDescription(name, code)) return *d;
  if (!IsStructureLevelName(name)) return current;
  // DescribeStructureValue: the level as its sort key names it.
  StructureElement el;
  if (!ReadStructureElement(e.ORD_CLASIFICA.view(), valor, GLO_CIA_TRC.get().view(), el)) return current;
  return el.descripcion;
}

// The fourteen amounts of an entry after their labels (" QRT:GRVAL:VAL1  " .. " QRT:GRVAL:TOTAL ").
std::string amounts(const std::string& queue, const MonthValues& v) {
  // Columns 1 to 13 sit at indexes 0 to 12 and the total at 13. The second blank after a one-digit
  // number keeps the labels equally wide.
  std::string s;
  for (int n = 1; n <= 13; ++n)
    s += " " + queue + ":GRVAL:VAL" + std::to_string(n) + (n < 10 ? "  " : " ") + plain(v[n - 1]);
  return s + " " + queue + ":GRVAL:TOTAL " + plain(v[13]);
}

// The row being added.
struct MonthlyRow {
  std::string employee, campot, descpmto, concepto, periodo_acu, periodo;
  // Counted from 1; 0 means that the row's month has no column.
  int posicion = 0;
  double valor = 0;
  bool trace = false;
};

// Adds the row's amount into its column and the total of the entry `set_key` names; a new entry
// gets `describe` and goes to its key's place. Answers " ADD " for a new entry, " PUT " otherwise.
template <class R, class SetKey, class Describe>
const char* add_amount(rt::Queue<R>& q, const rt::Key<R>& key, const MonthlyRow& row, SetKey set_key,
                       Describe describe) {
  // Needs posicion from 1 to 13, since it indexes GRVAL directly. With posicion 3 and valor 500,
  // GRVAL[2] and the total in GRVAL[13] both grow by 500. The entry is left in the queue's buffer,
  // where the caller's trace line reads it.
  q.clear();
  set_key(q.buffer);
  if (q.get(key)) {
    q.buffer.GRVAL[row.posicion - 1] += row.valor;
    q.buffer.GRVAL[13] += row.valor;
    q.put();
    return " PUT ";
  }
  // Cleared again so that the new entry starts with blank texts and zero amounts in the other
  // columns. `describe` runs only here, so an entry keeps the texts of the first row that created
  // it.
  q.clear();
  set_key(q.buffer);
  describe(q.buffer);
  q.buffer.GRVAL[row.posicion - 1] = row.valor;
  q.buffer.GRVAL[13] = row.valor;
  q.add_sorted(key);
  return " ADD ";
}

// The finest of the three groupings: value, concept and employee. The other two keys drop the
// employee, or both employee and concept.
const rt::Key<QRT_Record>& qrt_key() {
  static const rt::Key<QRT_Record> k{"QRT:CAMPOT", "QRT:CONCEPTO", "QRT:EMPLEADO"};
  return k;
}
const rt::Key<QRC_Record>& qrc_key() {
  static const rt::Key<QRC_Record> k{"QRC:CAMPOT"};
  return k;
}
const rt::Key<QRCP_Record>& qrcp_key() {
  static const rt::Key<QRCP_Record> k{"QRCP:CAMPOT", "QRCP:CONCEPTO"};
  return k;
}

// Takes the amount from ACU and the texts from CPT and EMP, so those buffers must already hold the
// row being added. The same amount goes into three queues, which keeps their totals in step: 100
// and 50 from two employees with the same value and concept make two QRT entries, but one QRCP and
// one QRC entry of 150.
void AccumulateMonthlyValue(MonthlyRow& r) {
  // Also fills r.periodo, which is used in the trace lines.
  r.posicion = FindMonthColumn(ACU.ANO.view(), ACU.MES.view(), r.periodo);
  r.concepto = ACU.CONCEPTO.clip();
  r.periodo_acu = ACU.ANO.clip() + ACU.MES.clip();
  r.valor = ACU.VALOR;
  const std::string periodo = rt::String<6>(r.periodo).str();
  const std::string cpt = CPT.DESCRIPCION.clip();
  auto log = [&](const std::string& line) {
    if (r.trace) AppendRunLog(line);
  };
  // Logged before the column is checked, so a trace also shows the rows that are then left out.
  log(" Para empleado " + r.employee + " QRT LOC:CAMPOT " + r.campot + " GLO:DESCPMTO " +
      GLO_DESCPMTO.get().clip() + " ACU:CONCEPTO " + r.concepto + " CPT:DESCRIPCION " + cpt +
      " ACU:EMPLEADO " + ACU.EMPLEADO.clip() + " PERIODO ACU " + r.periodo_acu + " VALOR " + plain(r.valor) +
      " PERIODO " + periodo);
  // A row of a month without a column counts nowhere.
  if (r.posicion == 0) return;
  const std::string where = " PERIODO ACU " + r.periodo_acu + " PERIODO " + periodo + " POSICION " +
                            std::to_string(r.posicion) + " VALOR " + plain(r.valor);

  rt::Queue<QRT_Record>& qrt = QRT.get();
  const char* done = add_amount(
      qrt, qrt_key(), r,
      [&](QRT_Record& e) {
        e.CAMPOT = r.campot;
        e.CONCEPTO = r.concepto;
        e.EMPLEADO = r.employee;
      },
      [&](QRT_Record& e) {
        e.DESCRIPT = r.descpmto;
        e.NOMBRE = EMP.APELLIDO.clip() + " " + EMP.NOMBRE.clip();
      });
  log(done + std::string("QRT CAMPO ") + qrt.buffer.CAMPOT.clip() + " CONCEPTO " +
      qrt.buffer.CONCEPTO.clip() + " QRT:DESCRIPT " + qrt.buffer.DESCRIPT.clip() + " EMPLEADO " +
      qrt.buffer.EMPLEADO.clip() + where + amounts("QRT", qrt.buffer.GRVAL));

  log(" Para empleado " + r.employee + " GRABA QRC LOC:CAMPOT " + r.campot + " LOC:DESCPMTO " + r.descpmto +
      " PERIODO ACU " + r.periodo_acu + " VALOR " + plain(r.valor));
  // Keyed by the value alone, so amounts of different concepts are added together here.
  rt::Queue<QRC_Record>& qrc = QRC.get();
  done = add_amount(
      qrc, qrc_key(), r, [&](QRC_Record& e) { e.CAMPOT = r.campot; },
      [&](QRC_Record& e) { e.DESCRIPT = r.descpmto; });
  log(done + std::string("QRC CAMPO ") + qrc.buffer.CAMPOT.clip() + " DESCRIPCION " +
      qrc.buffer.DESCRIPT.clip() + where + amounts("QRC", qrc.buffer.GRVAL));

  log(" Para empleado " + r.employee + " GRABA QRCP LOC:CAMPOT " + r.campot + " ACU:CONCEPTO " + r.concepto +
      " CPT:DESCRIPCION " + cpt + " PERIODO ACU " + r.periodo_acu + " VALOR " + plain(r.valor) + " PERIODO " +
      periodo);
  // The value's concept over all its employees; the concept's own description is kept beside the
  // value's.
  rt::Queue<QRCP_Record>& qrcp = QRCP.get();
  done = add_amount(
      qrcp, qrcp_key(), r,
      [&](QRCP_Record& e) {
        e.CAMPOT = r.campot;
        e.CONCEPTO = r.concepto;
      },
      [&](QRCP_Record& e) {
        e.DESCRIPT = r.descpmto;
        e.CPTDESCIP = cpt;
      });
  log(done + std::string("QRCP CAMPO ") + qrcp.buffer.CAMPOT.clip() + " CONCEPTO " +
      qrcp.buffer.CONCEPTO.clip() + " DESCRIPCION " + qrcp.buffer.CPTDESCIP.clip() + where +
      amounts("QRCP", qrcp.buffer.GRVAL));
}

}  // namespace

// Unlike ZELK_DISRMPTO, this does not join the levels into one group value: each level kept
// overwrites the one before, so the row is counted under the last. EMP, ACU and CPT must be in
// place before the call.
void ZELK_DISRMPTOACUMES() {
  GLO_RPMTO = "";
  GLO_DESCPMTO = "";
  GLO_CAMRPMTO = "";
  GLO_STRING99 = "Definida";
  MonthlyRow row;
  // Only level 2 writes the line-by-line trace.
  row.trace = MonthlyTraceLevel() == 2;
  row.employee = EMP.EMPLEADO.clip();
  std::vector<QCL> scratch;
  const std::vector<QCL>& entries = RowClassifications(scratch);
  SetStructureCompany(entries);
  if (row.trace) AppendRunLog(" Inicia rompimiento para empleado " + row.employee);
  StructureCode code;
  std::string campot, descpmto;
  for (const QCL& e : entries) {
    if (e.CNS <= 0) continue;
    const std::string level = label_form(e.CAMPO.view());
    // Must be called for each level kept, since the code grows from one to the next. It serves the
    // structure lookup and the company level, while the grouping value below is the column's own.
    const std::string valor = code.add(level);
    campot = rt::cut(row_value(level), 255);
    if (row.trace)
      AppendRunLog(" QCL para empleado " + row.employee + " loc:campoO " + rt::cut(code.expression(), 255) +
                   " Clip(qcl:campo) " + level + " LOC:CAMPOT " + rt::clip(campot));
    // The earlier description goes in as the fallback: after a described OFICIO, a level of
    // unknown name gives its own value but keeps the OFICIO text.
    descpmto = rt::cut(DescribeClassificationValue(e, valor, descpmto), 255);
    ApplyCompanyLevel(e, valor);
  }
  // With no entry kept both texts are empty, and the amount is counted under a blank value.
  row.campot = rt::clip(campot);
  row.descpmto = rt::clip(descpmto);
  AccumulateMonthlyValue(row);
  // Cleared after the loop, because the structure lookups inside it read the row's company from
  // here.
  GLO_CIA_TRC = "";
}

namespace {
const ProcedureRegistration registration{"ZELK:DISRMPTOACUMES",
                                         [](std::string_view) { ZELK_DISRMPTOACUMES(); }};
}  // namespace

}  // namespace zelk
