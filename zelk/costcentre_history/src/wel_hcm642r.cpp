// WEL:HCM642R, "Historico Mensual" / "Detallado por Centro de Costo": the monthly history of one
// concept grouping, a line per row with its month under its cost centre, the cost centre's total
// and the running grand total.
#include "monthly_history.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

class HCM642R final : public MonthlyHistoryReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:hcm642r"; }
  std::string_view ProcedureName() const override { return "WEL:HCM642R"; }
  std::string_view Module() const override { return "ZELK040"; }

 private:
  bool ByCostCentre() const override { return true; }
  bool HasGrouping() const override { return true; }

  // One blank fewer before the first "and" than the other grouping reports.
  std::string_view FilterText() const override {
    return "hcm:ano & hcm:mes  >= glo:ano_d & glo:mes_d and hcm:ano & hcm:mes  <= glo:ano_h & glo:mes_h and "
           "hcm:ccosto >= glo:ccosto_d and hcm:ccosto <= glo:Ccosto_h";
  }

  bool SecondLine(LineBuilder& line) override {
    GroupingText(PicturedValues(MonthText(ConceptText(line))), true);
    return true;
  }
};

const ProcedureRegistration registration{"WEL:HCM642R", [](std::string_view) { HCM642R().Run(); }};

}  // namespace
}  // namespace zelk
