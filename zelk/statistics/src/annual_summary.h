// The two annual concept summaries share their set-up and their data loop: one statement over ACU
// with the window's condition and order, each row's concept, money split and group texts, a hidden
// detail that feeds the breaks; each report states its breaks (its layout), its per-row step, its
// heading and closing rows.
#pragma once

#include <string>
#include <string_view>

#include "classified_report.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/group_texts.h"
#include "zelk/month_range.h"
#include "zelk/report_frame.h"
#include "zelk/report_summary.h"

namespace zelk {

class AnnualSummaryReport : public ClassifiedReport<AccumulatedReport> {
 protected:
  // The LineFile's first line, written before the statement runs.
  virtual std::string_view HeadingLine() const = 0;
  // After the row was printed.
  virtual void RowStep() = 0;
  // After the last row.
  virtual void Closing() {}

  // The description tables of the group texts besides the accumulated values' files.
  rt::data::Status OpenFiles() override {
    using namespace vord55;
    if (rt::data::Status st = AccumulatedReport::OpenFiles(); !st) return st;
    return OpenReportFiles(
        {}, {&Access_REL, &Access_RSI, &Access_CCF, &Access_OFI, &Access_DTR, &Access_DTS, &Access_DTX});
  }

  // The run's copy of GLO:QCL and its company; the header's months and their calendar dates.
  void SetUp() override {
    BeginClassifiedRun();
    std::string p;
    MonthRangeDates dates;
    if (vord55::driver_pegar(p))
      month_range_dates(GLO_ANO_D.get().view(), GLO_MES_D.get().view(), GLO_ANO_H.get().view(),
                        GLO_MES_H.get().view(), p, dates);
    LOC_STRING = month_range_text(dates);
  }

  int LogoControl() const override { return logo_control(Module()); }

  void TakeRecord() override {
    if (WritesLineFile()) {
      ASC4().record() = HeadingLine();
      AddLine();
    }
    const std::string statement = "SELECT * FROM ACU  WHERE " + vord55::GLO_FILTRADO.get().clip() +
                                  " ORDER BY " + vord55::GLO_ORDEN.get().clip();
    if (!RunSql(vord55::Access_ACU, statement, {RefusalText::Driver, true, {}})) return;
    while (!Stopped() && vord55::Access_ACU.next() == rt::data::Step::Row) {
      if (!ProgressYield(100)) return;
      if (!ReadConcept()) continue;
      GLO_ACUMULADO = acu_row_text();
      ShowProgress(GLO_ACUMULADO.get().view());
      split_row();
      ZELK_DISRMPTO();
      TakeCompanyLogo();
      if (!Print("?DETAIL1")) return;
      RowStep();
    }
    if (!Stopped()) Closing();
  }

 private:
  // The row's concept; a concept that CPT does not have leaves the row out.
  static bool ReadConcept() {
    using namespace vord55;
    Access_CPT.clear();
    CPT.CONCEPTO = ACU.CONCEPTO.view();
    return static_cast<bool>(Access_CPT.Fetch(CPT_CPTLLAVE));
  }
};

}  // namespace zelk
