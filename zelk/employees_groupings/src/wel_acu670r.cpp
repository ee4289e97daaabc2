// WEL:ACU670R: accumulated values by employee under a concept grouping, detailed: one line per
// accumulated row valued by its grouping line, grouped by employee with a total per employee.
// Driven once per payroll-type row of GLO:TIPO_NOM.
#include <vector>

#include "employee_grouping.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/groupings.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

// Prints a detail line for each accumulated row it keeps and repeats that row in the export and
// the LineFile. The driver supplies payroll types, and TakeRecord runs the full data loop for each
// of them; the loop hands its rows to KeepRow. KeepRow reads the current EMP, ACU, CPT and QCADL
// fields and the LOC amounts, so these must be filled for the row before it is called. OpenFiles
// and CloseFiles add TNM to the files of the base class.
class ACU670R final : public EmployeeGroupingReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu670r"; }
  std::string_view ProcedureName() const override { return "WEL:ACU670R"; }
  std::string_view Module() const override { return "ZELK022"; }

 private:
  bool BindsGroupingName() const override { return true; }
  bool AcuColumnsForOtherDatabase() const override { return true; }

  rt::data::Status OpenFiles() override {
    // A failed base open is returned at once and leaves TNM unopened, so the caller sees the first
    // error.
    if (rt::data::Status st = EmployeeGroupingReport::OpenFiles(); !st) return st;
    return Relate_TNM.Open();
  }
  void CloseFiles() override {
    EmployeeGroupingReport::CloseFiles();
    Relate_TNM.Close();
  }

  ReportDriver Driver() override { return PayrollTypeDriver(true); }
  bool BuildFilter(std::string& filter, std::string& order) override {
    return PayrollTypeDriverFilter(false, filter, order);
  }

  void TakeRecord() override { ReportDataLoop(); }

  bool KeepRow() override {
    // Printing comes first: if it fails, the row reaches neither the export nor the LineFile, and
    // the loop is told so by the false result.
    if (!Print("?DETAIL1")) return false;
    AddExportRow();
    ASC4().record().clear();
    if (WritesLineFile()) {
      Line()
          .text(EMP.EMPLEADO.view())
          .text(GLO_APENMB.get().view())
          .text(LOC_CCOSTO.view())
          .text(LOC_DPTO.view())
          .text(ACU.CONCEPTO.view())
          .text(CPT.DESCRIPCION.view())
          .text(ACU.ANO.view())
          .text(ACU.MES.view())
          .text(ACU.PERIODO.view())
          .plain(ACU.HORAS)
          .plain(LOC_DEVENGA.to_real())
          .plain(LOC_DEDUCE.to_real())
          .text(QCADL_SIGNO.view())
          .plain(QCADL_PORCENT);
      AddLine();
    }
    return true;
  }

  bool HasExport() const override { return true; }

  void FillExportColumns() override {
    // Fourteen columns in the order of the fields in AddExportRow. The LineFile fields in KeepRow
    // follow the same order, so the three lists must change together.
    static const std::vector<ExportColumn> columns = {
        {"EMPLEADO", "@s20"}, {"apenmb", "@S20"},      {"CCOSTO", "@s30"},   {"DPTO", "@s30"},
        {"CONCEPTO", "@s4"},  {"DESCRIPCION", "@s60"}, {"ANO", "@s4"},       {"MES", "@s2"},
        {"PERIODO", "@s2"},   {"HORAS", "@n-9.2"},     {"devenga", "@n-11"}, {"deduce", "@n-11"},
        {"SIGNO", "@s1"},     {"PORCENT", "@n6.2"}};
    Export().FillExportColumns(columns, "Reporte Empleado Concepto Detallado");
  }

  void AddExportRow() {
    Export().AddExportRow(ExportQueues::Row()
                              .text(ACU.EMPLEADO.view())
                              .text(GLO_APENMB.get().view())
                              .text(LOC_CCOSTO.view())
                              .text(LOC_DPTO.view())
                              .text(ACU.CONCEPTO.view())
                              .text(CPT.DESCRIPCION.view())
                              .text(ACU.ANO.view())
                              .text(ACU.MES.view())
                              .text(ACU.PERIODO.view())
                              .number(ACU.HORAS)
                              .number(LOC_DEVENGA)
                              .number(LOC_DEDUCE)
                              .text(QCADL_SIGNO.view())
                              .number(QCADL_PORCENT));
  }
};

// Each call constructs a new report object, so its members hold nothing from an earlier run; the
// argument is ignored.
const ProcedureRegistration registration{"WEL:ACU670R", [](std::string_view) { ACU670R().Run(); }};

}  // namespace
}  // namespace zelk
