// Which globals belong to the window's thread and which are one copy for the whole process: every
// GLO: and KEP: global of the module and of the sibling libraries is decided here, once.
#include "zelk/global_scopes.h"

#include <vector>

namespace zelk {

namespace {

constexpr rt::GlobalScope W = rt::GlobalScope::Window;
constexpr rt::GlobalScope P = rt::GlobalScope::Process;

// Window: a window's parameters, what its lookups and reports set, the texts handed to a report.
// Process: the user context and the database's operator, set by the host before any window opens
// and the same for every window.
constexpr GlobalDecision kDecisions[] = {
    // The module's parameters.
    {"GLO:ANO_D", W},
    {"GLO:MES_D", W},
    {"GLO:PRD_D", W},
    {"GLO:ANO_H", W},
    {"GLO:MES_H", W},
    {"GLO:PRD_H", W},
    {"GLO:TIPO_INF", W},
    {"GLO:CLASIF_INF", W},
    {"GLO:ORIGEN_INF", W},
    {"GLO:TIPO_INFOR", W},
    {"GLO:DET_SUM", W},
    {"GLO:SINNOM", W},
    {"GLO:SALTO", W},
    {"GLO:CLAAPELL", W},
    {"GLO:IND_AGRUPA", W},
    {"GLO:DESDE", W},
    {"GLO:HASTA", W},
    {"GLO:CPT_D", W},
    {"GLO:CPT_H", W},
    {"GLO:CCOSTO_D", W},
    {"GLO:CCOSTO_H", W},
    {"GLO:AGRUP_CPT_D", W},
    {"GLO:AGRUP_CPT_H", W},
    {"GLO:F_D", W},
    {"GLO:F_H", W},
    {"GLO:TIPO_D", W},
    {"GLO:TIPO_H", W},
    {"GLO:CLASE_D", W},
    {"GLO:CLASE_H", W},
    {"GLO:TABGEN_D", W},
    {"GLO:TABGEN_H", W},
    {"GLO:DISPONIBLE", W},
    {"GLO:ESTADO_EQP", W},
    {"GLO:SEXO_EQP", W},
    {"GLO:TIPODATO", W},
    {"GLO:FANTG", W},
    {"GLO:AGRUPA", W},
    {"GLO:AGRUPA_HR", W},
    {"GLO:DENOMINA", W},
    {"GLO:CALRET", W},
    {"GLO:ANOINI", W},
    {"GLO:MESINI", W},
    {"GLO:ANOFIN", W},
    {"GLO:MESFIN", W},
    {"GLO:NROMESES", W},
    {"GLO:CTROL_ANT", W},
    {"GLO:CTROL_SUST", W},
    {"GLO:NRO_CLASIF", W},
    {"GLO:NOMBRE_RRU", W},
    {"GLO:TIPO_NOM91", W},
    {"GLO:CLASE_NOM91", W},
    {"GLO:CLASIFICADO91", W},
    // The data library's parameters and the texts a window hands to its report.
    {"GLO:TIPO_NOM", W},
    {"GLO:CLASE_NOM", W},
    {"GLO:E_D", W},
    {"GLO:E_H", W},
    {"GLO:TIPOPLT", W},
    {"GLO:F_INICIAL", W},
    {"GLO:F_FINAL", W},
    {"GLO:TREG", W},
    {"GLO:STRING99", W},
    {"GLO:STRING", W},
    {"GLO:TAB_C", W},
    {"GLO:FILTRADO", W},
    {"GLO:ORDEN", W},
    {"GLO:INDICE", W},
    {"GLO:CIA_TRC_D", W},
    {"GLO:CIA_TRC_H", W},
    // The company a report prints: a report that prints another company's name changes only its
    // own window's.
    {"GLO:EMPRESA", W},
    {"GLO:NIT", W},
    // The user context and the database.
    {"GLO:USUARIO", P},
    {"GLO:CIAUSR", P},
    {"GLO:TRCINDICECIA", P},
    {"GLO:ACTIVAEMPRESTRUC", P},
    {"GLO:DRIVERPEGAR", P},
    {"KEP:USUARIO", P},
    {"KEP:APLICACION", P},
    {"KEP:GRUPO", P},
    {"KEP:COMPANIA", P},
    {"KEP:CNFOPCION", P},
    {"KEP:PROCESO_WEB", P},
    {"KEP:PATHVESTRAL", P},
};

}  // namespace

std::span<const GlobalDecision> global_decisions() {
  return kDecisions;
}

void apply_global_decisions() {
  std::vector<rt::GlobalScopeRule> rules;
  for (const GlobalDecision& d : kDecisions) rules.push_back({d.name, d.scope});
  rt::set_global_scopes(rules);
}

}  // namespace zelk
