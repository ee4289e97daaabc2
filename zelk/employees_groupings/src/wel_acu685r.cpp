// WEL:ACU685R, "Agrupacion de Conceptos Sumario": the accumulated values of one concept grouping
// between two payroll periods, one line per concept and a running general total. Every row feeds
// a hidden detail; the export carries one row per accumulated row.
#include "grouping_report.h"
#include "rt/decimal.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

class ACU685R final : public GroupingReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu685r"; }
  std::string_view ProcedureName() const override { return "WEL:ACU685R"; }
  std::string_view Module() const override { return "ZELK028"; }

 private:
  rt::CString<41> LOC_STRING;

  int LogoControl() const override { return 2; }

  void BindLocals(rt::Bindings& vars) override {
    GroupingReport::BindLocals(vars);
    vars.bind_value("LOC:STRING", LOC_STRING);
  }

  void SetUp() override {
    LOC_STRING = PeriodDatesText();
    GroupingReport::SetUp();
  }

  bool HasExport() const override { return true; }

  void FillExportColumns() override {
    static const std::vector<ExportColumn> columns = {
        {"HORAS", "@n-9.2"}, {"devenga", "@n-11"}, {"deduce", "@n-11"}, {"neto", "@n-11"}};
    Export().FillExportColumns(columns, "Reporte Agrupacion de Conceptos de Sumario");
  }

  void AddExportRow() override {
    Export().AddExportRow(
        ExportQueues::Row().number(ACU.HORAS).number(LOC_DEVENGA).number(LOC_DEDUCE).number(LOC_NETO));
  }
};

const ProcedureRegistration registration{"WEL:ACU685R", [](std::string_view) { ACU685R().Run(); }};

}  // namespace
}  // namespace zelk
