// The boxes KEP55 shows: none in web-host mode, where nobody could answer them.
#pragma once

#include <string>
#include <string_view>

#include "rt/ui/display.h"

namespace kep55::detail {

// Shows the box and waits; answers ButtonOk without a box in web-host mode.
unsigned notice(const std::string& text, const std::string& caption,
                rt::ui::Icon icon = rt::ui::Icon::Exclamation);

// The printer chosen in this thread's last destination dialog is switched to when the user's right
// to that procedure is granted, and forgotten otherwise: a user without the right changes nothing
// that other reports share.
void take_pending_printer(std::string_view procedure, bool granted);

}  // namespace kep55::detail
