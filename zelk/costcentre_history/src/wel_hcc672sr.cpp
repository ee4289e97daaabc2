// WEL:HCC672SR, "Historico Periodico" / "Resumido por Centro de Costo": the totals of
// WEL:HCC672R, one line per cost centre; the details are hidden.
#include "periodic_history.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

class HCC672SR final : public PeriodicHistorySummary {
 public:
  std::string_view ProcedureKey() const override { return "wel:hcc672sr"; }
  std::string_view ProcedureName() const override { return "WEL:HCC672SR"; }
  std::string_view Module() const override { return "ZELK033"; }

 private:
  bool ByCostCentre() const override { return true; }
  bool HasGrouping() const override { return true; }
  bool DateLine() const override { return true; }
};

const ProcedureRegistration registration{"WEL:HCC672SR", [](std::string_view) { HCC672SR().Run(); }};

}  // namespace
}  // namespace zelk
