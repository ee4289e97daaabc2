// The accumulated values by concept and cost centre, detailed (WEL:RPTACUCCOD) and summarised
// (WEL:RPTACUCCOR): the process view walks the concepts of the range; for each concept one
// statement reads the employees of the cost-centre and employee ranges, in cost-centre order, and
// for each employee one statement reads that employee's rows of the concept in the period range.
// A row belongs to the employee's present cost centre. Each report states what it does with a
// row that passes (print, export, LineFile line) and its set-up.
#pragma once

#include "pasko/pasko.h"
#include "rt/data/manager.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/report_summary.h"

namespace zelk {

class ConceptCostCentreReport : public AccumulatedReport {
 protected:
  // A row that passed the payroll filter and the visibility check, its period read and its
  // value split.
  virtual void TakeRow() = 0;

  bool CancelButtonRights() const override { return true; }

  // ACU with its related files; CPR, EMP, NOM and CCO put to use.
  rt::data::Status OpenFiles() override {
    using namespace vord55;
    Relate_ACU.SetOpenRelated();
    if (rt::data::Status st = Relate_ACU.Open(); !st) return st;
    for (rt::data::FileManager* f : {&Access_CPR, &Access_EMP, &Access_NOM, &Access_CCO})
      if (rt::data::Status st = f->UseFile(); !st) return st;
    return {};
  }
  void CloseFiles() override { vord55::Relate_ACU.Close(); }

  // The chosen payroll for the header; a missing one leaves the record cleared.
  void SetUp() override {
    using namespace vord55;
    Access_NOM.clear();
    NOM.TIPO_NOM = GLO_TIPO_NOM.get().view();
    NOM.CLASE_NOM = GLO_CLASE_NOM.get().view();
    if (!Access_NOM.Fetch(NOM_NOMLLAVE)) Access_NOM.clear();
  }

  ReportDriver Driver() override { return ConceptViewDriver(); }

  bool BuildFilter(std::string& filter, std::string& order) override {
    filter = "CPT:CONCEPTO >= " + pasko::FNSQLFMT(GLO_CPT_D.get().view()) + " AND " +
             "CPT:CONCEPTO <= " + pasko::FNSQLFMT(GLO_CPT_H.get().view());
    order = "CPT:CONCEPTO";
    return true;
  }

  void TakeRecord() override { ReportDataLoop(); }

  // The beginning of a row's line: its concept, the employee and the year.
  static LineBuilder& RowText(LineBuilder& line) {
    using namespace vord55;
    return line.text(ACU.CONCEPTO.view())
        .text(CPT.DESCRIPCION.view())
        .text(ACU.EMPLEADO.view())
        .text(GLO_APENMB.get().view())
        .text(ACU.ANO.view());
  }
  // The row's hours and amounts, plain: the end of its line.
  LineBuilder& PlainValues(LineBuilder& line) const {
    return line.plain(vord55::ACU.HORAS)
        .plain(LOC_DEVENGA.to_real())
        .plain(LOC_DEDUCE.to_real())
        .plain(LOC_NETO.to_real());
  }

 private:
  // The employees of the ranges, each with its cost centre read, and their rows of the concept.
  void ReportDataLoop() {
    using namespace vord55;
    std::string p;
    if (!concat_operator(p)) return;
    const std::string employees =
        " SELECT * FROM EMP  WHERE  EMP.CCOSTO  >= " + pasko::FNSQLFMT(GLO_CCOSTO_D.get().view()) + " AND " +
        " EMP.CCOSTO <= " + pasko::FNSQLFMT(GLO_CCOSTO_H.get().view()) + " AND " +
        " EMP.EMPLEADO  >= " + pasko::FNSQLFMT(GLO_E_D.get().view()) + " AND " +
        " EMP.EMPLEADO <= " + pasko::FNSQLFMT(GLO_E_H.get().view()) +
        " ORDER BY EMP.CCOSTO,EMP.APELLIDO,EMP.EMPLEADO ";
    if (!RunSql(Access_EMP, employees, kRefused)) return;
    while (!Stopped() && Access_EMP.next() == rt::data::Step::Row) {
      if (!ProgressYield()) return;
      GLO_APENMB = EmployeeDisplayName(EMP.APELLIDO.view(), EMP.NOMBRE.view());
      Access_CCO.clear();
      CCO.CCOSTO = EMP.CCOSTO.view();
      if (!Access_CCO.Fetch(CCO_CCOLLAVE)) Access_CCO.clear();
      if (!AccumulatedValuesLoop(p)) return;
    }
  }

  // The employee's rows of the concept; false when the run must stop.
  bool AccumulatedValuesLoop(const std::string& p) {
    using namespace vord55;
    const std::string rows =
        "SELECT * FROM ACU  WHERE  ACU.EMPLEADO = " + pasko::FNSQLFMT(EMP.EMPLEADO.view()) + " AND " +
        " ACU.CONCEPTO >= " + pasko::FNSQLFMT(CPT.CONCEPTO.view()) + " AND " +
        " ACU.CONCEPTO <= " + pasko::FNSQLFMT(CPT.CONCEPTO.view()) + " AND " + acu_period_range(p) +
        " ORDER BY ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO";
    if (!RunSql(Access_ACU, rows, kRefused)) return !Stopped();
    while (!Stopped() && Access_ACU.next() == rt::data::Step::Row) {
      if (!ProgressYield()) return false;
      if (other_payroll()) continue;
      if (!row_visible(EMP.EMPLEADO.view(), ACU.CONCEPTO.view(), 0)) continue;
      GLO_ACUMULADO = acu_row_text();
      ShowProgress(GLO_ACUMULADO.get().view());
      // The chosen payroll's calendar, also for the rows of other payrolls; a missing period
      // leaves blanks and keeps the row.
      read_period(ACU.ANO.view(), ACU.MES.view(), ACU.PERIODO.view(), PayrollKey::AsStored);
      split_row();
      TakeRow();
    }
    return !Stopped();
  }

  // A refused statement: its text on the clipboard, the error and the driver's text in the box.
  static constexpr SqlOptions kRefused{RefusalText::Driver, true, {}};
};

}  // namespace zelk
