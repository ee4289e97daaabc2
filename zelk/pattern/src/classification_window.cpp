/*
 * Adds to the dialog a classification queue, refilled from a prefix just before the window is
 * shown and freed when the dialog ends, and a report button that routes only after the grouping
 * code has been checked.
 */
#include "zelk/classification_window.h"

#include "pasko/classification.h"
#include "rt/ui/display.h"
#include "vord55/globals.h"
#include "zelk/globals.h"

namespace zelk {

void LoadClassificationFields(std::string_view prefix) {
  vord55::GLO_QCL.free();
  pasko::O_CREARQCL(prefix);
}

void ClassificationWindow::PrimeWindow() {
  LoadClassificationFields(prefix_);
  window()->display();
}

bool ClassificationWindow::GroupingCodeGiven(const Ctl& grouping_entry) {
  // Just an indicator of 1 makes the code mandatory; a code of nothing but blanks clips to empty
  // and counts as missing.
  if (GLO_IND_AGRUPA.get() != 1 || !GLO_AGRUP_CPT_D.get().clip().empty()) return true;
  Message(rt::ui::MessageBox{"Debe Indicar Agrupacion ", "", rt::ui::Icon::Information, rt::ui::ButtonOk});
  window()->select(grouping_entry.in(*window()));
  return false;
}

int ClassificationWindow::TakeAcceptedGroupedRoute(const Ctl& grouping_entry, const Router& router) {
  const int rv = DialogManager::TakeAccepted();
  if (field() != 0 && field() == router.button.in(*window())) {
    Update();
    if (!GroupingCodeGiven(grouping_entry)) return rt::Level::Notify;
    RouteReport(router);
  }
  return rv;
}

int ClassificationWindow::Kill() {
  vord55::GLO_QCL.free();
  return DialogManager::Kill();
}

}  // namespace zelk
