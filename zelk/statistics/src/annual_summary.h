// The two annual concept summaries share their set-up and their data loop: one statement over ACU
// with the window's condition and order, each row's concept, money split and group texts, a hidden
// detail that feeds the breaks; each report states its breaks (its layout), its per-row step, its
// heading and closing rows.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "rt/decimal.h"
#include "vord55/vord55.h"
#include "zelk/classification.h"
#include "zelk/globals.h"
#include "zelk/group_texts.h"
#include "zelk/month_range.h"
#include "zelk/report_frame.h"
#include "zelk/report_summary.h"

namespace zelk {

// P: the digits of the money locals (DECIMAL(P,2)).
template <int P>
class AnnualSummaryReport : public StandardReport {
 protected:
  rt::Decimal<P, 2> LOC_DEVENGA, LOC_DEDUCE, LOC_NETO;
  rt::CString<41> LOC_STRING;

  // The LineFile's first line, written before the statement runs.
  virtual std::string_view HeadingLine() const = 0;
  // After the row was printed.
  virtual void RowStep() = 0;
  // After the last row.
  virtual void Closing() {}

  void BindLocals(rt::Bindings& vars) override {
    vars.bind_value("LOC:DEVENGA", LOC_DEVENGA);
    vars.bind_value("LOC:DEDUCE", LOC_DEDUCE);
    vars.bind_value("LOC:NETO", LOC_NETO);
    vars.bind_value("LOC:STRING", LOC_STRING);
    // The header shows the company of this run, which the company level may replace.
    vars.bind_value("GLO:EMPRESA", company_.EMPRESA);
    vars.bind_value("GLO:NIT", company_.NIT);
  }

  rt::data::Status OpenFiles() override {
    using namespace vord55;
    for (rt::data::RelationManager* r : {&Relate_ACU, &Relate_VSV}) {
      r->SetOpenRelated();
      if (rt::data::Status st = r->Open(); !st) return st;
    }
    for (rt::data::FileManager* f : {&Access_EMP, &Access_CPT, &Access_CPR, &Access_REL, &Access_RSI, &Access_CCF,
                                     &Access_OFI, &Access_DTR, &Access_DTS, &Access_DTX})
      if (rt::data::Status st = f->UseFile(); !st) return st;
    return {};
  }
  void CloseFiles() override {
    vord55::Relate_ACU.Close();
    vord55::Relate_VSV.Close();
  }

  // The run's copy of GLO:QCL and its company; the header's months and their calendar dates.
  void SetUp() override {
    run_.emplace(company_);
    std::string p;
    MonthRangeDates dates;
    if (vord55::driver_pegar(p))
      month_range_dates(GLO_ANO_D.get().view(), GLO_MES_D.get().view(), GLO_ANO_H.get().view(),
                        GLO_MES_H.get().view(), p, dates);
    LOC_STRING = month_range_text(dates);
  }

  ReportDriver Driver() override { return OnePassDriver(); }
  bool BuildFilter(std::string& filter, std::string& order) override {
    filter = one_pass_filter();
    order.clear();
    return true;
  }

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
      split_value(vord55::CPT.TIPO.view(), vord55::ACU.VALOR, LOC_DEVENGA, LOC_DEDUCE, LOC_NETO);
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

  // A logo that the company level's element names is shown from the next page on, as the frame
  // shows KEP:LOGO: when it is an image file that exists; otherwise the report's own again.
  void TakeCompanyLogo() {
    if (!company_.logo_changed) return;
    company_.logo_changed = false;
    auto shown = [this](const std::string& file) {
      std::error_code ec;
      const std::string path = rt::cut(rt::clip(file), 254);
      return !path.empty() && std::filesystem::is_regular_file(path, ec) && report().set_image(LogoControl(), path);
    };
    if (!shown(company_.LOGO.str()) && !shown(company_.own_logo)) report().reset_image(LogoControl());
  }

  ReportCompany company_;
  std::optional<ClassifiedRun> run_;
};

}  // namespace zelk
