// WEL:WINCPTCONT, "Definicion de Contabilizacion": a concept range, "Detallado ?" and the kind of
// listing; "Informe" calls the listing by concept or by account, detailed or summary.
#include "concept_range_window.h"
#include "zelk/definition_windows.h"
#include "zelk/procedures.h"

namespace zelk {

const DialogSpec& accounting_definition_window() {
  static const DialogSpec form = [] {
    DialogSpec s = ConceptRangeForm("wel:WinCptCont", "WEL:WINCPTCONT", "ZELK067");
    s.use_files = {"PUC", "PUCR"};
    s.ask_defaults = {{"LOC:TIP_INF", "Concepto"}};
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
