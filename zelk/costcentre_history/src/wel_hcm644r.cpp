// WEL:HCM644R, "Historico Mensual" / "Detallado por Centro de Costo" over every concept, read by a
// statement in cost-centre order: a line per row with its month under its cost centre, the cost
// centre's total and the running grand total; the export has one row per printed row. The hours
// are kept and summed as REAL.
#include "monthly_statement.h"
#include "rt/number.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

class HCM644R final : public MonthlyStatementReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:hcm644r"; }
  std::string_view ProcedureName() const override { return "WEL:HCM644R"; }
  std::string_view Module() const override { return "ZELK044"; }

 private:
  bool RealHours() const override { return true; }
  std::string_view OrderClause() const override {
    return " ORDER BY HCM.CCOSTO,HCM.CONCEPTO,HCM.ANO,HCM.MES";
  }
  bool ConceptFirst() const override { return false; }
  std::string ProgressText() const override {
    return HCM.CONCEPTO.str() + " " + rt::plain_number(LOC_NETO.to_real());
  }

  void FillExportColumns() override {
    static const std::vector<ExportColumn> columns = {
        {"CCOSTO", "@s20"},  {"DESCRIPCION", "@s60"}, {"CONCEPTO", "@s4"}, {"DESCRIPCION", "@s60"},
        {"ANO", "@s4"},      {"MES", "@s2"},          {"horas", "@n10.2"}, {"devenga", "@n-11"},
        {"deduce", "@n-11"}, {"neto", "@n-11"}};
    Export().FillExportColumns(columns, "Report the VSV", "0");
  }

  ExportQueues::Row ExportRow() const override {
    return ExportQueues::Row()
        .text(HCM.CCOSTO.view())
        .text(CCO.DESCRIPCION.view())
        .text(HCM.CONCEPTO.view())
        .text(CPT.DESCRIPCION.view())
        .text(HCM.ANO.view())
        .text(HCM.MES.view())
        .number(hours_real_)
        .number(LOC_DEVENGA)
        .number(LOC_DEDUCE)
        .number(LOC_NETO);
  }
};

const ProcedureRegistration registration{"WEL:HCM644R", [](std::string_view) { HCM644R().Run(); }};

}  // namespace
}  // namespace zelk
