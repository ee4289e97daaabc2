// The common shape of the summarised and summary reports by employee range (WEL:ACU630RR,
// WEL:ACU631RR, WEL:ACU630SR): one pass over the system-variable row, the employees of the chosen
// payroll between the two codes, for each its salary per hour and one statement over its
// accumulated rows; every accepted row prints a hidden detail (so the break totals add up) and
// feeds the summary queue, whose entries give the export rows and the LineFile lines.
#pragma once

#include <string>
#include <string_view>

#include "rt/queue.h"
#include "rt/text.h"
#include "rt/ui/display.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/report_frame.h"
#include "zelk/report_summary.h"

#include "employee_range.h"

namespace zelk {

// What the three reports differ in before their rows: the rows statement and the set-up.
struct EmployeeRangeShape {
  bool concept_range = true;  // the rows statement keeps GLO:CPT_D..GLO:CPT_H
  std::string_view order;     // the rows statement's ORDER BY fragment
  bool period_names = true;   // the filter names start with the eight period names
  bool date_line = true;      // LOC:STRING, the header's date line
  bool count_hidden = true;   // the progress counter counts rows the user may not see too
};

class EmployeeRangeSummary : public EmployeeRangeReport {
 protected:
  rt::CString<41> LOC_STRING;
  // The report's statement buffers, never the shared GLO:FILTRADO, which a window on another
  // thread may be handing over. The employee statement keeps its own, so that a failure late in
  // the employee walk shows that statement and not the last rows statement.
  std::string employees_, statement_;
  // ACU:HORAS of the last row read that the user may see: the closing line never shows a row the
  // user may not see, but does show a visible row that a filter left out.
  rt::REAL last_horas_ = 0;

  virtual const EmployeeRangeShape& Shape() const = 0;
  // The report's own filters of a visible row (payroll, in kind); false skips the row.
  virtual bool Accepts() = 0;
  // Records an accepted row needs besides its concept, read before it (the period row).
  virtual void ReadRowRecords() {}
  // The money rule on the row in the report's own number type; what the summary entry adds.
  virtual SummaryValues ValueRow() = 0;
  virtual void Accumulate(const SummaryValues& v) = 0;
  virtual void ClearSummary() = 0;
  // The export rows and LineFile lines of the entries, and anything written after them.
  virtual void EmitSummary() = 0;

  void BindLocals(rt::Bindings& vars) override {
    EmployeeRangeReport::BindLocals(vars);
    vars.bind_value("LOC:STRING", LOC_STRING);
  }

  void BindFilterNames(rt::Bindings& names) override { BindRangeNames(names, Shape().period_names); }

  void SetUp() override {
    EmployeeRangeReport::SetUp();
    last_horas_ = 0;
    LOC_STRING = Shape().date_line ? period_range_text() : std::string();
    // Nothing of an earlier run may stay in the row buffer.
    vord55::Access_ACU.clear();
  }

  bool HasExport() const override { return true; }

  void TakeRecord() override {
    ClearSummary();
    EmployeeRange();
    if (Stopped()) return;
    EmitSummary();
  }

  // The employee's own payroll: with GLO:SINNOM 0 a row of another type or class is left out.
  static bool OtherPayrollThanEmployee() {
    using namespace vord55;
    return GLO_SINNOM.get() == 0 &&
           !(ACU.TIPO_NOM.clip() == EMP.TIPO_NOM.clip() && ACU.CLASE_NOM.clip() == EMP.CLASE_NOM.clip());
  }

  // The period row of the row's own payroll; cleared when there is none.
  static void ReadRowPeriod() { read_row_period(); }

  // QLOC:APENMB: the surname, a blank and the name (the entry keeps 30 characters of it).
  static std::string EntryName() { return vord55::EMP.APELLIDO.clip() + " " + vord55::EMP.NOMBRE.clip(); }

 private:
  std::string RowsStatement(const std::string& p) const {
    using pasko::FNSQLFMT;
    std::string s =
        "SELECT * FROM ACU  WHERE  ACU.EMPLEADO = " + FNSQLFMT(vord55::EMP.EMPLEADO.view()) + " AND ";
    if (Shape().concept_range) s += concept_range();
    return s + acu_period_range(p) + std::string(Shape().order);
  }

  void EmployeeRange() {
    std::string p;
    if (!concat_operator(p)) return;
    bool going = true;
    const rt::data::Status st = EmployeeRangeLoop(employees_, [&] {
      if (!ProgressYield()) return going = false;
      EmployeeSalary();
      return going = EmployeeRows(p);
    }, this);
    if (!st && going) {
      const std::string text = rt::clip(employees_);
      rt::ui::set_clipboard(text);
      rt::ui::stop_box(refusal_text(st, text, {RefusalText::Statement, true, {}}));
    }
  }

  // The rows of the employee in the EMP buffer; false when the run must stop.
  bool EmployeeRows(const std::string& p) {
    using namespace vord55;
    statement_ = RowsStatement(p);
    // Going on after a refused statement leaves this employee without rows.
    if (!RunSql(Access_ACU, statement_, {RefusalText::Driver, true, {}})) return !Stopped();
    rt::data::Step step = rt::data::Step::End;
    while (!Stopped() && (step = Access_ACU.next()) == rt::data::Step::Row) {
      if (Shape().count_hidden && !ProgressYield()) return false;
      // A row the user may not see is skipped; the employee's later rows still count.
      if (!row_visible(EMP.EMPLEADO.view(), ACU.CONCEPTO.view(), 0)) continue;
      if (!Shape().count_hidden && !ProgressYield()) return false;
      last_horas_ = ACU.HORAS;
      GLO_ACUMULADO = acu_row_text();
      ShowProgress(GLO_ACUMULADO.get().view());
      if (!Accepts()) continue;
      ReadRowRecords();
      Access_CPT.clear();
      CPT.CONCEPTO = ACU.CONCEPTO.view();
      if (!Access_CPT.Fetch(CPT_CPTLLAVE)) Access_CPT.clear();
      const SummaryValues v = ValueRow();
      if (!Print("?DETAIL1")) return false;
      Accumulate(v);
    }
    if (!Stopped() && step == rt::data::Step::Error) {
      const rt::data::Status st =
          rt::data::Status::error(Access_ACU.error_code(), Access_ACU.driver_error_text());
      rt::ui::stop_box(refusal_text(st, statement_, {RefusalText::Driver, false, {}}));
      return false;
    }
    return !Stopped();
  }
};

// The same with its summary queue QLOC of entries R, emptied at the start of the pass and
// emitted in key order after the employees.
template <class R>
class EmployeeRangeSummaryQueue : public EmployeeRangeSummary {
 protected:
  rt::Queue<R> QLOC;

  // One entry's export row and LineFile line.
  virtual void EmitEntry(const R& entry) = 0;
  // Written after the entries (the closing line of one report).
  virtual void AfterEntries() {}

  void ClearSummary() override {
    QLOC.free();
    QLOC.clear();
  }

  void EmitSummary() override {
    EmitSummaryRows(QLOC, [this](const R& e) { EmitEntry(e); });
    AfterEntries();
  }
};

}  // namespace zelk
