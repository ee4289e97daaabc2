// WEL:HCC673R, "Historico Periodico" / "Detallado por Periodo" over every concept: a line per
// row under its period and cost centre, with their totals and the running grand total; the
// preview exports the printed rows.
#include "periodic_history.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

// Keeps the defaults for order and grouping: the view runs by period, starting from the year, and
// OpenFiles opens CPR's relation instead of CAD's. Each row reaches the export through
// BeforeDetail and the printed line through SecondLine.
class HCC673R final : public PeriodicHistoryReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:HCC673r"; }
  std::string_view ProcedureName() const override { return "WEL:HCC673R"; }
  std::string_view Module() const override { return "ZELK034"; }

 private:
  // No GroupingText here, unlike WEL:HCC671R: without a grouping CAD is not opened, so there is no
  // sign or percentage to show.
  bool SecondLine(LineBuilder& line) override {
    PicturedValues(ConceptText(line));
    return true;
  }

  bool HasExport() const override { return true; }

  void FillExportColumns() override {
    // Columns and the values added in BeforeDetail match by position, fourteen of each: the fifth,
    // a date picture, takes CPR.F_INI, and the eleventh, with two decimals, takes LOC_HORAS. Add,
    // drop or move a column in both places.
    static const std::vector<ExportColumn> columns = {{"ANO", "@s4"},
                                                      {"MES", "@s2"},
                                                      {"PERIODO", "@s2"},
                                                      {"DESCRIPCION PERIODO", "@s30"},
                                                      {"FECHA INICIAL PERIODO", "@d6."},
                                                      {"FECHA FINAL DE PERIODO", "@d6."},
                                                      {"CCOSTO", "@s20"},
                                                      {"DESCRIPCION CCOSTO", "@s60"},
                                                      {"CONCEPTO", "@s4"},
                                                      {"DESCRIPCION CONCEPTO", "@s60"},
                                                      {"horas", "@n-9.2"},
                                                      {"DEVENGADO", "@n-11"},
                                                      {"DEDUCCIONES", "@n-11"},
                                                      {"NETO", "@n-11"}};
    Export().FillExportColumns(columns, "Reporte del Historico Periodico Detallado por Periodo");
  }

  // Before the detail prints.
  void BeforeDetail() override {
    // Codes come from the history row itself, descriptions and dates from CPR, CCO and CPT, so
    // those records and the LOC values must already belong to this row.
    Export().AddExportRow(ExportQueues::Row()
                              .text(HCC.ANO.view())
                              .text(HCC.MES.view())
                              .text(HCC.PERIODO.view())
                              .text(CPR.DESCRIPCION.view())
                              .date(CPR.F_INI)
                              .date(CPR.F_FIN)
                              .text(HCC.CCOSTO.view())
                              .text(CCO.DESCRIPCION.view())
                              .text(HCC.CONCEPTO.view())
                              .text(CPT.DESCRIPCION.view())
                              .number(LOC_HORAS)
                              .number(LOC_DEVENGA)
                              .number(LOC_DEDUCE)
                              .number(LOC_NETO));
  }
};

// WEL:ACU672 routes here for "Periodico", no grouping, "Periodo" and "Detallado". Each call builds
// a new report object, so no member state carries over between runs.
const ProcedureRegistration registration{"WEL:HCC673R", [](std::string_view) { HCC673R().Run(); }};

}  // namespace
}  // namespace zelk
