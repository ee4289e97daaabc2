/*
 * Turns the rows of a cost-centre view into printed detail lines and optional text-file lines.
 * ValidateRecord first filters a row and then values it, leaving the amounts in locals that
 * TakeRecord's lines can use afterwards. The concept record fetched while filtering also supplies
 * the type by which the value is split, so ValueRow depends on AcceptRow having run for the same
 * row.
 */
#include "zelk/cost_centre_view.h"

#include "rt/number.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"

namespace zelk {

using namespace vord55;

bool CostCentreValues::Visible(const CostCentreRow& row) {
  return row_visible(row.empleado, row.concepto, 0, row.ccosto);
}

void CostCentreValues::ReadConcept(const CostCentreRow& row) {
  Access_CPT.clear();
  CPT.CONCEPTO = row.concepto;
  // A concept that is not found leaves a cleared record, not the previous row's, and does not
  // reject the row.
  if (!Access_CPT.Fetch(CPT_CPTLLAVE)) Access_CPT.clear();
}

bool CostCentreValues::InCalendar(const CostCentreRow& row) {
  return read_period(row.ano, row.mes, row.periodo, PayrollKey::AsStored);
}

void CostCentreValues::ReadPayroll() {
  Access_NOM.clear();
  NOM.TIPO_NOM = GLO_TIPO_NOM.get().view();
  NOM.CLASE_NOM = GLO_CLASE_NOM.get().view();
  if (!Access_NOM.Fetch(NOM_NOMLLAVE)) Access_NOM.clear();
}

bool CostCentreViewReport::AcceptRow(const CostCentreRow& row) {
  if (!Visible(row)) return false;
  if (HasGrouping() && !read_grouping_line(row.concepto)) return false;
  ReadConcept(row);
  return !HasCalendar() || InCalendar(row);
}

void CostCentreValues::ValueRow(const CostCentreRow& row) {
  // Reset before split_value, so that a side it leaves untouched reads zero and not the previous
  // row's amount.
  LOC_DEVENGA = 0;
  LOC_DEDUCE = 0;
  double horas = row.horas;
  if (HasGrouping()) horas = apply_grouping_line(*row.valor, horas);
  // The same hours are kept twice, as a plain double and in LOC_HORAS; RealHours() decides which
  // one is printed, exported or bound.
  hours_real_ = horas;
  LOC_HORAS = horas;
  split_value(CPT.TIPO.view(), *row.valor, LOC_DEVENGA, LOC_DEDUCE, LOC_NETO);
}

double CostCentreValues::Hours() const {
  return RealHours() ? hours_real_ : LOC_HORAS.to_real();
}

LineBuilder& CostCentreValues::PlainValues(LineBuilder& line) const {
  return line.plain(Hours())
      .plain(LOC_DEVENGA.to_real())
      .plain(LOC_DEDUCE.to_real())
      .plain(LOC_NETO.to_real());
}

LineBuilder& CostCentreValues::PicturedHours(LineBuilder& line) const {
  return RealHours() ? line.number("n015.2", hours_real_) : line.number("n015.2", LOC_HORAS);
}

LineBuilder& CostCentreValues::PicturedValues(LineBuilder& line) const {
  return PicturedHours(line).number("n015", LOC_DEVENGA).number("n015", LOC_DEDUCE).number("n015", LOC_NETO);
}

void CostCentreValues::BindLocals(rt::Bindings& vars) {
  if (RealHours())
    vars.bind_value("LOC:HORAS", hours_real_);
  else
    vars.bind_value("LOC:HORAS", LOC_HORAS);
  vars.bind_value("LOC:DEVENGA", LOC_DEVENGA);
  vars.bind_value("LOC:DEDUCE", LOC_DEDUCE);
  vars.bind_value("LOC:NETO", LOC_NETO);
  vars.bind_value("LOC:STRING", LOC_STRING);
  LOC_HORAS = 0;
  hours_real_ = 0;
  LOC_DEVENGA = 0;
  LOC_DEDUCE = 0;
  LOC_NETO = 0;
}

// The rows the view delivers passed its filter; the class library's validation adds nothing, so
// this step's answer is the row's.
int CostCentreViewReport::ValidateRecord() {
  const CostCentreRow row = Row();
  // The missing value is tested first because ValueRow dereferences valor without a check of its
  // own.
  if (!row.valor || !AcceptRow(row)) return 2;
  ValueRow(row);
  ShowProgress(rt::plain_number(LOC_NETO.to_real()));
  return 0;
}

// The first line is written here, for a row that will be printed, never for one left out.
void CostCentreViewReport::TakeRecord() {
  ASC4().record().clear();
  if (WritesLineFile()) {
    LineBuilder line = Line();
    if (FirstLine(line)) AddLine();
  }
  BeforeDetail();
  // A detail that Print refuses gets no second line.
  if (!Print("?DETAIL1")) return;
  ASC4().record().clear();
  if (WritesLineFile()) {
    LineBuilder line = Line();
    if (SecondLine(line)) AddLine();
  }
}

}  // namespace zelk
