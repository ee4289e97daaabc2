// WEL:HCC673SR, "Historico Periodico" / "Resumido por Periodo" over every concept: one line per
// cost centre inside each period and one per period; the details are hidden. Only the history
// window calls it.
#include "periodic_history.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

class HCC673SR final : public PeriodicHistorySummary {
 public:
  std::string_view ProcedureKey() const override { return "wel:hcc673sr"; }
  std::string_view ProcedureName() const override { return "WEL:HCC673SR"; }
  std::string_view Module() const override { return "ZELK035"; }

 private:
  bool DateLine() const override { return true; }
};

const ProcedureRegistration registration{"WEL:HCC673SR", [](std::string_view) { HCC673SR().Run(); }};

}  // namespace
}  // namespace zelk
