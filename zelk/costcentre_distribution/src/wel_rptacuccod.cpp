// WEL:RPTACUCCOD, "Acumulados por Concepto Centro de costos" / "Detallado por Empleado": every
// accumulated row of the ranges under its concept, the employee's present cost centre and the
// employee, with its period, dates, hours and value; totals per employee, cost centre and concept
// and the running grand total. The preview exports the printed rows.
#include "accumulation.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

class RPTACUCCOD final : public ConceptCostCentreReport {
 public:
  std::string_view ProcedureKey() const override { return "Wel:RptAcuCcoD"; }
  std::string_view ProcedureName() const override { return "WEL:RPTACUCCOD"; }
  std::string_view Module() const override { return "ZELK047"; }

 private:
  // The export row before the detail, then the detail and the row's line.
  void TakeRow() override {
    Export().AddExportRow(ExportQueues::Row()
                              .text(ACU.CONCEPTO.view())
                              .text(CPT.DESCRIPCION.view())
                              .text(CCO.CCOSTO.view())
                              .text(CCO.DESCRIPCION.view())
                              .text(ACU.EMPLEADO.view())
                              .text(GLO_APENMB.get().view())
                              .text(ACU.ANO.view())
                              .text(ACU.MES.view())
                              .text(ACU.PERIODO.view())
                              .text(CPR.DESCRIPCION.view())
                              .date(CPR.F_INI)
                              .date(CPR.F_FIN)
                              .number(ACU.HORAS)
                              .number(LOC_DEVENGA)
                              .number(LOC_DEDUCE)
                              .number(LOC_NETO));
    if (!Print("?DETAIL1")) return;
    if (!WritesLineFile()) return;
    LineBuilder line = Line();
    PlainValues(RowText(line)
                    .text(ACU.MES.view())
                    .text(ACU.PERIODO.view())
                    .text(CPR.DESCRIPCION.view())
                    .date(CPR.F_INI)
                    .date(CPR.F_FIN));
    AddLine();
  }

  bool HasExport() const override { return true; }

  void FillExportColumns() override {
    static const std::vector<ExportColumn> columns = {{"CONCEPTO", "@s4"},
                                                      {"DESCRIPCION CONCEPTO", "@s60"},
                                                      {"CENTRO DE COSTO", "@s20"},
                                                      {"DESCRIPCION CCOSTO", "@s60"},
                                                      {"EMPLEADO", "@s20"},
                                                      {"NOMBRE", "@S20"},
                                                      {"ANO", "@s4"},
                                                      {"MES", "@s2"},
                                                      {"PERIODO", "@s2"},
                                                      {"DESCRIPCION PERIODO", "@s30"},
                                                      {"FECHA INICIAL PERIODO", "@d6."},
                                                      {"FECHA FINAL PERIODO", "@d6."},
                                                      {"HORAS", "@n-9.2"},
                                                      {"DEVENGADOS", "@n-16"},
                                                      {"DEDUCCIONES", "@n-16"},
                                                      {"NETO", "@n-16"}};
    Export().FillExportColumns(columns, "Reporte Acumulados por Concepto Centro de costos");
  }
};

const ProcedureRegistration registration{"WEL:RPTACUCCOD", [](std::string_view) { RPTACUCCOD().Run(); }};

}  // namespace
}  // namespace zelk
