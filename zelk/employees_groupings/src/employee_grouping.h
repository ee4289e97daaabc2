// The common ground of the two reports of accumulated values by employee under a concept grouping
// (detailed and summarised): their locals, files and bound names, the header texts, the grouping
// lines, the selection statement (code or surname order, the grouping of this database or of
// the one "Zelk:BDDestinoCAD" names) and the walk over its rows, which reads the employee, its
// cost centre and department only when the employee changes and values each row it keeps.
#pragma once

#include <string>
#include <string_view>

#include "rt/decimal.h"
#include "rt/registry.h"
#include "rt/text.h"
#include "zelk/groupings.h"
#include "zelk/report_frame.h"

namespace zelk {

// What the selection statement is built from (the report's globals, and the database whose CAD
// supplies the concepts).
struct EmployeeGroupingSelection {
  std::string tipo_nom, clase_nom;
  bool sin_nom = false;     // GLO:SINNOM is 1: every payroll type and class
  bool by_surname = false;  // GLO:CLAAPELL set: surname and name order
  std::string from_period;  // year & month & period
  std::string to_period;
  std::string e_d, e_h;
  std::string agrupacion;
  std::string cad_database;  // blank: this database's CAD; else a plain identifier
  // Without the payroll and with another database's CAD the detailed report selects ACU.*.
  bool acu_columns_for_other_database = false;
  std::string p;  // the database's concatenation operator
};

// The statement text. Every value is an SQL literal; the database name is pasted only when it
// is a plain identifier (otherwise this database's CAD is read).
std::string EmployeeGroupingStatement(const EmployeeGroupingSelection& s);

class EmployeeGroupingReport : public StandardReport {
 protected:
  rt::CString<255> LOC_BDDestinoCAD;
  rt::CString<21> LOC_LastEmp;
  rt::String<30> LOC_CCOSTO, LOC_DPTO;
  rt::Decimal<11, 2> LOC_DEVENGA, LOC_DEDUCE;
  rt::CString<41> LOC_STRING;
  GroupingQueue QCADL;
  // The grouping line the current row was valued by: blank and 0 when its concept has none.
  rt::String<1> QCADL_SIGNO;
  rt::REAL QCADL_PORCENT = 0;
  // The report's own statement buffer: nothing is handed through the shared filter globals.
  std::string statement_;

  // Both layouts put the logo right after the company name.
  int LogoControl() const override { return 2; }
  void BindLocals(rt::Bindings& vars) override;
  void BindFilterNames(rt::Bindings& names) override;
  rt::data::Status OpenFiles() override;
  void CloseFiles() override;
  // The header's period dates and payroll, the grouping lines, the destination database.
  void SetUp() override;

  // The detailed report binds the grouping to its filter names too.
  virtual bool BindsGroupingName() const { return false; }
  // The detailed report keeps the variant of its statement without payroll on another database.
  virtual bool AcuColumnsForOtherDatabase() const { return false; }
  // The summarised report also leaves out rows after the last period.
  virtual bool SkipsRowsAfterLastPeriod() const { return false; }
  // One row that passed every check, valued, with EMP, CPT and the locals filled; false stops.
  virtual bool KeepRow() = 0;

  // The selection of this run from the globals.
  EmployeeGroupingSelection Selection(const std::string& p) const;
  // The walk over the selection; a refused statement is copied to the clipboard and stopped with
  // the error text, " ACU ", the driver's text, a blank and the statement.
  void ReportDataLoop();

 private:
  bool ReadEmployee();
  void ValueRow();
  bool grouping_loaded_ = true;  // false after a refused grouping-line statement
  // An employee was read in this loop: a blank code in ACU is looked up like any other.
  bool employee_read_ = false;
};

// The text form of a sum of hours that fits the 16 characters of the summary entry: the plain
// number, with fewer decimals when it would not fit.
std::string HoursText(double hours);

}  // namespace zelk
