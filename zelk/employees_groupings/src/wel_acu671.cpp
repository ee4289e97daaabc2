// WEL:ACU671, "Agrupacion de Conceptos Empleados": a concept grouping, the payroll, a range of
// employees and of payroll periods, the surname order and the report type. "Informe" checks that
// the grouping has a concept and calls the detailed or the summarised report.
#include <string>

#include "foska/foska.h"
#include "pasko/pasko.h"
#include "rt/text.h"
#include "rt/ui/display.h"
#include "telvin/telvin.h"
#include "vord55/vord55.h"
#include "zelk/dialog_manager.h"
#include "zelk/globals.h"
#include "zelk/groupings.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

constexpr const char* kGroupingEntry = "?GLO:AGRUP_CPT_D";
constexpr const char* kInforme = "?BUTTON6";

const DialogSpec& acu671_form() {
  static const DialogSpec form = [] {
    DialogSpec s;
    s.procedure_key = "wel:acu671";
    s.procedure = "WEL:ACU671";
    s.module = "ZELK023";
    s.control_names = {"?glo:agrup_cpt_d", "?CallLookup", "?CallLookup:2", "?GLO:CLASE_NOM",
                       "?GLO:TIPO_NOM",    "?GLO:E_H",    "?GLO:E_D",      "?glo:ano_d",
                       "?glo:mes_d",       "?glo:prd_d",  "?CallLookup:5", "?CallLookup:4",
                       "?CallLookup:3",    "?Button6",    "?Close",        "?glo:Prd_h",
                       "?CallLookup:6",    "?glo:ano_h",  "?glo:mes_h"};
    s.close_button = "?CLOSE";
    s.relate_file = "AGC";
    s.use_files = {"NOM", "EMP", "CPR", "CAD"};
    s.lists[1] = foska::FSK_BRWAGC;
    s.lists[2] = telvin::NOM_SLCNOM;
    s.lists[3] = foska::FSK_SLCEMPN;
    s.lists[4] = foska::FSK_SLCEMPN;
    s.lists[5] = telvin::NOM_SLCCPR1;
    s.lists[6] = telvin::NOM_SLCCPR1;

    s.file_lookups.push_back({.entry = kGroupingEntry,
                              .button = "?CALLLOOKUP",
                              .list = 1,
                              .file = "AGC",
                              .key = "AGC:AGCLLAVE",
                              .key_field = "AGC:AGRUPACION"});
    s.file_lookups.push_back({.entry = "?GLO:TIPO_NOM",
                              .button = "?CALLLOOKUP:2",
                              .list = 2,
                              .file = "NOM",
                              .key = "NOM:NOMLLAVE",
                              .key_field = "NOM:TIPO_NOM",
                              .dependents = {{"GLO:CLASE_NOM", "NOM:CLASE_NOM"}}});
    // A last employee below the first (an empty one among them) is raised to it.
    s.file_lookups.push_back({.entry = "?GLO:E_D",
                              .button = "?CALLLOOKUP:3",
                              .list = 3,
                              .file = "EMP",
                              .key = "EMP:EMPLLAVE",
                              .key_field = "EMP:EMPLEADO",
                              .range = RangeRule{RangeRule::When::ToNotAbove, {{"GLO:E_H", "GLO:E_D"}}}});
    s.file_lookups.push_back({.entry = "?GLO:E_H",
                              .button = "?CALLLOOKUP:4",
                              .list = 3,
                              .file = "EMP",
                              .key = "EMP:EMPLLAVE",
                              .key_field = "EMP:EMPLEADO"});
    // Only an empty last period takes the whole first one.
    AddPeriodLookups(s, "?CALLLOOKUP:5", "?CALLLOOKUP:6", 5);
    return s;
  }();
  return form;
}

// "Informe" routes only after the grouping check, so its router is not the form's.
const Router& informe_router() {
  static const Router r{.button = kInforme,
                        .routes = {{{{"GLO:DET_SUM", "D"}}, "WEL:ACU670R"}, {{}, "WEL:ACU675R"}}};
  return r;
}

class ACU671Manager final : public DialogManager {
 public:
  using DialogManager::DialogManager;

  int TakeAccepted() override {
    const int rv = DialogManager::TakeAccepted();
    if (field() != 0 && field() == window()->number(kInforme)) {
      Update();
      CheckGroupingConcepts(statement_, WindowGroupingTelling(*window(), kGroupingEntry),
                            [this] { RouteReport(informe_router()); });
    }
    return rv;
  }

 protected:
  // "Detallado" at every opening; the other values stay as the last window left them.
  void PrimeWindow() override {
    GLO_DET_SUM = "D";
    window()->display();
  }

 private:
  std::string statement_;  // the window's own buffer for the check's statement
};

const ProcedureRegistration registration{"WEL:ACU671", [](std::string_view) {
                                           rt::Bindings vars;
                                           RunDialog<ACU671Manager>(acu671_form(), vars);
                                         }};

}  // namespace
}  // namespace zelk
