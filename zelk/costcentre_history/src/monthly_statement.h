// The monthly history reports that read HCM by a statement of their own (WEL:HCM643SR,
// WEL:HCM644R): one pass over the logo variable, whose one record runs the statement over the
// cost-centre and month range; every row the user may see is valued, printed, exported and
// written to the LineFile. Each report states its order, which record it fetches first, whether a
// missing one is told, its progress text and its export.
#pragma once

#include <string>
#include <string_view>

#include "zelk/cost_centre_view.h"
#include "zelk/export_queues.h"

namespace zelk {

class MonthlyStatementReport : public CostCentreValues {
 protected:
  // " ORDER BY ..." of the statement.
  virtual std::string_view OrderClause() const = 0;
  // The row's concept is fetched before its cost centre (else after it).
  virtual bool ConceptFirst() const = 0;
  // A concept or cost centre missing from CPT / CCO is told in a stop box before the row goes on.
  virtual bool TellsMissing() const { return false; }
  // The progress window's text for the row.
  virtual std::string ProgressText() const = 0;
  // The report's own copies of the row's values, right after its records are read.
  virtual void KeepRow() {}
  virtual ExportQueues::Row ExportRow() const = 0;

  // The statement over the ranges, with `p` the database's concatenation operator.
  std::string Statement(std::string_view p) const;

  rt::data::Status OpenFiles() override;
  void CloseFiles() override;
  void SetUp() override;
  ReportDriver Driver() override { return OnePassDriver(); }
  bool BuildFilter(std::string& filter, std::string& order) override;
  void TakeRecord() override { ReportDataLoop(); }
  bool HasExport() const override { return true; }

 private:
  void ReportDataLoop();
  // CPT and CCO of the row, each cleared when missing.
  void ReadRowRecords();

  std::string statement_;  // the report's statement buffer
};

}  // namespace zelk
