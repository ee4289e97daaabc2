// WEL:ACU675R: accumulated values by employee under a concept grouping, summarised: every row
// feeds a hidden detail, so that only the employee lines and the totals print, and the summary
// queue repeats each employee's sums for the LineFile and the export, in employee-code order
// whatever order the page follows.
#include <vector>

#include "employee_grouping.h"
#include "rt/number.h"
#include "rt/queue.h"
#include "rt/record.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"
#include "zelk/report_summary.h"

namespace zelk {
namespace {

using namespace vord55;

// Sums hours, earnings and deductions per employee in a queue while the page is printed, then
// writes the queue out. SetUp empties QLOC, the data loop hands its rows to KeepRow, and KeepRow
// creates or updates the employee's entry. Only after the loop does TakeRecord send the entries to
// the LineFile and the export, since a sum is complete only when the last row has been read.
struct QLOC_t {
  using Self = QLOC_t;
  rt::CString<21> EMPLEADO;
  rt::CString<36> APENMB;
  rt::String<30> CCOSTO;
  rt::String<30> DPTO;
  rt::CString<17> HORAS;  // the sum of the hours as the text of the number
  rt::REAL DEVENGA = 0;
  rt::REAL DEDUCE = 0;
  static const rt::RecordLayout& layout() {
    static const rt::RecordLayout l{
        "QLOC",
        {RT_F(EMPLEADO), RT_F(APENMB), RT_F(CCOSTO), RT_F(DPTO), RT_F(HORAS), RT_F(DEVENGA), RT_F(DEDUCE)}};
    return l;
  }
};

const rt::Key<QLOC_t>& qloc_key() {
  static const rt::Key<QLOC_t> key{&QLOC_t::EMPLEADO};
  return key;
}

class ACU675R final : public WithSummaryQueue<QLOC_t, EmployeeGroupingReport> {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu675r"; }
  std::string_view ProcedureName() const override { return "WEL:ACU675R"; }
  std::string_view Module() const override { return "ZELK024"; }

 private:
  bool SkipsRowsAfterLastPeriod() const override { return true; }

  rt::data::Status OpenFiles() override {
    if (rt::data::Status st = EmployeeGroupingReport::OpenFiles(); !st) return st;
    Relate_VSV.SetOpenRelated();
    return Relate_VSV.Open();
  }
  void CloseFiles() override {
    EmployeeGroupingReport::CloseFiles();
    Relate_VSV.Close();
  }

  void SetUp() override {
    EmployeeGroupingReport::SetUp();
    QLOC.free();
  }

  // TakeRecord writes out the whole queue and does not free it itself, so it relies on a single
  // pass; with one pass per payroll type, earlier sums would carry into later ones.
  ReportDriver Driver() override { return OnePassDriver(); }
  bool BuildFilter(std::string& filter, std::string& order) override {
    filter = one_pass_filter();
    order.clear();
    return true;
  }

  void TakeRecord() override {
    ReportDataLoop();
    EmitSummaryRows(QLOC, [this](const QLOC_t& e) {
      ASC4().record().clear();
      if (WritesLineFile()) {
        Line()
            .text(e.EMPLEADO.view())
            .text(e.APENMB.view())
            .text(e.CCOSTO.view())
            .text(e.DPTO.view())
            .text(e.HORAS.view())
            .plain(e.DEVENGA)
            .plain(e.DEDUCE);
        AddLine();
      }
      Export().AddExportRow(ExportQueues::Row()
                                .text(e.EMPLEADO.view())
                                .text(e.APENMB.view())
                                .text(e.CCOSTO.view())
                                .text(e.DPTO.view())
                                .text(e.HORAS.view())
                                .number(e.DEVENGA)
                                .number(e.DEDUCE));
    });
  }

  // The employee's entry: made from its first row, its sums increased by every later one.
  bool KeepRow() override {
    // Clearing removes the values of the entry handled before, so a new entry starts clean. The
    // lookup then goes by EMPLEADO alone and, on success, loads the stored entry into the buffer.
    QLOC.clear();
    QLOC.buffer.EMPLEADO = EMP.EMPLEADO.view();
    if (QLOC.get(qloc_key())) {
      // Hours are kept as text, so they are parsed, added to and formatted again: a stored 8.5 and
      // a row of 4 give the text of 12.5. Text that does not parse counts as 0.
      const double before = rt::parse_number(QLOC.buffer.HORAS.view()).value_or(0);
      QLOC.buffer.HORAS = HoursText(before + ACU.HORAS);
      QLOC.buffer.DEVENGA += LOC_DEVENGA.to_real();
      QLOC.buffer.DEDUCE += LOC_DEDUCE.to_real();
      // Writes the changed buffer back to the queue; without it the additions would be lost at the
      // next clear.
      QLOC.put();
    } else {
      // These three texts come from the employee's first row only; later rows change just the
      // sums.
      QLOC.buffer.APENMB = GLO_APENMB.get().view();
      QLOC.buffer.CCOSTO = LOC_CCOSTO.clip();
      QLOC.buffer.DPTO = LOC_DPTO.clip();
      QLOC.buffer.HORAS = HoursText(ACU.HORAS);
      QLOC.buffer.DEVENGA = LOC_DEVENGA.to_real();
      QLOC.buffer.DEDUCE = LOC_DEDUCE.to_real();
      QLOC.add_sorted(qloc_key());
    }
    // The queue is updated before printing, so a row whose print fails is already in the sums.
    return Print("?DETAIL1");
  }

  bool HasExport() const override { return true; }

  void FillExportColumns() override {
    static const std::vector<ExportColumn> columns = {
        {"EMPLEADO", "@s20"}, {"NOMBRE", "@s35"},       {"CCOSTO", "@s30"},      {"DPTO", "@s30"},
        {"HORAS", "@n-9.2"},  {"DEVENGADOS", "@n10.2"}, {"DEDUCIONES", "@n10.2"}};
    Export().FillExportColumns(columns, "Report the VSV");
  }
};

const ProcedureRegistration registration{"WEL:ACU675R", [](std::string_view) { ACU675R().Run(); }};

}  // namespace
}  // namespace zelk
