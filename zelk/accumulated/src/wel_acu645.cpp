// WEL:ACU645, "Resumen por Cuentas Contables": the payroll and a range of payroll periods;
// "Informe" calls the account summary.
#include "telvin/telvin.h"
#include "zelk/dialog_manager.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

const DialogSpec& acu645_spec() {
  static const DialogSpec form = [] {
    DialogSpec s;
    s.procedure_key = "Wel:acu645";
    s.procedure = "WEL:ACU645";
    s.module = "ZELK007";
    s.control_names = {"?GLO:TIPO_NOM", "?GLO:CLASE_NOM", "?CallLookup:3", "?glo:ano_d", "?glo:mes_d",
                       "?glo:prd_d",    "?CallLookup",    "?glo:ano_h",    "?glo:mes_h", "?glo:Prd_h",
                       "?CallLookup:2", "?Button6",       "?Close"};
    s.close_button = "?Close";
    s.relate_file = "CPR";
    s.use_files = {"NOM"};
    s.lists[1] = telvin::NOM_SLCNOM;
    s.lists[2] = telvin::NOM_SLCCPR1;
    s.lists[3] = telvin::NOM_SLCCPR1;

    AddPayrollLookup(s, "?CallLookup:3", 1);
    // A first period picked while the last year is blank becomes the last period too.
    AddPeriodLookups(s, "?CallLookup", "?CallLookup:2", 2);

    s.routers.push_back({"?Button6", {{{}, "WEL:ACU645AR"}}});
    return s;
  }();
  return form;
}

const ProcedureRegistration registration{"WEL:ACU645", [](std::string_view) { RunDialog(acu645_spec()); }};

}  // namespace
}  // namespace zelk
