// WEL:RDV678R, "Distribucion de Centros de Costo" / "Sumario por Ccosto": the distributed
// results of every concept as stored, one line per employee under its cost centre (every period
// and concept summed), the cost centre's totals and the running grand total.
#include "distribution_view.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

class RDV678R final : public DistributionViewReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:Rdv678r"; }
  std::string_view ProcedureName() const override { return "WEL:RDV678R"; }
  std::string_view Module() const override { return "ZELK083"; }

 private:
  bool FirstLine(LineBuilder& line) override {
    PlainValues(RdvEmployeeText(line));
    return true;
  }
};

const ProcedureRegistration registration{"WEL:RDV678R", [](std::string_view) { RDV678R().Run(); }};

}  // namespace
}  // namespace zelk
