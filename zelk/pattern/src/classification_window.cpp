#include "zelk/classification_window.h"

#include "pasko/classification.h"
#include "vord55/globals.h"

namespace zelk {

void LoadClassificationFields(std::string_view prefix) {
  vord55::GLO_QCL.free();
  pasko::O_CREARQCL(prefix);
}

void ClassificationWindow::PrimeWindow() {
  LoadClassificationFields(prefix_);
  window()->display();
}

int ClassificationWindow::Kill() {
  vord55::GLO_QCL.free();
  return DialogManager::Kill();
}

}  // namespace zelk
