// WEL:HCM644SR, "Historico Mensual" / "Resumido por Centro de Costo" over every concept: one line
// per cost centre; the details are hidden. The months are compared zero-filled to two digits.
#include "monthly_history.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

class HCM644SR final : public MonthlyHistorySummary {
 public:
  std::string_view ProcedureKey() const override { return "wel:hcm644sr"; }
  std::string_view ProcedureName() const override { return "WEL:HCM644SR"; }
  std::string_view Module() const override { return "ZELK045"; }

 private:
  bool ByCostCentre() const override { return true; }
  std::array<std::string_view, 4> MonthNames() const override {
    return {"Glo:Ano_D", "Glo:Mes_D", "Glo:Ano_H", "Glo:Mes_H"};
  }
  std::string_view FilterText() const override {
    return "HCM:Ano & Format(HCM:Mes, @N02) >= Glo:Ano_D & Format(Glo:Mes_D, @N02) And HCM:Ano & "
           "Format(HCM:Mes, @N02) <= Glo:Ano_H & Format(Glo:Mes_H, @N02) and hcm:ccosto >= glo:ccosto_d and "
           "hcm:ccosto <= glo:Ccosto_h";
  }
};

const ProcedureRegistration registration{"WEL:HCM644SR", [](std::string_view) { HCM644SR().Run(); }};

}  // namespace
}  // namespace zelk
