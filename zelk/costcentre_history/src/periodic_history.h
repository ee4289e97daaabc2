// The reports over the periodic cost-centre history HCC (WEL:HCC671R .. WEL:HCC674SR): the view
// over HCC joined to CCO, by period (HCC:HCCLLAVE, progress along the year) or by cost centre
// (HCC:HCCLLAVE2, along the cost centre), the period and cost-centre range of the filter, the
// payroll of the header and, with a grouping, its lines. Each report states its order, whether it
// has a grouping and a header date line, and its lines.
#pragma once

#include "rt/data/manager.h"
#include "vord55/vord55.h"
#include "zelk/cost_centre_view.h"
#include "zelk/globals.h"

namespace zelk {

class PeriodicHistoryReport : public CostCentreViewReport {
 protected:
  // By cost centre rather than by period.
  virtual bool ByCostCentre() const { return false; }
  // The header prints LOC:STRING.
  virtual bool DateLine() const { return false; }

  bool HasCalendar() const override { return true; }

  CostCentreRow Row() override {
    using vord55::HCC;
    return {HCC.CONCEPTO.view(), HCC.CCOSTO.view(), {}, &HCC.VALOR, HCC.HORAS, HCC.ANO.view(),
            HCC.MES.view(),      HCC.PERIODO.view()};
  }

  void BindFilterNames(rt::Bindings& names) override {
    bind_period_names(names, "glo:prd_h");
    bind_cost_centre_names(names);
  }

  // With a grouping: CAD with its related files, CPR put to use; without: CPR's relation
  // alone. CPT and NOM put to use; HCC and CCO are reached through the view.
  rt::data::Status OpenFiles() override {
    using namespace vord55;
    if (HasGrouping()) Relate_CAD.SetOpenRelated();
    if (rt::data::Status st = (HasGrouping() ? Relate_CAD : Relate_CPR).Open(); !st) return st;
    for (rt::data::FileManager* f : {&Access_CPT, &Access_NOM, HasGrouping() ? &Access_CPR : nullptr})
      if (f)
        if (rt::data::Status st = f->UseFile(); !st) return st;
    return {};
  }
  void CloseFiles() override { (HasGrouping() ? vord55::Relate_CAD : vord55::Relate_CPR).Close(); }

  void SetUp() override {
    if (DateLine()) LOC_STRING = period_range_text(PayrollKey::AsStored);
    ReadPayroll();
  }

  ReportDriver Driver() override {
    using namespace vord55;
    ReportDriver d;
    d.primary = &Access_HCC;
    d.relation = &Relate_HCC;
    d.sort_key = ByCostCentre() ? &HCC_HCCLLAVE2 : &HCC_HCCLLAVE;
    d.step_key = ByCostCentre() ? "HCC:CCOSTO" : "HCC:ANO";
    d.joins = {{&Access_CCO, &CCO_CCOLLAVE}};
    return d;
  }

  bool BuildFilter(std::string& filter, std::string& order) override {
    filter =
        "hcc:ano & hcc:mes & hcc:periodo >= glo:ano_d & glo:mes_d & glo:prd_d and hcc:ano & hcc:mes & "
        "hcc:periodo <= glo:ano_h & glo:mes_h & glo:prd_h and hcc:ccosto >= glo:ccosto_d and hcc:ccosto <= "
        "glo:Ccosto_h";
    order.clear();
    return true;
  }

  // The concept and its description, and the row's period, as several lines begin.
  static LineBuilder& ConceptText(LineBuilder& line) {
    return line.text(vord55::HCC.CONCEPTO.view()).text(vord55::CPT.DESCRIPCION.view());
  }
  static LineBuilder& PeriodText(LineBuilder& line) {
    using vord55::HCC;
    return line.text(HCC.ANO.view()).text(HCC.MES.view()).text(HCC.PERIODO.view());
  }
  // The grouping line's sign and percentage, the percentage plain or "n015.2".
  static LineBuilder& GroupingText(LineBuilder& line, bool pictured) {
    line.text(vord55::CAD.SIGNO.view());
    return pictured ? line.number("n015.2", vord55::CAD.PORCENT) : line.plain(vord55::CAD.PORCENT);
  }
};

// The summarised reports: a hidden detail feeds the sums; the first line names the cost centre
// with the row's plain values, the second carries them pictured.
class PeriodicHistorySummary : public PeriodicHistoryReport {
 protected:
  bool FirstLine(LineBuilder& line) override {
    PlainValues(line.text(vord55::HCC.CCOSTO.view()).text(vord55::CCO.DESCRIPCION.view()));
    return true;
  }
  bool SecondLine(LineBuilder& line) override {
    PicturedValues(line);
    return true;
  }
};

}  // namespace zelk
