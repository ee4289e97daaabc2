// The reports over the payroll results distributed by cost centre (RDV) that read their rows by
// a statement of their own: WEL:RDV671R and WEL:RDV673R (one pass, by period) and WEL:RDV674R
// (once per payroll-type row, by cost centre). The statement selects the payroll, the period and
// the cost-centre range in print order; each report states its statement's order and grouping,
// its per-row steps and its line.
#pragma once

#include <string>

#include "distribution_row.h"
#include "pasko/pasko.h"
#include "rt/data/manager.h"
#include "rt/number.h"
#include "rt/text.h"
#include "vord55/vord55.h"
#include "zelk/cost_centre_view.h"
#include "zelk/globals.h"

namespace zelk {

class DistributionStatementReport : public CostCentreValues {
 protected:
  // The statement of the rows, `p` being the concatenation operator.
  virtual std::string Statement(const std::string& p) const = 0;
  // One row read; false when the run must stop.
  virtual bool TakeRow() = 0;
  // Driven once per payroll-type row rather than once.
  virtual bool ByPayrollType() const { return false; }

  static CostCentreRow Row() { return RdvRow(); }

  void BindLocals(rt::Bindings& vars) override {
    CostCentreValues::BindLocals(vars);
    vars.bind_value("LOC:PERIODO", LOC_PERIODO);
  }

  void BindFilterNames(rt::Bindings& names) override {
    bind_cost_centre_names(names);
    bind_period_names(names);
    names.bind("GLO:TIPO_NOM", &vord55::GLO_TIPO_NOM);
    names.bind("GLO:CLASE_NOM", &vord55::GLO_CLASE_NOM);
  }

  rt::data::Status OpenFiles() override { return OpenDistributionFiles(!ByPayrollType()); }
  void CloseFiles() override { CloseDistributionFiles(!ByPayrollType()); }

  void SetUp() override { ReadPayroll(); }

  // The driver's filter and order are the report's own texts; no process-wide text is written.
  ReportDriver Driver() override { return ByPayrollType() ? PayrollTypeDriver(false) : OnePassDriver(); }
  bool BuildFilter(std::string& filter, std::string& order) override {
    if (ByPayrollType()) return PayrollTypeDriverFilter(false, filter, order);
    filter = one_pass_filter();
    order.clear();
    return true;
  }

  void TakeRecord() override { ReportDataLoop(); }
  int LogoControl() const override { return logo_control(Module()); }

  // The statement's payroll, period range and cost-centre range, as the reports by payroll
  // type first.
  static std::string PayrollPeriodsCostCentres(const std::string& p) {
    return " SELECT * FROM RDV  WHERE  RDV.TIPO_NOM   = " +
           pasko::FNSQLFMT(vord55::GLO_TIPO_NOM.get().view()) + " AND " +
           " RDV.CLASE_NOM  = " + pasko::FNSQLFMT(vord55::GLO_CLASE_NOM.get().view()) + " AND " +
           " RDV.ANO " + p + " RDV.MES " + p + " RDV.PERIODO >= " + pasko::FNSQLFMT(FromPeriod()) + " AND " +
           " RDV.ANO " + p + " RDV.MES " + p + " RDV.PERIODO <= " + pasko::FNSQLFMT(ToPeriod()) + " AND " +
           " RDV.CCOSTO  >= " + pasko::FNSQLFMT(GLO_CCOSTO_D.get().view()) + " AND " +
           " RDV.CCOSTO <= " + pasko::FNSQLFMT(GLO_CCOSTO_H.get().view());
  }
  static std::string FromPeriod() {
    return GLO_ANO_D.get().str() + GLO_MES_D.get().str() + GLO_PRD_D.get().str();
  }
  static std::string ToPeriod() {
    return GLO_ANO_H.get().str() + GLO_MES_H.get().str() + GLO_PRD_H.get().str();
  }
  static constexpr const char* kByPeriod =
      " ORDER BY RDV.ANO,RDV.MES,RDV.PERIODO,RDV.CCOSTO,RDV.EMPLEADO,RDV.CONCEPTO";

  // CCO by the row's cost centre and EMP by its employee; a missing one leaves its record cleared.
  static void ReadCostCentre() {
    using namespace vord55;
    Access_CCO.clear();
    CCO.CCOSTO = RDV.CCOSTO.view();
    if (!Access_CCO.Fetch(CCO_CCOLLAVE)) Access_CCO.clear();
  }
  static bool ReadEmployee() {
    using namespace vord55;
    Access_EMP.clear();
    EMP.EMPLEADO = RDV.EMPLEADO.view();
    if (Access_EMP.Fetch(EMP_EMPLLAVE)) return true;
    Access_EMP.clear();
    return false;
  }
  static void SetEmployeeName() {
    GLO_APENMB = EmployeeDisplayName(vord55::EMP.APELLIDO.view(), vord55::EMP.NOMBRE.view());
  }

  // The period group's value, then the net in the progress window and the detail.
  bool PrintRow() {
    using vord55::RDV;
    LOC_PERIODO = RDV.ANO.str() + RDV.MES.str() + RDV.PERIODO.str();
    ShowProgress(rt::plain_number(LOC_NETO.to_real()));
    return Print("?DETAIL1");
  }

 private:
  // The period group starts again whenever year, month or period changes.
  rt::CString<11> LOC_PERIODO;

  void ReportDataLoop() {
    std::string p;
    if (!concat_operator(p)) return;
    if (!RunSql(vord55::Access_RDV, Statement(p), {RefusalText::Table, true, "RDV"})) return;
    while (!Stopped() && vord55::Access_RDV.next() == rt::data::Step::Row)
      if (!TakeRow()) return;
  }
};

}  // namespace zelk
