// WEL:RDV675R, "Distribucion de Centros de Costo" / "Sumario por Periodo": the distributed
// results of one concept grouping, valued by its sign and percentage, one line per employee under
// its period and cost centre, with their totals and the running grand total.
#include "distribution_view.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

class RDV675R final : public DistributionViewReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:Rdv675r"; }
  std::string_view ProcedureName() const override { return "WEL:RDV675R"; }
  std::string_view Module() const override { return "ZELK080"; }

 private:
  bool ByPeriod() const override { return true; }
  bool HasGrouping() const override { return true; }

  bool FirstLine(LineBuilder& line) override {
    PlainValues(RdvEmployeeText(line));
    return true;
  }
};

const ProcedureRegistration registration{"WEL:RDV675R", [](std::string_view) { RDV675R().Run(); }};

}  // namespace
}  // namespace zelk
