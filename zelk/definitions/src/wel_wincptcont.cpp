// WEL:WINCPTCONT, "Definicion de Contabilizacion": a concept range, "Detallado ?" and the kind of
// listing; "Informe" calls the listing by concept or by account, detailed or summary.
#include "concept_range_window.h"
#include "foska/foska.h"
#include "zelk/definition_windows.h"
#include "zelk/procedures.h"

namespace zelk {

const DialogSpec& accounting_definition_window() {
  static const DialogSpec form = [] {
    DialogSpec s;
    s.procedure_key = "wel:WinCptCont";
    s.procedure = "WEL:WINCPTCONT";
    s.module = "ZELK067";
    s.control_names = {"?glo:cpt_d", "?CallLookup", "?glo:cpt_h", "?CallLookup:2", "?Button2", "?Cancel"};
    s.close_button = "?CANCEL";
    s.relate_file = "CPT";
    s.use_files = {"PUC", "PUCR"};
    s.ask_defaults = {{"LOC:TIP_INF", "Concepto"}};
    s.lists[1] = foska::FSK_SLCCPT;
    s.lists[2] = foska::FSK_SLCCPT;
    // After the first concept a blank or lower last concept takes its value; the last concept is
    // taken as typed.
    s.file_lookups.push_back({"?GLO:CPT_D", "?CALLLOOKUP", 1, "CPT", "CPT:CPTLLAVE", "CPT:CONCEPTO", {},
                              RangeRule{RangeRule::When::ToNotAbove, {{"GLO:CPT_H", "GLO:CPT_D"}}}});
    s.file_lookups.push_back({"?GLO:CPT_H", "?CALLLOOKUP:2", 1, "CPT", "CPT:CPTLLAVE", "CPT:CONCEPTO", {}, {}});
    return s;
  }();
  return form;
}

const Router& accounting_definition_routes() {
  static const Router router{"?BUTTON2",
                             {{{{"LOC:DETALLE", "1"}, {"LOC:TIP_INF", "Concepto"}}, "WEL:RPTCPTCONT"},
                              {{{"LOC:DETALLE", "1"}}, "WEL:RPTCCUCONT"},
                              {{{"LOC:TIP_INF", "Concepto"}}, "WEL:RPTCPTCONTR"},
                              {{}, "WEL:RPTCCUCONTR"}},
                             true};
  return router;
}

namespace {

void WEL_WINCPTCONT() {
  BYTE LOC_DETALLE = 0;
  CString<21> LOC_TIP_INF;
  rt::Bindings vars;
  vars.bind_value("LOC:DETALLE", LOC_DETALLE);
  vars.bind_value("LOC:TIP_INF", LOC_TIP_INF);
  RunDialog<ConceptRangeWindow>(accounting_definition_window(), vars, accounting_definition_routes());
}

const ProcedureRegistration registration{"WEL:WINCPTCONT", [](std::string_view) { WEL_WINCPTCONT(); }};

}  // namespace
}  // namespace zelk
