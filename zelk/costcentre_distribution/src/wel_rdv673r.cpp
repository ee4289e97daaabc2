// WEL:RDV673R, "Distribucion de Centros de Costo" / "Detallado por Periodo" over every concept:
// a line per row, as stored, under its period, cost centre and employee, with their totals and
// the running grand total; the preview exports the printed rows.
#include "distribution_statement.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

// Builds one SQL statement over the distributed results and takes its rows one at a time. Each row
// is completed from the cost-centre, employee, concept and calendar records, valued, printed, then
// queued for export and, when that output is on, written as a line. The lookups leave their
// results in shared records and LOC_ fields, which the later steps read, so their order matters.
class RDV673R final : public DistributionStatementReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:RDV673r"; }
  std::string_view ProcedureName() const override { return "WEL:RDV673R"; }
  std::string_view Module() const override { return "ZELK078"; }

 private:
  // The bounds are inclusive at both ends. Year, month and period are joined with the operator in
  // p and compared as one text, because separate tests would fail across a year end: from
  // 2023-12-01 to 2024-02-01, month 12 is above 02, yet "20240101" lies between "20231201" and
  // "20240201".
  std::string Statement(const std::string& p) const override {
    return "SELECT * FROM RDV  WHERE  RDV.CCOSTO >= " + pasko::FNSQLFMT(GLO_CCOSTO_D.get().view()) + " AND " +
           " RDV.CCOSTO <= " + pasko::FNSQLFMT(GLO_CCOSTO_H.get().view()) + " AND " +
           " RDV.TIPO_NOM  = " + pasko::FNSQLFMT(GLO_TIPO_NOM.get().view()) + " AND " +
           " RDV.CLASE_NOM = " + pasko::FNSQLFMT(GLO_CLASE_NOM.get().view()) + " AND " + " RDV.ANO " + p +
           " RDV.MES " + p + " RDV.PERIODO " + "  >= " + pasko::FNSQLFMT(FromPeriod()) + " AND " +
           " RDV.ANO " + p + " RDV.MES " + p + " RDV.PERIODO " + " <= " + pasko::FNSQLFMT(ToPeriod()) +
           kByPeriod;
  }

  // Returning true after a failed test skips just that row; false is kept for a refused progress
  // step or a failed print.
  bool TakeRow() override {
    if (!ProgressYield(200)) return false;
    const CostCentreRow row = Row();
    // Tested before the lookups, so a hidden row costs no reads.
    if (!Visible(row)) return true;
    ReadCostCentre();
    // The result is not tested: a row whose employee is not found still goes on to be printed.
    ReadEmployee();
    SetEmployeeName();
    ReadConcept(row);
    if (!InCalendar(row)) return true;
    // Must precede the print, the export and the line, which take the LOC_ amounts.
    ValueRow(row);
    if (!PrintRow()) return false;
    // Queued only after a successful print, and whether or not the LineFile is written. The values
    // follow the column order of FillExportColumns.
    Export().AddExportRow(ExportQueues::Row()
                              .text(RDV.ANO.view())
                              .text(RDV.MES.view())
                              .text(RDV.PERIODO.view())
                              .text(CPR.DESCRIPCION.view())
                              .date(CPR.F_INI)
                              .date(CPR.F_FIN)
                              .text(RDV.CCOSTO.view())
                              .text(CCO.DESCRIPCION.view())
                              .text(RDV.EMPLEADO.view())
                              .text(GLO_APENMB.get().view())
                              .text(RDV.CONCEPTO.view())
                              .text(CPT.DESCRIPCION.view())
                              .number(LOC_HORAS)
                              .number(LOC_DEVENGA)
                              .number(LOC_DEDUCE)
                              .number(LOC_NETO));
    if (WritesLineFile()) {
      PlainValues(Line().text(RDV.CONCEPTO.view()).text(CPT.DESCRIPCION.view()));
      AddLine();
    }
    return true;
  }

  bool HasExport() const override { return true; }

  // Sixteen columns, matched by position with the values TakeRow queues: a change in one list
  // needs the same change in the other.
  void FillExportColumns() override {
    static const std::vector<ExportColumn> columns = {{"AÑO", "@s4"},
                                                      {"MES", "@s2"},
                                                      {"PERIODO", "@s2"},
                                                      {"DESCRIPCION PERIODO", "@s30"},
                                                      {"FECHA INICIAL", "@d6."},
                                                      {"FECHA FINAL", "@d6."},
                                                      {"CENTRO DE COSTO", "@s20"},
                                                      {"DESCRIPCION CCOSTO", "@s60"},
                                                      {"EMPLEADO", "@s20"},
                                                      {"NOMBRES", "@S20"},
                                                      {"CONCEPTO", "@s4"},
                                                      {"DESCRIPCION", "@s60"},
                                                      {"HORAS", "@n-9.2"},
                                                      {"DEVENGADOS", "@n-11"},
                                                      {"DEDUCCIONES", "@n-11"},
                                                      {"NETO", "@n-11"}};
    Export().FillExportColumns(columns, "Report the RDV");
  }
};

// Each call constructs a new report, so its members start afresh, while the GLO_ ranges are read
// as they stand.
const ProcedureRegistration registration{"WEL:RDV673R", [](std::string_view) { RDV673R().Run(); }};

}  // namespace
}  // namespace zelk
