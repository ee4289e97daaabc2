// WEL:RDV674R, "Distribucion de Centros de Costo" / "Detallado por Ccosto": the distributed
// results of every concept, once per payroll-type row of the chosen payroll type; one line per
// concept of each employee under its cost centre (the concept's rows of every period summed), the
// cost centre's totals and the running grand total. The rows of an employee missing from EMP are
// left out.
#include "distribution_statement.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

class RDV674R final : public DistributionStatementReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:RDV674r"; }
  std::string_view ProcedureName() const override { return "WEL:RDV674R"; }
  std::string_view Module() const override { return "ZELK079"; }

 private:
  // The employee of the last row whose employee was found.
  rt::CString<21> LOC_LastEmp;

  bool ByPayrollType() const override { return true; }

  std::string Statement(const std::string& p) const override {
    return PayrollPeriodsCostCentres(p) +
           " ORDER BY RDV.CCOSTO,RDV.EMPLEADO,RDV.CONCEPTO,RDV.ANO,RDV.MES,RDV.PERIODO";
  }

  void TakeRecord() override {
    LOC_LastEmp = "";
    DistributionStatementReport::TakeRecord();
  }

  // A row whose employee is missing is left out (and the next one of that employee is looked up
  // again); the following rows of a found employee reuse it. No calendar test.
  bool TakeRow() override {
    if (!ProgressYield(-1)) return false;
    const CostCentreRow row = Row();
    if (LOC_LastEmp.clip() != RDV.EMPLEADO.clip()) {
      if (!ReadEmployee()) return true;
      LOC_LastEmp = RDV.EMPLEADO.view();
      SetEmployeeName();
    }
    ReadCostCentre();
    ReadConcept(row);
    if (!Visible(row)) return true;
    ValueRow(row);
    if (!PrintRow()) return false;
    if (WritesLineFile()) {
      LineBuilder line = Line();
      RdvConceptText(line)
          .plain(LOC_HORAS.to_real())
          .plain(LOC_DEVENGA.to_real())
          .plain(LOC_DEDUCE.to_real());
      AddLine();
    }
    return true;
  }
};

const ProcedureRegistration registration{"WEL:RDV674R", [](std::string_view) { RDV674R().Run(); }};

}  // namespace
}  // namespace zelk
