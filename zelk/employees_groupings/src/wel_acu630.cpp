// WEL:ACU630, "Por Empleados entre Rangos": the payroll, an employee range, a period range and a
// concept range; "Informe" calls one of five reports by type and classification.
#include "foska/foska.h"
#include "rt/text.h"
#include "telvin/telvin.h"
#include "zelk/dialog_manager.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

// Control numbers of the layout.
constexpr int kClasifInf = 4;
constexpr const char* kInforme = "?Button3";

const DialogSpec& acu630_spec() {
  static const DialogSpec form = [] {
    DialogSpec s;
    s.procedure_key = "wel:acu630";
    s.procedure = "WEL:ACU630";
    s.module = "ZELK016";
    s.control_names = {"?GLO:TIPO_NOM", "?GLO:CLASE_NOM", "?CallLookup", "?GLO:E_D",      "?CallLookup:6",
                       "?GLO:E_H",      "?CallLookup:7",  "?glo:ano_d",  "?glo:mes_d",    "?glo:prd_d",
                       "?CallLookup:2", "?glo:ano_h",     "?glo:mes_h",  "?glo:Prd_h",    "?CallLookup:3",
                       "?glo:cpt_d",    "?CallLookup:4",  "?glo:cpt_h",  "?CallLookup:5", "?Button3",
                       "?Close"};
    s.close_button = "?Close";
    s.relate_file = "CPR";
    s.use_files = {"NOM", "EMP", "CPT"};
    s.ask_defaults = {{"GLO:CLASIF_INF", "Periodo"}, {"GLO:TIPO_INF", "Detallado"}};
    s.lists[1] = telvin::NOM_SLCNOM;
    s.lists[2] = foska::FSK_SLCEMPN;
    s.lists[3] = foska::FSK_SLCEMPN;
    s.lists[4] = telvin::NOM_SLCCPR1;
    s.lists[5] = telvin::NOM_SLCCPR1;
    s.lists[6] = foska::FSK_SLCCPT;
    s.lists[7] = foska::FSK_SLCCPT;

    AddPayrollLookup(s, "?CallLookup", 1);
    AddCodeRangeLookups(s, "GLO:E_D", "?CallLookup:6", "GLO:E_H", "?CallLookup:7", 2, "EMP", "EMP:EMPLLAVE", "EMP:EMPLEADO");
    AddPeriodLookups(s, "?CallLookup:2", "?CallLookup:3", 4);
    AddCodeRangeLookups(s, "GLO:CPT_D", "?CallLookup:4", "GLO:CPT_H", "?CallLookup:5", 6, "CPT", "CPT:CPTLLAVE", "CPT:CONCEPTO");

    // The summary asks for neither the classification nor the concept range.
    s.toggles.push_back({"?GLO:TIPO_INF", {3, kClasifInf, 26, 27, 28, 29, 30}, {"Sumario"}});
    return s;
  }();
  return form;
}

// The report "Informe" calls: the type of report in any case, the classification exactly as
// held, so that only "Concepto" gives the concept variants. Empty when the type is none of the
// three.
std::string ACU630Route(std::string_view tipo_inf, std::string_view clasif_inf) {
  const std::string tipo = rt::upper(rt::clip(tipo_inf));
  const bool by_concept = rt::clip(clasif_inf) == "Concepto";
  if (tipo == "DETALLADO") return by_concept ? "WEL:ACU630R" : "WEL:ACU631R";
  if (tipo == "RESUMIDO") return by_concept ? "WEL:ACU630RR" : "WEL:ACU631RR";
  if (tipo == "SUMARIO") return "WEL:ACU630SR";
  return {};
}

// The window's own step: the routing, whose two conditions compare differently.
class ACU630Manager final : public DialogManager {
 public:
  using DialogManager::DialogManager;

  int TakeAccepted() override {
    int rv = DialogManager::TakeAccepted();
    if (field() != 0 && field() == window()->number(kInforme)) {
      Update();
      const std::string report = ACU630Route(GLO_TIPO_INF.get().view(), GLO_CLASIF_INF.get().view());
      if (!report.empty()) RouteReport(Router{kInforme, {{{}, report}}});
    }
    return rv;
  }

 protected:
  void PrimeWindow() override { window()->set_items(kClasifInf, "Periodo|Concepto"); }
};

const ProcedureRegistration registration{"WEL:ACU630", [](std::string_view) {
                                           rt::Bindings vars;
                                           RunDialog<ACU630Manager>(acu630_spec(), vars);
                                         }};

}  // namespace
}  // namespace zelk
