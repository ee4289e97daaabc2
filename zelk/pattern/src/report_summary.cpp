/*
 * Supplies what the accumulated reports share: reading payroll periods, building the period
 * condition, testing visibility, applying grouping lines and looping over employees and their
 * rows. Most of it works on the thread's record buffers and globals, so a read replaces what an
 * earlier read left there and the order of calls matters. A lookup that finds nothing clears its
 * buffer, so no row shows another row's data. RunPayroll keeps the payroll selection and the
 * periods already read, to spare repeated lookups.
 */
#include "zelk/report_summary.h"

#include <algorithm>

#include "kep55/kep55.h"
#include "pasko/pasko.h"
#include "rt/picture.h"
#include "rt/ui/display.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"

namespace zelk {

using namespace vord55;

namespace {
void row_period_key() {
  // Cleared before the key is filled, so nothing but the key of the current ACU row is in the
  // buffer when the fetch starts.
  Access_CPR.clear();
  CPR.TIPO_NOM = ACU.TIPO_NOM.view();
  CPR.CLASE_NOM = ACU.CLASE_NOM.view();
  CPR.ANO = ACU.ANO.view();
  CPR.MES = ACU.MES.view();
  CPR.PERIODO = ACU.PERIODO.view();
}
}  // namespace

void read_row_period() {
  row_period_key();
  // A row without a calendar period gets a blank CPR, not the dates of the row before it.
  if (!Access_CPR.Fetch(CPR_CPRLLAVE)) Access_CPR.clear();
}

void read_row_period(rt::data::FetchMemo<CPR_Record>& periods) {
  row_period_key();
  if (!periods.Fetch(Access_CPR, CPR_CPRLLAVE)) Access_CPR.clear();
}

namespace {
// A field holding these very bytes is the field as the assignment would leave it.
template <class Text>
void set_key(Text& field, std::string_view value) {
  if (field.view() != value) field = value;
}

// The calendar's key text of a payroll global.
std::string payroll_key(const rt::Global<rt::CString<5>>& global, PayrollKey payroll) {
  // The payroll type and class are clipped in both cases; Upper also folds them to capitals, for
  // callers whose calendar key is held that way.
  return payroll == PayrollKey::Upper ? rt::upper(global.get().clip()) : global.get().clip();
}

// The period's key in CPR's buffer; the rest of the buffer as it was.
void period_key(CPR_Record& cpr, std::string_view tipo, std::string_view clase, std::string_view ano,
                std::string_view mes, std::string_view prd) {
  set_key(cpr.TIPO_NOM, tipo);
  set_key(cpr.CLASE_NOM, clase);
  set_key(cpr.ANO, ano);
  set_key(cpr.MES, mes);
  set_key(cpr.PERIODO, prd);
}

void period_key(std::string_view ano, std::string_view mes, std::string_view prd, PayrollKey payroll) {
  period_key(CPR, payroll_key(GLO_TIPO_NOM, payroll), payroll_key(GLO_CLASE_NOM, payroll), ano, mes, prd);
}

bool memo_period(rt::data::FetchMemo<CPR_Record>& periods) {
  // Not cleared first: a hit copies the whole record, a miss reads it whole or clears it.
  if (periods.Fetch(Access_CPR, CPR_CPRLLAVE)) return true;
  Access_CPR.clear();
  return false;
}

bool differs(const ACU_Record& acu, const std::string& tipo, const std::string& clase) {
  return !(acu.TIPO_NOM.str() == tipo && acu.CLASE_NOM.str() == clase);
}
}  // namespace

// Leaves the period in CPR for the caller. On a miss CPR is blank and the answer false, so a
// caller that ignores the answer still sees no old dates.
bool read_period(std::string_view ano, std::string_view mes, std::string_view prd, PayrollKey payroll) {
  Access_CPR.clear();
  period_key(ano, mes, prd, payroll);
  if (Access_CPR.Fetch(CPR_CPRLLAVE)) return true;
  Access_CPR.clear();
  return false;
}

bool read_period(std::string_view ano, std::string_view mes, std::string_view prd,
                 rt::data::FetchMemo<CPR_Record>& periods, PayrollKey payroll) {
  // The fields outside the key keep their old content until memo_period either replaces or clears
  // the record.
  period_key(ano, mes, prd, payroll);
  return memo_period(periods);
}

std::string period_range_text(PayrollKey payroll) {
  read_period(GLO_ANO_D.get().view(), GLO_MES_D.get().view(), GLO_PRD_D.get().view(), payroll);
  // Copied out at once, because the second read overwrites CPR. Afterwards CPR holds the closing
  // period, or is blank if that was not found.
  const rt::LONG first = CPR.F_INI;
  read_period(GLO_ANO_H.get().view(), GLO_MES_H.get().view(), GLO_PRD_H.get().view(), payroll);
  const rt::LONG last = CPR.F_FIN;
  return "Desde " + rt::format_picture("d6.", first) + " Hasta " + rt::format_picture("d6.", last);
}

// Year, month and period are joined with the operator p and compared as one text. A start of 2024,
// 01 and 02 is compared as 20240102. The text order matches the period order only while each part
// keeps its full width, since a month written 1 would sort differently from 01.
std::string acu_period_range(const std::string& p) {
  const std::string from = GLO_ANO_D.get().str() + GLO_MES_D.get().str() + GLO_PRD_D.get().str();
  const std::string to = GLO_ANO_H.get().str() + GLO_MES_H.get().str() + GLO_PRD_H.get().str();
  return " ACU.ANO " + p + " ACU.MES " + p + " ACU.PERIODO " + "  >= " + pasko::FNSQLFMT(from) + " AND " +
         " ACU.ANO " + p + " ACU.MES " + p + " ACU.PERIODO " + " <= " + pasko::FNSQLFMT(to);
}

// The caller chooses the name of the closing period, because filters may spell it differently;
// whatever the name, it is bound to GLO_PRD_H.
void bind_period_names(rt::Bindings& names, std::string_view last_period) {
  names.bind("glo:ano_d", &GLO_ANO_D);
  names.bind("glo:mes_d", &GLO_MES_D);
  names.bind("glo:prd_d", &GLO_PRD_D);
  names.bind("glo:ano_h", &GLO_ANO_H);
  names.bind("glo:mes_h", &GLO_MES_H);
  names.bind(last_period, &GLO_PRD_H);
}

void bind_cost_centre_names(rt::Bindings& names) {
  names.bind("glo:ccosto_d", &GLO_CCOSTO_D);
  names.bind("glo:Ccosto_h", &GLO_CCOSTO_H);
}

ReportDriver ConceptViewDriver() {
  ReportDriver d;
  d.primary = &Access_CPT;
  d.relation = &Relate_CPT;
  d.sort_key = &CPT_CPTLLAVE;
  // A step key that is not empty makes ReportRunner set up its stepper for the progress display.
  d.step_key = "CPT:CONCEPTO";
  return d;
}

// The driver's text operator goes into p. On failure the user has already been told, so the caller
// only has to stop before it builds a statement with p.
bool concat_operator(std::string& p) {
  if (rt::data::Status st = driver_pegar(p); !st) {
    rt::ui::stop_box(st.text + " " + st.driver_text);
    return false;
  }
  return true;
}

std::string acu_row_text() {
  const ACU_Record& acu = ACU;
  std::string s;
  s.reserve(acu.ANO.str().size() + acu.MES.str().size() + acu.PERIODO.str().size() + acu.CONCEPTO.str().size() +
            acu.EMPLEADO.str().size());
  s.append(acu.ANO.str()).append(acu.MES.str()).append(acu.PERIODO.str()).append(acu.CONCEPTO.str());
  s.append(acu.EMPLEADO.str());
  return s;
}

std::string EmployeeDisplayName(std::string_view apellido, std::string_view nombre) {
  // The fixed-size field limits the joined name to what it can hold, however long the two parts
  // are.
  rt::CString<36> name;
  name = rt::clip(apellido) + " " + rt::clip(nombre);
  return std::string(name.view());
}

// A nonzero GLO_SINNOM takes in every payroll, so no row is foreign. Otherwise a difference in
// either the type or the class is enough.
bool other_payroll() {
  return GLO_SINNOM.get() == 0 && differs(ACU, GLO_TIPO_NOM.get().str(), GLO_CLASE_NOM.get().str());
}

// The globals are copied once, so later changes to them do not affect this object. The plain pair
// is compared with ACU rows, while the key pair, folded as asked, is used to read the calendar.
RunPayroll::RunPayroll(PayrollKey key)
    : every_payroll_(GLO_SINNOM.get() != 0),
      tipo_(GLO_TIPO_NOM.get().str()),
      clase_(GLO_CLASE_NOM.get().str()),
      key_tipo_(payroll_key(GLO_TIPO_NOM, key)),
      key_clase_(payroll_key(GLO_CLASE_NOM, key)) {}

bool RunPayroll::other(const ACU_Record& acu) const {
  return !every_payroll_ && differs(acu, tipo_, clase_);
}

bool RunPayroll::read_period(CPR_Record& cpr, std::string_view ano, std::string_view mes, std::string_view prd,
                             rt::data::FetchMemo<CPR_Record>& periods) {
  const auto is = [&](const Period& p) { return p.ano == ano && p.mes == mes && p.prd == prd; };
  // Tries the period after the last one used before searching from the start, which suits rows
  // that come in period order. With last_ at 2, entry 3 is tested first; if it does not match, the
  // whole list is searched.
  std::size_t at = last_ + 1;
  if (at >= periods_.size() || !is(periods_[at]))
    at = static_cast<std::size_t>(std::find_if(periods_.begin(), periods_.end(), is) - periods_.begin());
  if (at < periods_.size()) {
    last_ = at;
    // A miss is remembered too, so a period known to be absent is not asked for again.
    if (!periods_[at].found) {
      Access_CPR.clear();
      return false;
    }
    cpr = periods_[at].record;
    return true;
  }
  // As memo_period, keeping a settled answer.
  period_key(cpr, key_tipo_, key_clase_, ano, mes, prd);
  const rt::data::Status st = periods.Fetch(Access_CPR, CPR_CPRLLAVE);
  if (!st.ok()) Access_CPR.clear();
  constexpr std::size_t kMostPeriods = 4096;
  // An unsettled answer is not kept, so the next row asks again. Once 4096 periods are held,
  // further ones are still read but no longer remembered.
  if (rt::data::settled(st) && periods_.size() < kMostPeriods) {
    periods_.push_back({std::string(ano), std::string(mes), std::string(prd), st.ok(), cpr});
    last_ = periods_.size() - 1;
  }
  return st.ok();
}

bool row_visible(std::string_view employee, std::string_view concept_code, int mode,
                 std::string_view cost_centre) {
  kep55::SELFSV_t& selfsv = kep55::KEP_SELFSV.get();
  // The record is shared, so it is blanked first; a value left by an earlier check would otherwise
  // take part in this one.
  rt::clear_record(selfsv);
  selfsv.EMPLEADO = employee;
  selfsv.CONCEPTO = concept_code;
  selfsv.CCOSTO = cost_centre;
  return pasko::O_VERSELFSV(0, static_cast<rt::BYTE>(mode)) != 0;
}

// On success CAD holds the line that apply_grouping_line works from, so this must be called first.
// On a miss CAD is blank.
bool read_grouping_line(std::string_view concept_code) {
  Access_CAD.clear();
  CAD.AGRUPACION = rt::cut(GLO_AGRUP_CPT_D.get().view(), 4);
  CAD.CONCEPTO = concept_code;
  if (Access_CAD.Fetch(CAD_CADLLAVE)) return true;
  Access_CAD.clear();
  return false;
}

double apply_grouping_line(rt::REAL& valor, double horas) {
  // Any sign but a plus, a blank one included, turns the value negative; the hours keep their
  // sign.
  if (rt::cut(CAD.SIGNO.view(), 1) != "+") valor = valor * -1.0;
  // A percentage of zero or less leaves both amounts whole. With a minus sign, 50 percent, a value
  // of 200 and 8 hours, the value becomes -100 and 4 hours are returned.
  if (CAD.PORCENT > 0.0) {
    valor = CAD.PORCENT / 100.0 * valor;
    horas = CAD.PORCENT / 100.0 * horas;
  }
  return horas;
}

bool code_visible(int slot, std::string_view code) {
  kep55::SELFSV_t& selfsv = kep55::KEP_SELFSV.get();
  rt::clear_record(selfsv);
  // The slot picks which one field of the record is tested; the others stay blank.
  selfsv.slot(slot) = code;
  return pasko::O_VERSELFSV(0, 0) != 0;
}

void AccumulatedReport::BindLocals(rt::Bindings& vars) {
  vars.bind_value("LOC:DEVENGA", LOC_DEVENGA);
  vars.bind_value("LOC:DEDUCE", LOC_DEDUCE);
  vars.bind_value("LOC:NETO", LOC_NETO);
  vars.bind_value("LOC:STRING", LOC_STRING);
}

rt::data::Status AccumulatedReport::OpenFiles() {
  return OpenReportFiles({&Relate_ACU, &Relate_VSV}, {&Access_CPR, &Access_NOM, &Access_CPT, &Access_EMP});
}

void AccumulatedReport::CloseFiles() {
  Relate_ACU.Close();
  Relate_VSV.Close();
}

void AccumulatedReport::SetUp() {
  // Needs the files open, since it reads CPR twice; ReportRunner calls SetUp only after OpenFiles
  // succeeds.
  LOC_STRING = period_range_text();
  in_kind.read(0);
}

bool AccumulatedReport::BuildFilter(std::string& filter, std::string& order) {
  filter = one_pass_filter();
  // An empty order tells ReportRunner to keep the driver's sort key, and returning true makes it
  // use this filter.
  order.clear();
  return true;
}

// Walks the selected employees and, for each, the ACU rows in the period range, calling row with
// EMP and ACU filled. A refused statement, a stop or a false from row ends the whole loop, not
// just the current employee.
void AccumulatedReport::EmployeeLoop(const SqlOptions& rows_refused, const std::function<bool()>& row) {
  const std::string employees =
      " SELECT * FROM EMP  WHERE  EMP.TIPO_NOM   = " + pasko::FNSQLFMT(GLO_TIPO_NOM.get().view()) + " and " +
      " EMP.CLASE_NOM  = " + pasko::FNSQLFMT(GLO_CLASE_NOM.get().view()) + " and " +
      " EMP.EMPLEADO  >= " + pasko::FNSQLFMT(GLO_DESDE.get().view()) + " and " +
      " EMP.EMPLEADO <= " + pasko::FNSQLFMT(GLO_HASTA.get().view()) + " ORDER BY EMP.EMPLEADO";
  if (!RunSql(Access_EMP, employees, {RefusalText::Statement, true, {}, true})) return;
  std::string p;
  if (!concat_operator(p)) return;
  while (!Stopped() && NextRow(Access_EMP) == rt::data::Step::Row) {
    if (!ProgressYield()) return;
    // Set before the employee's rows are read, so that row can already use the full name.
    GLO_APENMB = EMP.APELLIDO.clip() + " " + EMP.NOMBRE.clip();
    const std::string rows =
        "SELECT * FROM ACU  WHERE  ACU.EMPLEADO = " + pasko::FNSQLFMT(EMP.EMPLEADO.view()) + " AND " +
        acu_period_range(p) + " ORDER BY ACU.ANO,ACU.MES,ACU.PERIODO,ACU.CONCEPTO";
    if (!RunSql(Access_ACU, rows, rows_refused)) return;
    while (!Stopped() && Access_ACU.next() == rt::data::Step::Row)
      if (!row()) return;
  }
}

// Takes the type from CPT, so read_concept must have run for this ACU row first.
void AccumulatedReport::split_row() {
  split_value(CPT.TIPO.view(), ACU.VALOR, LOC_DEVENGA, LOC_DEDUCE, LOC_NETO);
}

void AccumulatedReport::read_concept() {
  Access_CPT.clear();
  CPT.CONCEPTO = ACU.CONCEPTO.view();
  // An unknown concept leaves CPT blank, so the type of the previous row's concept is not applied
  // to this one.
  if (!Access_CPT.Fetch(CPT_CPTLLAVE)) Access_CPT.clear();
}

// Meaningful only after split_row, which fills the three amounts from the same ACU row.
SummaryValues AccumulatedReport::row_values() const {
  return {ACU.HORAS, LOC_DEVENGA.to_real(), LOC_DEDUCE.to_real(), LOC_NETO.to_real()};
}

// The passed sums come first, then the current ACU hours and the LOC amounts, so those must
// already hold the figures to print when this is called.
void AccumulatedReport::ClosingLineSums(LineBuilder& line, const SummaryValues& entry) {
  line.number("n015.2", entry.horas)
      .number("n015.2", entry.deveng)
      .number("n015.2", entry.deducc)
      .number("n015.2", entry.neto)
      .number("n015.2", ACU.HORAS)
      .number("n015", LOC_DEVENGA)
      .number("n015", LOC_DEDUCE)
      .number("n015", LOC_NETO);
  AddLine();
}

rt::data::Status ConceptSummaryReport::OpenFiles() {
  // Stops at the first file that fails and returns its status, leaving later files unopened;
  // ReportRunner then calls CloseFiles.
  if (rt::data::Status st = Relate_ACU.Open(); !st) return st;
  for (rt::data::FileManager* f : {&Access_CPR, &Access_NOM})
    if (rt::data::Status st = f->UseFile(); !st) return st;
  return {};
}

void ConceptSummaryReport::CloseFiles() {
  Relate_ACU.Close();
}

}  // namespace zelk
