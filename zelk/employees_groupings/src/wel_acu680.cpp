// WEL:ACU680, "Por Agrupacion de Conceptos": a concept grouping, the payroll (or none), a range of
// payroll periods and the type of report. "Informe" runs a report only for a grouping that has a
// concept: the detailed one, the summary one, or for any other type the annual summary.
#include "foska/foska.h"
#include "rt/ui/display.h"
#include "telvin/telvin.h"
#include "vord55/vord55.h"
#include "zelk/dialog_manager.h"
#include "zelk/globals.h"
#include "zelk/groupings.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

// Control numbers of the layout.
constexpr int kAgrupacion = 1;
constexpr int kTipoInf = 6;
constexpr int kInforme = 16;

const DialogSpec& acu680_spec() {
  static const DialogSpec form = [] {
    DialogSpec s;
    s.procedure_key = "wel:acu680";
    s.procedure = "WEL:ACU680";
    s.module = "ZELK025";
    s.control_names = {"?glo:agrup_cpt_d", "?CallLookup", "?CallLookup:2", "?GLO:CLASE_NOM", "?GLO:TIPO_NOM",
                       "?glo:ano_d",       "?glo:mes_d",  "?glo:prd_d",    "?CallLookup:5",  "?Button6",
                       "?Close",           "?glo:Prd_h",  "?CallLookup:6", "?glo:ano_h",     "?glo:mes_h"};
    s.close_button = "?CLOSE";
    s.relate_file = "AGC";
    s.use_files = {"NOM", "EMP", "CPR", "CAD"};
    s.ask_defaults = {{"GLO:TIPO_INF", "Detallado"}};
    s.lists[1] = foska::FSK_BRWAGC;
    s.lists[2] = telvin::NOM_SLCNOM;
    s.lists[3] = telvin::NOM_SLCCPR1;
    s.lists[4] = telvin::NOM_SLCCPR1;

    s.file_lookups.push_back(
        {"?GLO:AGRUP_CPT_D", "?CALLLOOKUP", 1, "AGC", "AGC:AGCLLAVE", "AGC:AGRUPACION", {}, {}});
    AddPayrollLookup(s, "?CALLLOOKUP:2", 2);
    // An empty last period takes the whole first one; a filled one is never changed.
    AddPeriodLookups(s, "?CALLLOOKUP:5", "?CALLLOOKUP:6", 3);
    return s;
  }();
  return form;
}

// "Informe" routes only after the grouping check, so its routing table is not the form's.
const Router& acu680_router() {
  static const Router router{"?BUTTON6",
                             {{{{"GLO:TIPO_INF", "Detallado"}}, "WEL:ACU680R"},
                              {{{"GLO:TIPO_INF", "Resumido"}}, "WEL:ACU685R"},
                              {{}, "WEL:ACU685AR"}}};
  return router;
}

class ACU680Manager final : public DialogManager {
 public:
  using DialogManager::DialogManager;

  // "Sumario" is never offered: every opening shows the annual summary in its place.
  void Ask() override {
    window()->set_items(kTipoInf, "Detallado|Resumido|Resumido Anual");
    DialogManager::Ask();
  }

  int TakeAccepted() override {
    int rv = DialogManager::TakeAccepted();
    if (field() == kInforme) {
      Update();
      if (CheckGroupingConcepts()) RouteReport(acu680_router());
    }
    return rv;
  }

 private:
  // The window's form of the check: the grouping's lines read by key.
  bool CheckGroupingConcepts() {
    const std::string code = GLO_AGRUP_CPT_D.get().str();
    if (GroupingHasConceptByKey(code)) return true;
    Message(
        rt::ui::MessageBox{GroupingWithoutConceptsText(code), "", rt::ui::Icon::Question, rt::ui::ButtonOk});
    window()->select(kAgrupacion);
    return false;
  }
};

const ProcedureRegistration registration{"WEL:ACU680", [](std::string_view) {
                                           rt::Bindings vars;
                                           RunDialog<ACU680Manager>(acu680_spec(), vars);
                                         }};

}  // namespace
}  // namespace zelk
