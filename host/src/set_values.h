// The values --set gives: each must fit its variable exactly, or the run does not start.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace host {

// Why `value` cannot be given as it is to a variable of this kind; empty when it can. Refused: a
// text longer than the variable holds or that is not UTF-8; for a number, what is no number, a
// value outside the type's range, a fraction for a whole-number type, more decimals than a
// fixed-point type keeps.
std::string set_value_problem(const rt::VarInfo& info, std::string_view value);

}  // namespace host
