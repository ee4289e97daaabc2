// WEL:HCM641R, "Historico Mensual" / "Detallado por Periodo": the monthly history of one concept
// grouping, a line per row under its month and cost centre, with their totals and the running
// grand total.
#include "monthly_history.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

class HCM641R final : public MonthlyHistoryReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:hcm641r"; }
  std::string_view ProcedureName() const override { return "WEL:HCM641R"; }
  std::string_view Module() const override { return "ZELK038"; }

 private:
  bool HasGrouping() const override { return true; }
  bool BindsPeriodNumbers() const override { return true; }
  std::string_view FilterText() const override { return kMonthRangeFilter; }

  bool SecondLine(LineBuilder& line) override {
    GroupingText(PicturedValues(ConceptText(line)), true);
    return true;
  }
};

const ProcedureRegistration registration{"WEL:HCM641R", [](std::string_view) { HCM641R().Run(); }};

}  // namespace
}  // namespace zelk
