// WEL:HCC672R, "Historico Periodico" / "Detallado por Centro de Costo": the periodic history of
// one concept grouping, a line per row under its cost centre, with the cost centre's total and
// the running grand total.
#include "periodic_history.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

class HCC672R final : public PeriodicHistoryReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:hcc672r"; }
  std::string_view ProcedureName() const override { return "WEL:HCC672R"; }
  std::string_view Module() const override { return "ZELK032"; }

 private:
  bool ByCostCentre() const override { return true; }
  bool HasGrouping() const override { return true; }
  bool DateLine() const override { return true; }

  bool FirstLine(LineBuilder& line) override {
    GroupingText(PlainValues(PeriodText(ConceptText(line))), false);
    return true;
  }
  bool SecondLine(LineBuilder& line) override {
    GroupingText(PicturedValues(PeriodText(ConceptText(line))), true);
    return true;
  }
};

const ProcedureRegistration registration{"WEL:HCC672R", [](std::string_view) { HCC672R().Run(); }};

}  // namespace
}  // namespace zelk
