// What the view-driven history reports share, over the periodic history HCC and the monthly one
// HCM alike: the view over the table joined to CCO, by period (progress along the year) or by
// cost centre (along the cost centre); the files, with the grouping's lines where the report has a
// grouping; the header's payroll and date line; the filter text each report states; the pieces of
// the lines; and the summaries' two lines.
#pragma once

#include <string>
#include <string_view>

#include "rt/data/manager.h"
#include "vord55/vord55.h"
#include "zelk/cost_centre_view.h"
#include "zelk/globals.h"

namespace zelk {

// The table a history report walks, with its two orders.
struct HistoryTable {
  rt::data::FileManager* primary = nullptr;
  rt::data::RelationManager* relation = nullptr;
  const rt::data::KeyDef* by_period = nullptr;       // year first
  const rt::data::KeyDef* by_cost_centre = nullptr;  // cost centre first
  const char* year_field = nullptr;                  // "HCC:ANO": progress by period
  const char* cost_centre_field = nullptr;           // "HCC:CCOSTO": progress by cost centre
};

class HistoryReport : public CostCentreViewReport {
 protected:
  virtual HistoryTable Table() const = 0;
  // The view's filter, word for word.
  virtual std::string_view FilterText() const = 0;
  // By cost centre rather than by period.
  virtual bool ByCostCentre() const { return false; }
  // The header prints LOC:STRING.
  virtual bool DateLine() const { return false; }
  // The chosen payroll is read for the header (NOM).
  virtual bool ReadsPayroll() const { return false; }

  // With a grouping: CAD with its related files, CPR put to use; without: CPR's relation alone.
  // CPT (and NOM where the payroll is read) put to use; the history and CCO come through the view.
  rt::data::Status OpenFiles() override {
    using namespace vord55;
    if (HasGrouping()) Relate_CAD.SetOpenRelated();
    if (rt::data::Status st = (HasGrouping() ? Relate_CAD : Relate_CPR).Open(); !st) return st;
    for (rt::data::FileManager* f :
         {&Access_CPT, ReadsPayroll() ? &Access_NOM : nullptr, HasGrouping() ? &Access_CPR : nullptr})
      if (f)
        if (rt::data::Status st = f->UseFile(); !st) return st;
    return {};
  }
  void CloseFiles() override { (HasGrouping() ? vord55::Relate_CAD : vord55::Relate_CPR).Close(); }

  void SetUp() override {
    if (DateLine()) LOC_STRING = period_range_text(PayrollKey::AsStored);
    if (ReadsPayroll()) ReadPayroll();
  }

  ReportDriver Driver() override {
    const HistoryTable t = Table();
    ReportDriver d;
    d.primary = t.primary;
    d.relation = t.relation;
    d.sort_key = ByCostCentre() ? t.by_cost_centre : t.by_period;
    d.step_key = ByCostCentre() ? t.cost_centre_field : t.year_field;
    d.joins = {{&vord55::Access_CCO, &vord55::CCO_CCOLLAVE}};
    return d;
  }

  bool BuildFilter(std::string& filter, std::string& order) override {
    filter = FilterText();
    order.clear();
    return true;
  }

  // The row's concept and its description, as several lines begin.
  LineBuilder& ConceptText(LineBuilder& line) {
    return line.text(Row().concepto).text(vord55::CPT.DESCRIPCION.view());
  }
  // The grouping line's sign and percentage, the percentage plain or "n015.2".
  static LineBuilder& GroupingText(LineBuilder& line, bool pictured) {
    line.text(vord55::CAD.SIGNO.view());
    return pictured ? line.number("n015.2", vord55::CAD.PORCENT) : line.plain(vord55::CAD.PORCENT);
  }
};

// The summarised reports of a family: a hidden detail feeds the sums; the first line names the
// row's cost centre with the row's plain values, the second carries them pictured.
template <class Family>
class HistorySummary : public Family {
 protected:
  bool FirstLine(LineBuilder& line) override {
    this->PlainValues(line.text(this->Row().ccosto).text(vord55::CCO.DESCRIPCION.view()));
    return true;
  }
  bool SecondLine(LineBuilder& line) override {
    this->PicturedValues(line);
    return true;
  }
};

}  // namespace zelk
