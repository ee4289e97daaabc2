// The one table that decides, for every GLO: and KEP: global the module sees, whether it belongs
// to the window's thread (each window works on its own copy, taken from its starter's values) or
// is one copy for the whole process. docs/shell.md gives the reasons.
#pragma once

#include <span>
#include <string_view>

#include "rt/global.h"

namespace zelk {

struct GlobalDecision {
  std::string_view name;
  rt::GlobalScope scope;
};

std::span<const GlobalDecision> global_decisions();
// Gives every global of the table its scope; done when the library is loaded.
void apply_global_decisions();

}  // namespace zelk
