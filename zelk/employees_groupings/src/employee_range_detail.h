// The common ground of the detailed reports by employee range: the salary per hour and its
// integral-salary rule, the in-kind rule, the bound names of their filters, their files, the
// payroll of the page header, the one-pass driver and the concept and period part of their
// statements over ACU.
#pragma once

#include <string>

#include "pasko/pasko.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/groupings.h"
#include "zelk/report_frame.h"
#include "zelk/report_inkind.h"
#include "zelk/report_summary.h"

namespace zelk {

class EmployeeRangeDetailReport : public StandardReport {
 protected:
  rt::REAL LOC_SALARIO = 0;
  rt::CString<2> LOC_TipoIntegral;
  InKindRule in_kind;
  // The report's own statement text, never the shared filter globals.
  std::string statement;

  void BindLocals(rt::Bindings& vars) override { vars.bind_value("LOC:SALARIO", LOC_SALARIO); }

  void BindFilterNames(rt::Bindings& names) override {
    bind_period_names(names);
    names.bind("glo:cpt_d", &GLO_CPT_D);
    names.bind("glo:cpt_h", &GLO_CPT_H);
    names.bind("GLO:E_D", &vord55::GLO_E_D);
    names.bind("GLO:E_H", &vord55::GLO_E_H);
    names.bind("GLO:TIPO_NOM", &vord55::GLO_TIPO_NOM);
    names.bind("GLO:CLASE_NOM", &vord55::GLO_CLASE_NOM);
  }

  rt::data::Status OpenFiles() override {
    using namespace vord55;
    Relate_ACU.SetOpenRelated();
    if (rt::data::Status st = Relate_ACU.Open(); !st) return st;
    Relate_VSV.SetOpenRelated();
    if (rt::data::Status st = Relate_VSV.Open(); !st) return st;
    for (rt::data::FileManager* f :
         {&Access_NOM, &Access_CPR, &Access_CPT, &Access_TNM, &Access_HSL, &Access_EMP})
      if (rt::data::Status st = f->UseFile(); !st) return st;
    return {};
  }

  void CloseFiles() override {
    vord55::Relate_ACU.Close();
    vord55::Relate_VSV.Close();
  }

  void SetUp() override {
    using namespace vord55;
    LOC_SALARIO = 0;
    in_kind.read(0);
    Access_NOM.clear();
    NOM.TIPO_NOM = GLO_TIPO_NOM.get().view();
    NOM.CLASE_NOM = GLO_CLASE_NOM.get().view();
    if (!Access_NOM.Fetch(NOM_NOMLLAVE)) Access_NOM.clear();
    LOC_TipoIntegral = ReadTipoIntegral();
  }

  ReportDriver Driver() override { return OnePassDriver(); }

  bool BuildFilter(std::string& filter, std::string& order) override {
    filter = one_pass_filter();
    order.clear();
    return true;
  }

  // The employee in the EMP buffer: GLO:APENMB and the salary per hour, which a zero divisor
  // makes 0 without stopping the run.
  void EmployeeSalary() { LOC_SALARIO = ComputeHourlySalary(LOC_TipoIntegral.view()); }

  // " ACU.CONCEPTO >= ... AND  ACU.CONCEPTO <= ... AND " and the period range, p being the
  // database's concatenation operator.
  static std::string concept_and_period_range(const std::string& p) {
    return " ACU.CONCEPTO >= " + pasko::FNSQLFMT(GLO_CPT_D.get().view()) + " AND " +
           " ACU.CONCEPTO <= " + pasko::FNSQLFMT(GLO_CPT_H.get().view()) + " AND " + acu_period_range(p);
  }

  // The current row's progress text, shown in the progress window.
  void ShowRow() {
    GLO_ACUMULADO = acu_row_text();
    ShowProgress(rt::clip(GLO_ACUMULADO.get().view()));
  }
};

}  // namespace zelk
