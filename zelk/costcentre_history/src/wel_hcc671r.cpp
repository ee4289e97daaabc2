// WEL:HCC671R, "Historico Periodico" / "Detallado por Periodo": the periodic history of one
// concept grouping, a line per row under its period and cost centre, with their totals and the
// running grand total.
#include "periodic_history.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

class HCC671R final : public PeriodicHistoryReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:hcc671r"; }
  std::string_view ProcedureName() const override { return "WEL:HCC671R"; }
  std::string_view Module() const override { return "ZELK030"; }

 private:
  bool HasGrouping() const override { return true; }

  bool FirstLine(LineBuilder& line) override {
    line.text(CPR.ANO.view()).text(CPR.MES.view()).text(CPR.PERIODO.view());
    GroupingText(PlainValues(ConceptText(line)), false);
    return true;
  }
  bool SecondLine(LineBuilder& line) override {
    GroupingText(PicturedValues(ConceptText(line)), true);
    return true;
  }
};

const ProcedureRegistration registration{"WEL:HCC671R", [](std::string_view) { HCC671R().Run(); }};

}  // namespace
}  // namespace zelk
