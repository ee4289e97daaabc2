// The window "Definicion de Contabilizacion" (WEL:WINCPTCONT) as data: its form and its routing
// table, for the window itself and for whoever checks the routes it takes.
#pragma once

#include "zelk/dialog_spec.h"

namespace zelk {

const DialogSpec& accounting_definition_window();
// "Detallado ?" (LOC:DETALLE) and the kind of listing (LOC:TIP_INF, compared in capitals without
// trailing blanks) pick the listing by concept or by account, detailed or summary.
const Router& accounting_definition_routes();

}  // namespace zelk
