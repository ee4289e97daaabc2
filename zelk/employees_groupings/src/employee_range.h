// What every report by employee range shares: the salary per hour and its integral-salary rule,
// the in-kind rule, the bound names of their filters, their files, the payroll of the page header,
// the one-pass driver and the concept range of their statements over ACU.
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

class EmployeeRangeReport : public StandardReport {
 protected:
  rt::REAL LOC_SALARIO = 0;
  rt::CString<2> LOC_TipoIntegral;
  InKindRule in_kind;  // LOC:CtrolEspecie

  void BindLocals(rt::Bindings& vars) override { vars.bind_value("LOC:SALARIO", LOC_SALARIO); }

  // The employee range and the payroll; with `concepts_and_periods` the concept range and the
  // period names too.
  static void BindRangeNames(rt::Bindings& names, bool concepts_and_periods) {
    if (concepts_and_periods) {
      names.bind("glo:cpt_d", &GLO_CPT_D);
      names.bind("glo:cpt_h", &GLO_CPT_H);
      bind_period_names(names);
    }
    names.bind("GLO:E_D", &vord55::GLO_E_D);
    names.bind("GLO:E_H", &vord55::GLO_E_H);
    names.bind("GLO:TIPO_NOM", &vord55::GLO_TIPO_NOM);
    names.bind("GLO:CLASE_NOM", &vord55::GLO_CLASE_NOM);
  }

  rt::data::Status OpenFiles() override {
    using namespace vord55;
    return OpenReportFiles({&Relate_ACU, &Relate_VSV},
                           {&Access_NOM, &Access_CPR, &Access_CPT, &Access_TNM, &Access_HSL, &Access_EMP});
  }

  void CloseFiles() override {
    vord55::Relate_ACU.Close();
    vord55::Relate_VSV.Close();
  }

  // The payroll of the page header, the in-kind rule and the integral-salary type.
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

  // " ACU.CONCEPTO >= ... AND  ACU.CONCEPTO <= ... AND ".
  static std::string concept_range() {
    return " ACU.CONCEPTO >= " + pasko::FNSQLFMT(GLO_CPT_D.get().view()) + " AND " +
           " ACU.CONCEPTO <= " + pasko::FNSQLFMT(GLO_CPT_H.get().view()) + " AND ";
  }
};

}  // namespace zelk
