// WEL:RDV676R, "Distribucion de Centros de Costo" / "Sumario por Ccosto": the distributed
// results of one concept grouping, valued by its sign and percentage, one line per employee under
// its cost centre (every period and concept summed), the cost centre's totals and the running
// grand total.
#include "distribution_view.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

class RDV676R final : public DistributionViewReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:Rdv676r"; }
  std::string_view ProcedureName() const override { return "WEL:RDV676R"; }
  std::string_view Module() const override { return "ZELK081"; }

 private:
  bool HasGrouping() const override { return true; }

  bool FirstLine(LineBuilder& line) override {
    PlainValues(RdvEmployeeText(RdvCostCentreText(line)));
    return true;
  }
};

const ProcedureRegistration registration{"WEL:RDV676R", [](std::string_view) { RDV676R().Run(); }};

}  // namespace
}  // namespace zelk
