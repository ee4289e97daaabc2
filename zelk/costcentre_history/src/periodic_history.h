// The reports over the periodic cost-centre history HCC (WEL:HCC671R .. WEL:HCC674SR): the view
// over HCC joined to CCO (HCC:HCCLLAVE by period, HCC:HCCLLAVE2 by cost centre), the period and
// cost-centre range of the filter, the calendar test of every row and the payroll of the header.
// Each report states its order, whether it has a grouping and a header date line, and its lines.
#pragma once

#include <string_view>

#include "history_report.h"

namespace zelk {

class PeriodicHistoryReport : public HistoryReport {
 protected:
  bool HasCalendar() const override { return true; }
  bool ReadsPayroll() const override { return true; }

  HistoryTable Table() const override {
    using namespace vord55;
    return {&Access_HCC, &Relate_HCC, &HCC_HCCLLAVE, &HCC_HCCLLAVE2, "HCC:ANO", "HCC:CCOSTO"};
  }

  CostCentreRow Row() override {
    using vord55::HCC;
    return {HCC.CONCEPTO.view(), HCC.CCOSTO.view(), {}, &HCC.VALOR, HCC.HORAS, HCC.ANO.view(),
            HCC.MES.view(),      HCC.PERIODO.view()};
  }

  void BindFilterNames(rt::Bindings& names) override {
    bind_period_names(names, "glo:prd_h");
    bind_cost_centre_names(names);
  }

  std::string_view FilterText() const override {
    return "hcc:ano & hcc:mes & hcc:periodo >= glo:ano_d & glo:mes_d & glo:prd_d and hcc:ano & hcc:mes & "
           "hcc:periodo <= glo:ano_h & glo:mes_h & glo:prd_h and hcc:ccosto >= glo:ccosto_d and hcc:ccosto "
           "<= "
           "glo:Ccosto_h";
  }

  // The row's period, as several lines carry it.
  static LineBuilder& PeriodText(LineBuilder& line) {
    using vord55::HCC;
    return line.text(HCC.ANO.view()).text(HCC.MES.view()).text(HCC.PERIODO.view());
  }
};

using PeriodicHistorySummary = HistorySummary<PeriodicHistoryReport>;

}  // namespace zelk
