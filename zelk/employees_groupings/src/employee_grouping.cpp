// The shared steps of the reports by employee under a concept grouping.
#include "employee_grouping.h"

#include "pasko/pasko.h"
#include "rt/number.h"
#include "rt/picture.h"
#include "rt/ui/display.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/report_sql.h"
#include "zelk/report_summary.h"

namespace zelk {

using namespace vord55;
using pasko::FNSQLFMT;

namespace {

constexpr std::size_t kHoursTextChars = 16;

// CPR of the chosen payroll for one period; a missing period leaves the buffer cleared.
void fetch_period(std::string_view ano, std::string_view mes, std::string_view prd) {
  Access_CPR.clear();
  CPR.TIPO_NOM = GLO_TIPO_NOM.get().view();
  CPR.CLASE_NOM = GLO_CLASE_NOM.get().view();
  CPR.ANO = ano;
  CPR.MES = mes;
  CPR.PERIODO = prd;
  if (!Access_CPR.Fetch(CPR_CPRLLAVE)) Access_CPR.clear();
}

}  // namespace

// Both ways of starting the text stop right after " ACU.ANO ", because the shared period condition
// goes on from there with the concatenation operator. A new branch must end the same way. With
// operator + the lower bound reads ACU.ANO + ACU.MES + ACU.PERIODO >= the first period.
std::string EmployeeGroupingStatement(const EmployeeGroupingSelection& s) {
  // The name goes into the FROM clause bare, where a quoted literal cannot stand, so it has to
  // pass this test before it is used at all.
  const bool other_db = IsPlainIdentifier(s.cad_database);
  std::string q;
  if (!s.by_surname) {
    if (!s.sin_nom)
      q = " SELECT * FROM ACU  WHERE  ACU.TIPO_NOM   = " + FNSQLFMT(s.tipo_nom) + " AND " +
          " ACU.CLASE_NOM  = " + FNSQLFMT(s.clase_nom) + " AND " + " ACU.ANO ";
    else if (other_db && s.acu_columns_for_other_database)
      q = " SELECT ACU.* FROM ACU  WHERE  ACU.ANO ";
    else
      q = " SELECT * FROM ACU  WHERE  ACU.ANO ";
  } else {
    // The join is there only for sorting by name: ACU.* keeps EMP's columns out of the rows read
    // into ACU. Being an inner join, it also drops rows whose employee is not in EMP.
    q = " SELECT ACU.* FROM ACU, EMP  WHERE  ACU.EMPLEADO = EMP.EMPLEADO AND ";
    if (!s.sin_nom)
      q += " ACU.TIPO_NOM   = " + FNSQLFMT(s.tipo_nom) + " AND " +
           " ACU.CLASE_NOM  = " + FNSQLFMT(s.clase_nom) + " AND " + " ACU.ANO ";
    else
      q += " ACU.ANO ";
  }
  // Year, month and period are compared as one joined text, so a range may cross a year: 2023, 11,
  // 01 to 2024, 02, 01 becomes 20231101 to 20240201. Text order matches calendar order only while
  // each part keeps a fixed width.
  q += s.p + " ACU.MES " + s.p + " ACU.PERIODO >= " + FNSQLFMT(s.from_period) + " AND " + " ACU.ANO " + s.p +
       " ACU.MES " + s.p + " ACU.PERIODO <= " + FNSQLFMT(s.to_period) + " AND " +
       " ACU.EMPLEADO  >= " + FNSQLFMT(s.e_d) + " AND " + " ACU.EMPLEADO <= " + FNSQLFMT(s.e_h) + " AND ";
  if (other_db)
    q += " ACU.CONCEPTO  IN (SELECT CAD1.CONCEPTO FROM " + s.cad_database + "..CAD CAD1 WHERE " +
         " CAD1.AGRUPACION = " + FNSQLFMT(s.agrupacion) + ")";
  else
    q += " ACU.CONCEPTO  IN (SELECT CAD.CONCEPTO FROM CAD WHERE CAD.AGRUPACION = " + FNSQLFMT(s.agrupacion) +
         ")";
  // Both orders keep the rows of one employee together, which ReportDataLoop relies on to read
  // each employee once. In surname order the code comes after the name, so namesakes do not mix.
  q += s.by_surname
           ? " ORDER BY EMP.APELLIDO,EMP.NOMBRE,ACU.EMPLEADO,ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO"
           : " ORDER BY ACU.EMPLEADO,ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO";
  return q;
}

std::string HoursText(double hours) {
  std::string text = rt::plain_number(hours);
  // Each pass formats the original number again, so rounding does not build up. When the plain
  // form is too long, 1234567.123456789 takes 17 characters with nine decimals and
  // 1234567.12345679 takes 16 with eight, which ends the loop. A whole part longer than 16 digits
  // is still returned in full.
  for (int decimals = 9; text.size() > kHoursTextChars && decimals >= 0; --decimals) {
    text = rt::fixed_number(hours, decimals);
    // Zeros are cut only behind a decimal point; without this test 100 would shrink to 1. A text
    // such as 12.000 loses its zeros and then the point, leaving 12.
    if (text.find('.') != std::string::npos) {
      while (text.back() == '0') text.pop_back();
      if (text.back() == '.') text.pop_back();
    }
  }
  return text;
}

void EmployeeGroupingReport::BindLocals(rt::Bindings& vars) {
  vars.bind_value("LOC:DEVENGA", LOC_DEVENGA);
  vars.bind_value("LOC:DEDUCE", LOC_DEDUCE);
  vars.bind_value("LOC:STRING", LOC_STRING);
  vars.bind_value("LOC:CCOSTO", LOC_CCOSTO);
  vars.bind_value("LOC:DPTO", LOC_DPTO);
  vars.bind_value("QCADL:SIGNO", QCADL_SIGNO);
  vars.bind_value("QCADL:PORCENT", QCADL_PORCENT);
}

void EmployeeGroupingReport::BindFilterNames(rt::Bindings& names) {
  names.bind("glo:cpt_d", &GLO_CPT_D);
  names.bind("glo:cpt_h", &GLO_CPT_H);
  bind_period_names(names);
  names.bind("GLO:E_D", &GLO_E_D);
  names.bind("GLO:E_H", &GLO_E_H);
  names.bind("GLO:TIPO_NOM", &GLO_TIPO_NOM);
  names.bind("GLO:CLASE_NOM", &GLO_CLASE_NOM);
  if (BindsGroupingName()) names.bind("glo:agrup_cpt_d", &GLO_AGRUP_CPT_D);
}

rt::data::Status EmployeeGroupingReport::OpenFiles() {
  Relate_ACU.SetOpenRelated();
  if (rt::data::Status st = Relate_ACU.Open(); !st) return st;
  if (rt::data::Status st = Relate_DPT.Open(); !st) return st;
  for (rt::data::FileManager* f :
       {&Access_NOM, &Access_CAD, &Access_CPR, &Access_CPT, &Access_EMP, &Access_CCO})
    if (rt::data::Status st = f->UseFile(); !st) return st;
  return {};
}

void EmployeeGroupingReport::CloseFiles() {
  Relate_ACU.Close();
  Relate_DPT.Close();
}

void EmployeeGroupingReport::SetUp() {
  LOC_DEVENGA = 0;
  LOC_DEDUCE = 0;
  fetch_period(GLO_ANO_D.get().view(), GLO_MES_D.get().view(), GLO_PRD_D.get().view());
  // Both periods are read into the same CPR buffer, so the first day must be copied out before the
  // second fetch overwrites it.
  const rt::LONG first = CPR.F_INI;
  fetch_period(GLO_ANO_H.get().view(), GLO_MES_H.get().view(), GLO_PRD_H.get().view());
  const rt::LONG last = CPR.F_FIN;
  LOC_STRING = "Desde " + rt::format_picture("d6.", first) + " Hasta " + rt::format_picture("d6.", last);

  Access_NOM.clear();
  NOM.TIPO_NOM = GLO_TIPO_NOM.get().view();
  NOM.CLASE_NOM = GLO_CLASE_NOM.get().view();
  if (!Access_NOM.Fetch(NOM_NOMLLAVE)) Access_NOM.clear();

  grouping_loaded_ = true;
  if (rt::data::Status st = LoadGroupingLines(QCADL, GLO_AGRUP_CPT_D.get().view(), statement_); !st) {
    // Without the grouping's lines no row can be valued: going on prints nothing.
    grouping_loaded_ = false;
    rt::ui::stop_box(std::to_string(st.code) + " " + st.driver_text);
  }
  LOC_BDDestinoCAD = DestinationCadDatabase();
}

EmployeeGroupingSelection EmployeeGroupingReport::Selection(const std::string& p) const {
  EmployeeGroupingSelection s;
  s.tipo_nom = GLO_TIPO_NOM.get().str();
  s.clase_nom = GLO_CLASE_NOM.get().str();
  // Only the value 1 lifts the payroll condition, while any value other than 0 switches to surname
  // order.
  s.sin_nom = GLO_SINNOM.get() == 1;
  s.by_surname = GLO_CLAAPELL.get() != 0;
  s.from_period = GLO_ANO_D.get().str() + GLO_MES_D.get().str() + GLO_PRD_D.get().str();
  s.to_period = GLO_ANO_H.get().str() + GLO_MES_H.get().str() + GLO_PRD_H.get().str();
  s.e_d = GLO_E_D.get().str();
  s.e_h = GLO_E_H.get().str();
  s.agrupacion = GLO_AGRUP_CPT_D.get().str();
  s.cad_database = rt::clip(LOC_BDDestinoCAD.view());
  s.acu_columns_for_other_database = AcuColumnsForOtherDatabase();
  s.p = p;
  return s;
}

// Needs SetUp to have run, since it uses the grouping lines and the destination database loaded
// there. A row that fails a check is skipped and the walk goes on; a stopped run, or false from
// ProgressYield or KeepRow, ends it.
void EmployeeGroupingReport::ReportDataLoop() {
  LOC_LastEmp = "";
  employee_read_ = false;
  if (!grouping_loaded_) return;
  std::string p;
  if (!concat_operator(p)) return;
  statement_ = EmployeeGroupingStatement(Selection(p));
  const std::string text = rt::clip(statement_);
  if (rt::data::Status st = Access_ACU.set_sql(text); !st) {
    rt::ui::set_clipboard(text);
    rt::ui::stop_box(refusal_text(st, text, {RefusalText::Table, true, "ACU"}) + " " + text);
    return;
  }
  FollowProgress(Access_ACU, text);
  const std::string last_period = GLO_ANO_H.get().str() + GLO_MES_H.get().str() + GLO_PRD_H.get().str();
  rt::data::Step step;
  while (!Stopped() && (step = NextRow(Access_ACU)) == rt::data::Step::Row) {
    if (!ProgressYield(200)) return;
    if (SkipsRowsAfterLastPeriod() && ACU.ANO.str() + ACU.MES.str() + ACU.PERIODO.str() > last_period)
      continue;
    // A failed read leaves LOC_LastEmp at the employee before, so the next row of the missing code
    // differs from it and is looked up again. This relies on the sort order: EMP no longer holds
    // the earlier employee by then.
    if ((!employee_read_ || rt::clip(ACU.EMPLEADO.view()) != rt::clip(LOC_LastEmp.view())) && !ReadEmployee())
      continue;
    Access_CPT.clear();
    CPT.CONCEPTO = ACU.CONCEPTO.view();
    if (!Access_CPT.Fetch(CPT_CPTLLAVE)) continue;
    // Visibility is settled before the progress text is built, so a row the user may not see does
    // not show up in the progress window either.
    if (!row_visible(ACU.EMPLEADO.view(), ACU.CONCEPTO.view(), 1)) continue;
    GLO_ACUMULADO = acu_row_text();
    ShowProgress(GLO_ACUMULADO.get().view());
    ValueRow();
    if (!KeepRow()) return;
  }
  // A walk the database broke off is told, never passed off as the whole report.
  if (!Stopped() && step == rt::data::Step::Error)
    rt::ui::stop_box(Access_ACU.error_text() + " ACU " + Access_ACU.driver_error_text());
}

// The employee of the row with its cost centre and department; false when it is not in EMP (the
// next row of that code tries again).
bool EmployeeGroupingReport::ReadEmployee() {
  Access_EMP.clear();
  EMP.EMPLEADO = ACU.EMPLEADO.view();
  if (!Access_EMP.Fetch(EMP_EMPLLAVE)) return false;
  LOC_LastEmp = ACU.EMPLEADO.view();
  employee_read_ = true;
  GLO_APENMB = EmployeeDisplayName(EMP.APELLIDO.view(), EMP.NOMBRE.view());
  Access_CCO.clear();
  CCO.CCOSTO = EMP.CCOSTO.view();
  // With no cost centre record the description is blank and the text is just the code and a space.
  // The department below is handled the same way.
  if (!Access_CCO.Fetch(CCO_CCOLLAVE)) Access_CCO.clear();
  LOC_CCOSTO = EMP.CCOSTO.clip() + " " + CCO.DESCRIPCION.clip();
  Access_DPT.clear();
  DPT.DPTO = EMP.DPTO.view();
  if (!Access_DPT.Fetch(DPT_DPTLLAVE)) Access_DPT.clear();
  LOC_DPTO = EMP.DPTO.clip() + " " + DPT.DESCRIPCION.clip();
  return true;
}

// Replaces ACU.VALOR in the row buffer with the grouping's value, so KeepRow sees that amount and
// not the stored one. Call it once per row, after CPT is read: a second call would feed the
// already valued amount into the rule.
void EmployeeGroupingReport::ValueRow() {
  LOC_DEVENGA = 0;
  LOC_DEDUCE = 0;
  const GroupingValue v = ApplyGroupingRule(QCADL, ACU.CONCEPTO.view(), ACU.VALOR, CPT.TIPO.view());
  ACU.VALOR = v.valor;
  LOC_DEVENGA = v.devenga;
  LOC_DEDUCE = v.deduce;
  const GroupingLine* line = v.found ? QCADL.find(ACU.CONCEPTO.view()) : nullptr;
  QCADL_SIGNO = line ? line->SIGNO.view() : std::string_view();
  QCADL_PORCENT = line ? line->PORCENT : 0;
}

}  // namespace zelk
