// The per-control rules of the user's group, as windows, the menu and some reports apply them:
// with rules present for the procedure, "1" hides a control (disables it when the second
// character is "D"), "2" disables it only when the run's request is a change and the second
// character is not blank.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kep55/kep55.h"
#include "rt/queue.h"
#include "rt/ui/window.h"

namespace zelk {

// Applies the rules of `procedure_key` to the named controls of `window`. Every name is added to
// `names_out` (the list the Alt+F12 editor gets) whether rules exist or not.
void ApplyControlRights(rt::ui::Window& window, std::string_view procedure_key,
                        const std::vector<std::string>& control_names, rt::BYTE request,
                        rt::Queue<kep55::KEPQUEUECTL_t>* names_out = nullptr);

// The name of a report's progress-window cancel button, the one control such rules reach there.
inline constexpr std::string_view kProgressCancelName = "?Progress:Cancel";

}  // namespace zelk
