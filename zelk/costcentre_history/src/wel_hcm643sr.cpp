// WEL:HCM643SR, "Historico Mensual" / "Resumido por Periodo" over every concept, read by a
// statement in month order: one total line per cost centre inside each month and one per month;
// the details are hidden, the export has one row per history row. A concept or cost centre
// missing from its table is told before the row goes on.
#include "monthly_statement.h"
#include "rt/number.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

class HCM643SR final : public MonthlyStatementReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:hcm643sr"; }
  std::string_view ProcedureName() const override { return "WEL:HCM643SR"; }
  std::string_view Module() const override { return "ZELK043"; }

 private:
  // The hidden detail's copies of the cost centre and its description.
  rt::String<20> LOC_CCOSTO;
  rt::String<60> LOC_DESCRIPCION;

  void BindLocals(rt::Bindings& vars) override {
    MonthlyStatementReport::BindLocals(vars);
    vars.bind_value("LOC:CCOSTO", LOC_CCOSTO);
    vars.bind_value("LOC:DESCRIPCION", LOC_DESCRIPCION);
  }

  std::string_view OrderClause() const override {
    return " ORDER BY HCM.ANO,HCM.MES,HCM.CCOSTO,HCM.CONCEPTO";
  }
  bool ConceptFirst() const override { return true; }
  bool TellsMissing() const override { return true; }
  std::string ProgressText() const override { return rt::plain_number(LOC_NETO.to_real()); }

  void KeepRow() override {
    LOC_CCOSTO = HCM.CCOSTO.view();
    LOC_DESCRIPCION = CCO.DESCRIPCION.view();
  }

  void FillExportColumns() override {
    static const std::vector<ExportColumn> columns = {{"Ccosto", "@S20"},  {"DESCRIPCION", "@S20"},
                                                      {"horas", "@n-9.2"}, {"devenga", "@n-11"},
                                                      {"deduce", "@n-11"}, {"neto", "@n-11"}};
    Export().FillExportColumns(columns, "Report the VSV", "1");
  }

  ExportQueues::Row ExportRow() const override {
    return ExportQueues::Row()
        .text(HCM.CCOSTO.view())
        .text(CCO.DESCRIPCION.view())
        .number(LOC_HORAS)
        .number(LOC_DEVENGA)
        .number(LOC_DEDUCE)
        .number(LOC_NETO);
  }
};

const ProcedureRegistration registration{"WEL:HCM643SR", [](std::string_view) { HCM643SR().Run(); }};

}  // namespace
}  // namespace zelk
