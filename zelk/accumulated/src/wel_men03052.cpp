// WEL:MEN03052, "En rangos de Periodos": the payroll, a range of payroll periods and a range of
// concepts or employees; "Informe" calls one of five reports.
#include "foska/foska.h"
#include "telvin/telvin.h"
#include "zelk/dialog_manager.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

const DialogSpec& men03052_spec() {
  static const DialogSpec form = [] {
    DialogSpec s;
    s.procedure_key = "Wel:men03052";
    s.procedure = "WEL:MEN03052";
    s.module = "ZELK015";
    s.control_names = {"?GLO:TIPO_NOM", "?GLO:CLASE_NOM", "?CallLookup", "?glo:ano_d", "?glo:mes_d",
                       "?glo:prd_d",    "?CallLookup:2",  "?glo:ano_h",  "?glo:mes_h", "?glo:Prd_h",
                       "?CallLookup:3", "?glo:desde",     "?Button5",    "?glo:hasta", "?Button6",
                       "?Button3",      "?Close"};
    s.close_button = "?Close";
    s.relate_file = "CPR";
    s.use_files = {"EMP", "NOM", "CPT"};
    s.ask_defaults = {{"GLO:CLASIF_INF", "Concepto"}, {"GLO:TIPO_INF", "Detallado"}};
    s.lists[1] = telvin::NOM_SLCNOM;
    s.lists[2] = telvin::NOM_SLCCPR1;
    s.lists[3] = telvin::NOM_SLCCPR1;

    AddPayrollLookup(s, "?CallLookup", 1);
    // A first period picked while the last year is blank becomes the last period too.
    AddPeriodLookups(s, "?CallLookup:2", "?CallLookup:3", 2);

    const std::vector<DirectTarget> by_class = {
        {"Concepto", "CPT", "CPT:CPTLLAVE", "CPT:CONCEPTO", foska::FSK_SLCCPT},
        {"Empleado", "EMP", "EMP:EMPLLAVE", "EMP:EMPLEADO", foska::FSK_SLCEMPN}};
    s.direct_lookups.push_back({"?GLO:DESDE", "?Button5", "GLO:CLASIF_INF", by_class,
                                RangeRule{RangeRule::When::ToNotAbove, {{"GLO:HASTA", "GLO:DESDE"}}}});
    s.direct_lookups.push_back({"?GLO:HASTA", "?Button6", "GLO:CLASIF_INF", by_class, std::nullopt});

    // "Sumario" has no classification and no code range; the prompts "Desde" and "Hasta" stay.
    s.toggles.push_back({1, {4, 2, 21, 23, 22, 24}, {"Sumario"}});

    s.routers.push_back({"?Button3",
                         {{{{"GLO:TIPO_INF", "Detallado"}, {"GLO:CLASIF_INF", "Concepto"}}, "WEL:ACU610R"},
                          {{{"GLO:TIPO_INF", "Detallado"}}, "WEL:ACU620R"},
                          {{{"GLO:TIPO_INF", "Resumido"}, {"GLO:CLASIF_INF", "Concepto"}}, "WEL:ACU610RR"},
                          {{{"GLO:TIPO_INF", "Resumido"}}, "WEL:ACU620RR"},
                          {{{"GLO:TIPO_INF", "Sumario"}}, "WEL:ACU610SR"}}});
    return s;
  }();
  return form;
}

const ProcedureRegistration registration{"WEL:MEN03052",
                                         [](std::string_view) { RunDialog(men03052_spec()); }};

}  // namespace
}  // namespace zelk
