// WEL:HCM642SR, "Historico Mensual" / "Resumido por Centro de Costo": the totals of WEL:HCM642R,
// one line per cost centre; the details are hidden.
#include "monthly_history.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

class HCM642SR final : public MonthlyHistorySummary {
 public:
  std::string_view ProcedureKey() const override { return "wel:hcm642sr"; }
  std::string_view ProcedureName() const override { return "WEL:HCM642SR"; }
  std::string_view Module() const override { return "ZELK041"; }

 private:
  bool ByCostCentre() const override { return true; }
  bool HasGrouping() const override { return true; }
  std::string_view FilterText() const override { return kMonthRangeFilter; }
};

const ProcedureRegistration registration{"WEL:HCM642SR", [](std::string_view) { HCM642SR().Run(); }};

}  // namespace
}  // namespace zelk
