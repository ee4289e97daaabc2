// WELK:MNU, the reports menu "Módulo de Informes": every item starts its procedure on a new thread
// and leaves the menu open, so several reports can run at once. Each started procedure checks
// its own right; the menu checks only the right to itself.
#pragma once

#include <string_view>
#include <vector>

#include "zelk/dialog_spec.h"

namespace zelk {

struct MenuItem {
  std::string_view control;    // "?InformesAcumuladosEnelPeríodo"
  std::string_view procedure;  // "WEL:MEN03052"
};

// The 30 items in menu order.
const std::vector<MenuItem>& reports_menu_items();
const DialogSpec& reports_menu_spec();

void WELK_MNU();

}  // namespace zelk
