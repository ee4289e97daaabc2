// WEL:HCC674R, "Historico Periodico" / "Detallado por Centro de Costo" over every concept: a line
// per row with its period under its cost centre, the cost centre's total and the running grand
// total. The hours are kept and summed as REAL.
#include "periodic_history.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

class HCC674R final : public PeriodicHistoryReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:hcc674r"; }
  std::string_view ProcedureName() const override { return "WEL:HCC674R"; }
  std::string_view Module() const override { return "ZELK036"; }

 private:
  bool ByCostCentre() const override { return true; }
  bool DateLine() const override { return true; }
  bool RealHours() const override { return true; }

  // The names of the others and the row values, which the filter does not use.
  void BindFilterNames(rt::Bindings& names) override {
    PeriodicHistoryReport::BindFilterNames(names);
    names.bind_value("loc:horas", hours_real_);
    names.bind_value("loc:neto", LOC_NETO);
    names.bind_value("loc:deduce", LOC_DEDUCE);
    names.bind_value("loc:devenga", LOC_DEVENGA);
  }

  bool SecondLine(LineBuilder& line) override {
    PicturedValues(PeriodText(ConceptText(line)));
    return true;
  }
};

const ProcedureRegistration registration{"WEL:HCC674R", [](std::string_view) { HCC674R().Run(); }};

}  // namespace
}  // namespace zelk
