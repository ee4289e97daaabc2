// The windows of a concept range (the accounting definitions and the concept parametrisation):
// "Informe" runs the window's report only when both ends of the range are filled; otherwise
// "Diligencie campos de Pantalla" and the focus back on the first concept.
#pragma once

#include <string>

#include "foska/foska.h"
#include "rt/ui/display.h"
#include "zelk/dialog_manager.h"
#include "zelk/globals.h"

namespace zelk {

// What the two windows share: the rules over the same labels, "Cancelar" closing, CPT opened,
// both concepts looked up in FSK:SLCCPT, and after the first one a blank or lower last concept
// taking its value (a last concept is taken as typed).
inline DialogSpec ConceptRangeForm(std::string procedure_key, std::string procedure, std::string module) {
  DialogSpec s;
  s.procedure_key = std::move(procedure_key);
  s.procedure = std::move(procedure);
  s.module = std::move(module);
  s.control_names = {"?glo:cpt_d", "?CallLookup", "?glo:cpt_h", "?CallLookup:2", "?Button2", "?Cancel"};
  s.close_button = "?CANCEL";
  s.relate_file = "CPT";
  s.lists[1] = foska::FSK_SLCCPT;
  s.lists[2] = foska::FSK_SLCCPT;
  s.file_lookups.push_back({"?GLO:CPT_D", "?CALLLOOKUP", 1, "CPT", "CPT:CPTLLAVE", "CPT:CONCEPTO", {},
                            RangeRule{RangeRule::When::ToNotAbove, {{"GLO:CPT_H", "GLO:CPT_D"}}}});
  s.file_lookups.push_back({"?GLO:CPT_H", "?CALLLOOKUP:2", 1, "CPT", "CPT:CPTLLAVE", "CPT:CONCEPTO", {}, {}});
  return s;
}

class ConceptRangeWindow final : public DialogManager {
 public:
  ConceptRangeWindow(rt::ui::Window& window, const DialogSpec& form, const rt::Bindings* vars, const Router& report)
      : DialogManager(window, form, vars), report_(report) {}

  int TakeAccepted() override {
    const int rv = DialogManager::TakeAccepted();
    if (field() == 0 || field() != report_.button.in(*window())) return rv;
    Update();
    if (GLO_CPT_D.get().clip().empty() || GLO_CPT_H.get().clip().empty()) {
      Message(rt::ui::MessageBox{"Diligencie campos de Pantalla", "Atencion", rt::ui::Icon::Information,
                                 rt::ui::ButtonOk});
      window()->select(Ctl("?GLO:CPT_D").in(*window()));
      return rv;
    }
    RouteReport(report_);
    return rv;
  }

 private:
  const Router& report_;
};

}  // namespace zelk
