// WEL:NOM601, "Calendarios de Proceso por Nomina": the first and last payroll of the range, each
// typed type looked up in NOM with its class (the class taken from the payroll found or chosen);
// while the last class is blank the last payroll follows the first. "Informe" calls WEL:NOM601R.
#include "telvin/telvin.h"
#include "zelk/dialog_manager.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

const DialogSpec& form() {
  static const DialogSpec s = [] {
    DialogSpec s;
    s.procedure_key = "Wel:nom601";
    s.procedure = "WEL:NOM601";
    s.module = "ZELK089";
    s.control_names = {"?glo:clase_d",  "?glo:tipo_d",  "?glo:tipo_h", "?glo:clase_h",
                       "?CallLookup:2", "?CallLookup", "?Button6",    "?Close"};
    s.close_button = "?Close";
    s.use_files = {"NOM"};
    s.lists[1] = [] { telvin::NOM_SLCNOM(); };
    s.lists[2] = [] { telvin::NOM_SLCNOM(); };
    s.file_lookups.push_back({"?GLO:TIPO_D", "?CallLookup", 1, "NOM", "NOM:NOMLLAVE", "NOM:TIPO_NOM",
                              {{"GLO:CLASE_D", "NOM:CLASE_NOM"}},
                              RangeRule{RangeRule::When::ToBlank,
                                        {{"GLO:CLASE_H", "GLO:CLASE_D"}, {"GLO:TIPO_H", "GLO:TIPO_D"}}}});
    s.file_lookups.push_back({"?GLO:TIPO_H", "?CallLookup:2", 2, "NOM", "NOM:NOMLLAVE", "NOM:TIPO_NOM",
                              {{"GLO:CLASE_H", "NOM:CLASE_NOM"}}, {}});
    s.routers.push_back({.button = "?Button6", .routes = {{{}, "WEL:NOM601R"}}});
    return s;
  }();
  return s;
}

const ProcedureRegistration registration{"WEL:NOM601", [](std::string_view) { RunDialog(form()); }};

}  // namespace
}  // namespace zelk
