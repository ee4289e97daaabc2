// The parameter windows that work on the process-wide classification queue GLO:QCL (the
// cost-centre windows: their cost-centre entries take the code table of its entry "Ccosto"): at
// every opening the queue is emptied and refilled with the classification fields of a table
// prefix ("EMP", "APE"); at closing it is emptied, before the standard closing, whatever another
// window keeps in it at that moment.
#pragma once

#include <string>
#include <string_view>

#include "zelk/dialog_manager.h"

namespace zelk {

// GLO:QCL emptied, then filled by PASKO with the classification fields of the table prefix.
void LoadClassificationFields(std::string_view prefix);

class ClassificationWindow : public DialogManager {
 public:
  ClassificationWindow(rt::ui::Window& window, const DialogSpec& form, const rt::Bindings* vars,
                       std::string prefix)
      : DialogManager(window, form, vars), prefix_(std::move(prefix)) {}

  int Kill() override;

 protected:
  // The windows over an optional concept grouping: with GLO:IND_AGRUPA 1 a blank GLO:AGRUP_CPT_D
  // is told ("Debe Indicar Agrupacion ", no caption) and the focus goes back to the entry; false
  // then, and no report runs.
  bool GroupingCodeGiven(const Ctl& grouping_entry);
  // The standard acceptance; on the router's button the window's values are taken, the grouping
  // code is checked, then the report is routed.
  int TakeAcceptedGroupedRoute(const Ctl& grouping_entry, const Router& router);
  // The window's own defaults first (a derived window sets them, then calls this), then the
  // classification fields; the window is displayed.
  void PrimeWindow() override;

 private:
  std::string prefix_;
};

}  // namespace zelk
