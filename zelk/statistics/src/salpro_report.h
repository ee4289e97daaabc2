// What the two average-salary detail reports share (WEL:RPTO_SALPRO and ZEL:RPTO_SALPRO91): the
// grouping's lines (QCADL), the employee's name, the concept of a row, and the export title.
#pragma once

#include <string>

#include "rt/text.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/groupings.h"
#include "zelk/report_frame.h"

namespace zelk {

inline constexpr const char* kSalproExportTitle = "Reporte Detalle O_SalPro";

class SalproReport : public StandardReport {
 protected:
  GroupingQueue QCADL;

  // QCADL emptied and filled with the lines of GLO:AGRUP_CPT_D (CAD open); the first line of a
  // concept counts.
  rt::data::Status LoadQCADL() { return LoadGroupingLines(QCADL, GLO_AGRUP_CPT_D.get().view(), grouping_sql_); }

  // GLO:APENMB from the employee in the EMP buffer.
  static void SetEmployeeName() {
    GLO_APENMB = vord55::EMP.APELLIDO.clip() + " " + vord55::EMP.NOMBRE.clip();
  }

  // The row's concept in the CPT buffer; cleared when it is missing (a blank description).
  static void ReadConcept() {
    using namespace vord55;
    Access_CPT.clear();
    CPT.CONCEPTO = ACU.CONCEPTO.view();
    if (!Access_CPT.Fetch(CPT_CPTLLAVE)) Access_CPT.clear();
  }

  // The grouping's statement as last set (for a refusal that shows it).
  const std::string& GroupingStatement() const { return grouping_sql_; }

  bool HasExport() const override { return true; }
  bool CancelButtonRights() const override { return true; }

 private:
  std::string grouping_sql_;  // the report's own buffer for the grouping's statement
};

}  // namespace zelk
