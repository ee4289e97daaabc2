// WEL:RDV671R, "Distribucion de Centros de Costo" / "Detallado por Periodo": the distributed
// results of one concept grouping, valued by its sign and percentage, a line per row under its
// period, cost centre and employee, with their totals and the running grand total.
#include "distribution_statement.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

class RDV671R final : public DistributionStatementReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:Rdv671r"; }
  std::string_view ProcedureName() const override { return "WEL:RDV671R"; }
  std::string_view Module() const override { return "ZELK076"; }

 private:
  bool HasGrouping() const override { return true; }

  // The concepts of the grouping as its rows are read: the first four characters of the code.
  std::string Statement(const std::string& p) const override {
    return PayrollPeriodsCostCentres(p) + " AND " +
           " RDV.CONCEPTO  IN (SELECT CAD.CONCEPTO FROM CAD WHERE CAD.AGRUPACION = " +
           pasko::FNSQLFMT(rt::cut(GLO_AGRUP_CPT_D.get().view(), 4)) + ")" + kByPeriod;
  }

  // The employee slot takes the row's employee, known in EMP or not, as in the other reports.
  bool TakeRow() override {
    if (!ProgressYield(-1)) return false;
    const CostCentreRow row = Row();
    ReadCostCentre();
    ReadEmployee();
    if (!Visible(row)) return true;
    SetEmployeeName();
    if (!read_grouping_line(row.concepto)) return true;
    ReadConcept(row);
    if (!InCalendar(row)) return true;
    ValueRow(row);
    if (!PrintRow()) return false;
    if (WritesLineFile()) {
      LineBuilder line = Line();
      PlainValues(RdvCostCentreText(line).text(RDV.CONCEPTO.view()).text(CPT.DESCRIPCION.view()))
          .text(CAD.SIGNO.view())
          .plain(CAD.PORCENT);
      AddLine();
    }
    return true;
  }
};

const ProcedureRegistration registration{"WEL:RDV671R", [](std::string_view) { RDV671R().Run(); }};

}  // namespace
}  // namespace zelk
