// WEL:HCC674SR, "Historico Periodico" / "Resumido por Centro de Costo" over every concept: one
// line per cost centre; the details are hidden.
#include "periodic_history.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

class HCC674SR final : public PeriodicHistorySummary {
 public:
  std::string_view ProcedureKey() const override { return "wel:hcc674sr"; }
  std::string_view ProcedureName() const override { return "WEL:HCC674SR"; }
  std::string_view Module() const override { return "ZELK037"; }

 private:
  bool ByCostCentre() const override { return true; }
  bool DateLine() const override { return true; }
};

const ProcedureRegistration registration{"WEL:HCC674SR", [](std::string_view) { HCC674SR().Run(); }};

}  // namespace
}  // namespace zelk
