// WEL:RDV672R, "Distribucion de Centros de Costo" / "Detallado por Ccosto": the distributed
// results of one concept grouping, valued by its sign and percentage, one line per concept of
// each employee under its cost centre (the concept's rows of every period of the range summed),
// the cost centre's totals and the running grand total.
#include "distribution_view.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

class RDV672R final : public DistributionViewReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:Rdv672r"; }
  std::string_view ProcedureName() const override { return "WEL:RDV672R"; }
  std::string_view Module() const override { return "ZELK077"; }

 private:
  bool HasGrouping() const override { return true; }

  bool FirstLine(LineBuilder& line) override {
    RdvConceptText(line).plain(LOC_HORAS.to_real()).plain(LOC_DEVENGA.to_real()).plain(LOC_DEDUCE.to_real());
    return true;
  }
};

const ProcedureRegistration registration{"WEL:RDV672R", [](std::string_view) { RDV672R().Run(); }};

}  // namespace
}  // namespace zelk
