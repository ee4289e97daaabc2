// The view-driven reports over the monthly cost-centre history HCM (WEL:HCM641R .. WEL:HCM644SR):
// the view over HCM joined to CCO (HCM:HCMLLAVE by month, HCM:HCMLLAVE2 by cost centre), the
// month and cost-centre range of the filter and the header's date line. A monthly row has no
// period number and no payroll: no calendar test and no payroll in the header; the payroll and
// the period numbers of the window serve only the header's dates. Each report states its order,
// its grouping, the spelling of its bound names, its filter and its lines.
#pragma once

#include <array>
#include <string_view>

#include "history_report.h"

namespace zelk {

// The month range as the grouping reports compare it: year and month joined as stored.
inline constexpr std::string_view kMonthRangeFilter =
    "hcm:ano & hcm:mes  >= glo:ano_d & glo:mes_d  and hcm:ano & hcm:mes  <= glo:ano_h & glo:mes_h and "
    "hcm:ccosto "
    ">= glo:ccosto_d and hcm:ccosto <= glo:Ccosto_h";

class MonthlyHistoryReport : public HistoryReport {
 protected:
  // The names of GLO:ANO_D, GLO:MES_D, GLO:ANO_H and GLO:MES_H, spelt as the report binds them.
  virtual std::array<std::string_view, 4> MonthNames() const {
    return {"glo:ano_d", "glo:mes_d", "glo:ano_h", "glo:mes_h"};
  }
  // The period numbers are bound too, after the cost centres ("glo:prd_d", "glo:Prd_h").
  virtual bool BindsPeriodNumbers() const { return false; }

  bool DateLine() const final { return true; }

  HistoryTable Table() const override {
    using namespace vord55;
    return {&Access_HCM, &Relate_HCM, &HCM_HCMLLAVE, &HCM_HCMLLAVE2, "HCM:ANO", "HCM:CCOSTO"};
  }

  CostCentreRow Row() override {
    using vord55::HCM;
    return {HCM.CONCEPTO.view(), HCM.CCOSTO.view(), {}, &HCM.VALOR, HCM.HORAS,
            HCM.ANO.view(),      HCM.MES.view(),    {}};
  }

  void BindFilterNames(rt::Bindings& names) override {
    const std::array<std::string_view, 4> n = MonthNames();
    names.bind(n[0], &GLO_ANO_D);
    names.bind(n[1], &GLO_MES_D);
    names.bind(n[2], &GLO_ANO_H);
    names.bind(n[3], &GLO_MES_H);
    bind_cost_centre_names(names);
    if (BindsPeriodNumbers()) {
      names.bind("glo:prd_d", &GLO_PRD_D);
      names.bind("glo:Prd_h", &GLO_PRD_H);
    }
  }

  // The row's year and month, as the lines by cost centre carry them.
  static LineBuilder& MonthText(LineBuilder& line) {
    return line.text(vord55::HCM.ANO.view()).text(vord55::HCM.MES.view());
  }
};

using MonthlyHistorySummary = HistorySummary<MonthlyHistoryReport>;

}  // namespace zelk
