// WEL:HCM641SR, "Historico Mensual" / "Resumido por Periodo": the totals of WEL:HCM641R, one line
// per cost centre inside each month and one per month; the details are hidden.
#include "monthly_history.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

class HCM641SR final : public MonthlyHistorySummary {
 public:
  std::string_view ProcedureKey() const override { return "wel:hcm641sr"; }
  std::string_view ProcedureName() const override { return "WEL:HCM641SR"; }
  std::string_view Module() const override { return "ZELK039"; }

 private:
  bool HasGrouping() const override { return true; }
  bool BindsPeriodNumbers() const override { return true; }
  std::string_view FilterText() const override { return kMonthRangeFilter; }
};

const ProcedureRegistration registration{"WEL:HCM641SR", [](std::string_view) { HCM641SR().Run(); }};

}  // namespace
}  // namespace zelk
