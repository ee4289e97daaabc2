// WEL:ACU655DR, "Resumen Anual de Conceptos" detailed: per classification group and concept one
// line per month of a year and the concept's total; one LineFile line per row with its own month
// and its own period's description.
#include "annual_summary.h"
#include "pasko/pasko.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

class ACU655DR final : public AnnualSummaryReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu655dr"; }
  std::string_view ProcedureName() const override { return "WEL:ACU655DR"; }
  std::string_view Module() const override { return "ZELK050"; }

 private:
  std::string_view HeadingLine() const override {
    return "Concepto ,Descripcion ,Año ,Mes ,Descripcion ,Horas,Devengados,Deduciones,Neto,";
  }

  void RowStep() override {
    if (!WritesLineFile()) return;
    Line()
        .text(CPT.CONCEPTO.view())
        .text(CPT.DESCRIPCION.view())
        .text(ACU.ANO.view())
        .text(ACU.MES.view())
        .text(PeriodDescription())
        .plain(ACU.HORAS)
        .text(LOC_DEVENGA.text())
        .text(LOC_DEDUCE.text())
        .text(LOC_NETO.text());
    AddLine();
  }

  // The description of the row's own payroll period, read once per period; blank when the
  // calendar has no such period.
  std::string PeriodDescription() {
    const std::string key = ACU.TIPO_NOM.str() + "|" + ACU.CLASE_NOM.str() + "|" + ACU.ANO.str() + "|" +
                            ACU.MES.str() + "|" + ACU.PERIODO.str();
    if (key == period_key_) return period_description_;
    period_key_ = key;
    read_row_period();
    period_description_ = CPR.DESCRIPCION.clip();
    return period_description_;
  }

  std::string period_key_, period_description_;
};

const ProcedureRegistration registration{"WEL:ACU655DR", [](std::string_view) { ACU655DR().Run(); }};

}  // namespace
}  // namespace zelk
