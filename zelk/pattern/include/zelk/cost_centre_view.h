// The view-driven reports over a cost-centre history or distribution (HCC, HCM, RDV): the process
// view walks the table (joined to CCO where it has one), each row is tested, valued into the four
// row locals and printed with its detail; for "Archivo" a row writes up to two LineFile lines,
// the first before its detail, the second after it, and only for a row that is printed.
//
// A report states its table, key and step field (Driver), its bound names and filter, its row
// (Row), which tests it has (or its own AcceptRow), its lines and its layout; the base does the
// rest. A report that reads its rows by a statement of its own takes the row values and their
// steps alone (CostCentreValues) and walks its rows itself.
#pragma once

#include <string>
#include <string_view>

#include "rt/decimal.h"
#include "rt/text.h"
#include "zelk/output_files.h"
#include "zelk/report_frame.h"
#include "zelk/report_summary.h"

namespace zelk {

// The fields of the current row that the shared steps read. The value lives in the row's record
// buffer: the grouping changes it there, for this row only.
struct CostCentreRow {
  std::string_view concepto;
  std::string_view ccosto;
  std::string_view empleado;  // blank: the report has no employee
  rt::REAL* valor = nullptr;
  rt::REAL horas = 0;
  // The row's payroll period, for the calendar test.
  std::string_view ano, mes, periodo;
};

// The four row values of a cost-centre report and the steps that fill and write them, for the
// reports a view walks and those that read their own statement alike.
class CostCentreValues : public StandardReport {
 protected:
  // The row's hours after the grouping's percentage, its earning or deduction, and the net.
  rt::Decimal<7, 2> LOC_HORAS;
  rt::Decimal<11, 2> LOC_DEVENGA, LOC_DEDUCE, LOC_NETO;
  // The header's date line, for the reports that print one.
  rt::CString<41> LOC_STRING;

  // The concept grouping's line is required and its rule values the row.
  virtual bool HasGrouping() const { return false; }
  // LOC:HORAS is the REAL row value, not the two-decimal one.
  virtual bool RealHours() const { return false; }

  // Visibility on the concept and cost-centre slots, and the employee slot when the row has one.
  static bool Visible(const CostCentreRow& row);
  // CPT by the row's concept; a missing concept leaves the record cleared (blank description,
  // counted as a deduction).
  static void ReadConcept(const CostCentreRow& row);
  // CPR of the chosen payroll for the row's period, the payroll as it stands.
  static bool InCalendar(const CostCentreRow& row);
  // NOM of the chosen payroll; a missing one leaves the record cleared.
  static void ReadPayroll();
  // The values of the row: the grouping rule where the report has one (the value changed in the
  // row's buffer), LOC:HORAS, the earning or deduction by the concept's type, the net.
  void ValueRow(const CostCentreRow& row);
  // The hours (as LOC:HORAS holds them) for a line.
  double Hours() const;

  // Common pieces of the lines: the four row values plain, or "n015.2" (hours) and "n015".
  LineBuilder& PlainValues(LineBuilder& line) const;
  LineBuilder& PicturedValues(LineBuilder& line) const;
  // The hours alone, "n015.2".
  LineBuilder& PicturedHours(LineBuilder& line) const;

  void BindLocals(rt::Bindings& vars) override;

  rt::REAL hours_real_ = 0;  // LOC:HORAS of the reports that keep it as REAL
};

class CostCentreViewReport : public CostCentreValues {
 protected:
  // ---- what a report states ----
  virtual CostCentreRow Row() = 0;
  // The row's period must be in the calendar of GLO:TIPO_NOM / GLO:CLASE_NOM.
  virtual bool HasCalendar() const { return false; }
  // The row's LineFile lines: the first before the detail, the second after it; false writes none.
  virtual bool FirstLine(LineBuilder&) { return false; }
  virtual bool SecondLine(LineBuilder&) { return false; }
  // Right before the detail prints (the export row of a report that exports its rows).
  virtual void BeforeDetail() {}
  // The row tests in their order; false leaves the row out (not printed, summed or written).
  // By default: visibility; the grouping line where the report has one; the concept, kept
  // cleared when missing; the calendar row where the report has one. A report may state its
  // own order of tests from the same steps (Visible, ReadConcept, InCalendar).
  virtual bool AcceptRow(const CostCentreRow& row);

  int ValidateRecord() final;
  void TakeRecord() final;
  int LogoControl() const override { return logo_control(Module()); }
};

}  // namespace zelk
