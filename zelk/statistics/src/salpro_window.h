// What the two average-salary detail windows share (WEL:WINO_SALPRO and the window mode of
// ZEL:WINO_SALPRO91): the grouping, employee and date controls with their lookups and calendars,
// the rules list, the lists of Run, and "Informe" through the grouping check.
#pragma once

#include <string>

#include "zelk/dialog_manager.h"
#include "zelk/dialog_spec.h"

namespace zelk {

inline constexpr const char* kSalproGroupingEntry = "?GLO:AGRUP_CPT_D";

// The spec both windows start from; each adds its files.
DialogSpec SalproWindowSpec(std::string procedure_key, std::string procedure, std::string module);

class SalproWindow : public DialogManager {
 public:
  using DialogManager::DialogManager;
  // The calendars of the two dates and "Informe", after the lookups of the spec.
  int TakeAccepted() override;

 protected:
  // "Informe" once the window's values are stored: the grouping check and the window's report.
  virtual void Informe() = 0;
  std::string statement_;  // the window's own buffer for the check's statement
};

}  // namespace zelk
