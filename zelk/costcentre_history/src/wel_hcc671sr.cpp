// WEL:HCC671SR, "Historico Periodico" / "Resumido por Periodo": the totals of WEL:HCC671R, one
// line per cost centre inside each period and one per period; the details are hidden.
#include "periodic_history.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

class HCC671SR final : public PeriodicHistoryReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:hcc671sr"; }
  std::string_view ProcedureName() const override { return "WEL:HCC671SR"; }
  std::string_view Module() const override { return "ZELK031"; }

 private:
  bool HasGrouping() const override { return true; }
  bool DateLine() const override { return true; }

  // The fetched concept: blank when it is missing from CPT.
  bool FirstLine(LineBuilder& line) override {
    line.text(CPT.CONCEPTO.view()).text(CPT.DESCRIPCION.view());
    line.text(CPR.ANO.view()).text(CPR.MES.view()).text(CPR.PERIODO.view()).text(CPR.DESCRIPCION.view());
    PlainValues(line);
    return true;
  }
  bool SecondLine(LineBuilder& line) override {
    PicturedValues(line);
    return true;
  }
};

const ProcedureRegistration registration{"WEL:HCC671SR", [](std::string_view) { HCC671SR().Run(); }};

}  // namespace
}  // namespace zelk
