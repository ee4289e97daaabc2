// WEL:RPTACUCCOR, "Acumulados por Concepto Centro de Costos" / "Resumido": the rows of the
// detailed report feed a hidden detail, so that only the totals print: one line per cost centre
// and one per concept, with the running grand total. No export.
#include "accumulation.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

class RPTACUCCOR final : public ConceptCostCentreReport {
 public:
  std::string_view ProcedureKey() const override { return "Wel:RptAcuCcoR"; }
  std::string_view ProcedureName() const override { return "WEL:RPTACUCCOR"; }
  std::string_view Module() const override { return "ZELK048"; }

 private:
  // The header's "Desde .. Hasta" line from the calendar of the chosen payroll, then the payroll.
  void SetUp() override {
    LOC_STRING = period_range_text(PayrollKey::AsStored);
    ConceptCostCentreReport::SetUp();
  }

  // Month and period come from the calendar row just read: blank when the period is missing.
  void TakeRow() override {
    if (!Print("?DETAIL1")) return;
    if (!WritesLineFile()) return;
    LineBuilder line = Line();
    PlainValues(RowText(line).text(CPR.MES.view()).text(CPR.PERIODO.view()).text(CPR.DESCRIPCION.view()));
    AddLine();
  }
};

const ProcedureRegistration registration{"WEL:RPTACUCCOR", [](std::string_view) { RPTACUCCOR().Run(); }};

}  // namespace
}  // namespace zelk
