// The windows of a concept range (the accounting definitions and the concept parametrisation):
// "Informe" runs the window's report only when both ends of the range are filled; otherwise
// "Diligencie campos de Pantalla" and the focus back on the first concept.
#pragma once

#include "rt/ui/display.h"
#include "zelk/dialog_manager.h"
#include "zelk/globals.h"

namespace zelk {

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
