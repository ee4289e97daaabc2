// What the two logged classified reports share (ZELK:RPTPROMEDIO, ZELK:RPTACUMENSUAL): one pass
// over their own statements, the accumulated values' and system variables' files, the description
// tables of the group texts, the run log (their own when no window opened one), the rules of
// "?Progress:Cancel", the logo of their layout and the export. Each states its own tables.
#pragma once

#include <initializer_list>
#include <string>

#include "classified_report.h"
#include "vord55/vord55.h"
#include "zelk/run_log.h"

namespace zelk {

class LoggedClassifiedReport : public ClassifiedReport<StandardReport> {
 protected:
  int LogoControl() const override { return logo_control(Module()); }
  bool CancelButtonRights() const override { return true; }
  bool HasExport() const override { return true; }
  ReportDriver Driver() override { return OnePassDriver(); }
  bool BuildFilter(std::string& filter, std::string& order) override {
    filter = one_pass_filter();
    order.clear();
    return true;
  }

  // ACU and VSV with their related files, the employees, concepts and calendar, the description
  // tables, `own` (the report's further tables), and the log.
  rt::data::Status OpenLoggedFiles(std::initializer_list<rt::data::FileManager*> own) {
    using namespace vord55;
    if (rt::data::Status st =
            OpenReportFiles({&Relate_ACU, &Relate_VSV},
                            {&Access_EMP, &Access_CPT, &Access_CPR, &Access_NOM, &Access_REL, &Access_RSI,
                             &Access_CCF, &Access_OFI, &Access_DTR, &Access_DTS, &Access_DTX});
        !st)
      return st;
    if (rt::data::Status st = OpenReportFiles({}, own); !st) return st;
    log_.Open();
    return {};
  }
  rt::data::Status OpenFiles() override { return OpenLoggedFiles({}); }
  void CloseFiles() override {
    vord55::Relate_ACU.Close();
    vord55::Relate_VSV.Close();
    log_.Close();
  }

 private:
  ReportRunLog log_;
};

}  // namespace zelk
