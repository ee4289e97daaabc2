// WEL:HCM643R, "Historico Mensual" / "Detallado por Periodo" over every concept: a line per row
// under its month and cost centre, with their totals and the running grand total. The months are
// compared zero-filled to two digits, so a month stored without its leading zero is selected.
#include "monthly_history.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

class HCM643R final : public MonthlyHistoryReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:hcm643r"; }
  std::string_view ProcedureName() const override { return "WEL:HCM643R"; }
  std::string_view Module() const override { return "ZELK042"; }

 private:
  std::array<std::string_view, 4> MonthNames() const override {
    return {"glo:ano_d", "Glo:mes_d", "glo:ano_h", "Glo:Mes_H"};
  }
  std::string_view FilterText() const override {
    return "hcm:ano & Format(hcm:mes, @N02)  >= glo:ano_d & Format(Glo:mes_d, @N02)  and hcm:ano & "
           "Format(HCM:Mes, @N02)  <= glo:ano_h & Format(Glo:Mes_H, @N02) and hcm:ccosto >= glo:ccosto_d and "
           "hcm:ccosto <= glo:Ccosto_h";
  }

  bool SecondLine(LineBuilder& line) override {
    PicturedValues(ConceptText(line));
    return true;
  }
};

const ProcedureRegistration registration{"WEL:HCM643R", [](std::string_view) { HCM643R().Run(); }};

}  // namespace
}  // namespace zelk
