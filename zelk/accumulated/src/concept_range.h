// The common ground of the reports over a concept range between two payroll periods: their money
// fields, the bound names of their filters, their files, the in-kind rule, the one-pass driver and
// the new page per concept when GLO:SALTO is set.
#pragma once

#include <string>

#include "pasko/pasko.h"
#include "rt/ui/display.h"
#include "rt/decimal.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/report_frame.h"
#include "zelk/report_inkind.h"

namespace zelk {

class ConceptRangeReport : public StandardReport {
 protected:
  int LogoControl() const override { return 2; }

  rt::Decimal<11, 2> LOC_DEVENGA, LOC_DEDUCE, LOC_NETO;
  InKindRule in_kind;

  void BindLocals(rt::Bindings& vars) override {
    vars.bind_value("LOC:DEVENGA", LOC_DEVENGA);
    vars.bind_value("LOC:DEDUCE", LOC_DEDUCE);
    vars.bind_value("LOC:NETO", LOC_NETO);
  }

  void BindFilterNames(rt::Bindings& names) override {
    names.bind("glo:cpt_d", &GLO_CPT_D);
    names.bind("glo:cpt_h", &GLO_CPT_H);
    names.bind("glo:ano_d", &GLO_ANO_D);
    names.bind("glo:mes_d", &GLO_MES_D);
    names.bind("glo:prd_d", &GLO_PRD_D);
    names.bind("glo:ano_h", &GLO_ANO_H);
    names.bind("glo:mes_h", &GLO_MES_H);
    names.bind("glo:Prd_h", &GLO_PRD_H);
    names.bind("GLO:E_D", &vord55::GLO_E_D);
    names.bind("GLO:E_H", &vord55::GLO_E_H);
  }

  rt::data::Status OpenFiles() override {
    return OpenReportFiles({&vord55::Relate_ACU, &vord55::Relate_VSV},
                           {&vord55::Access_CPR, &vord55::Access_EMP, &vord55::Access_NOM, &vord55::Access_CPT});
  }
  void CloseFiles() override {
    vord55::Relate_ACU.Close();
    vord55::Relate_VSV.Close();
  }

  void SetUp() override {
    LOC_DEVENGA = 0;
    LOC_DEDUCE = 0;
    LOC_NETO = 0;
    in_kind.read(1);
    vord55::Access_NOM.clear();
    vord55::NOM.TIPO_NOM = vord55::GLO_TIPO_NOM.get().view();
    vord55::NOM.CLASE_NOM = vord55::GLO_CLASE_NOM.get().view();
    if (!vord55::Access_NOM.Fetch(vord55::NOM_NOMLLAVE)) vord55::Access_NOM.clear();
  }

  ReportDriver Driver() override { return OnePassDriver(); }

  bool BuildFilter(std::string& filter, std::string& order) override {
    filter = one_pass_filter();
    order.clear();
    return true;
  }

  // Every concept after the first on a page of its own.
  void ReportProperties(rt::report::Report& rpt) override {
    if (GLO_SALTO.get() != 0) rpt.set_page_after("?RPT:FOOTER", true);
  }

  // The concepts of the range, each handed to ConceptRows (the reports that read their rows per
  // concept).
  void ConceptLoop() {
    std::string p;
    if (rt::data::Status st = vord55::driver_pegar(p); !st) {
      rt::ui::stop_box(st.text + " " + st.driver_text);
      return;
    }
    const std::string concepts =
        " SELECT * FROM CPT  WHERE  CPT.CONCEPTO  >= " + pasko::FNSQLFMT(GLO_CPT_D.get().view()) + " and " +
        " CPT.CONCEPTO <= " + pasko::FNSQLFMT(GLO_CPT_H.get().view());
    if (!RunSql(vord55::Access_CPT, concepts, {RefusalText::Statement, true, {}, true})) return;
    while (!Stopped() && NextRow(vord55::Access_CPT) == rt::data::Step::Row) {
      if (!ProgressYield()) return;
      if (!ConceptRows(p)) return;
    }
  }

  // The rows of the current concept; false when the run must stop.
  virtual bool ConceptRows(const std::string&) { return true; }
};

}  // namespace zelk
