// The selection texts (GLO:FILTRADO) that the module's own employee-form builder produced in this
// process. A report that pastes a selection left in the shared global into its statement first
// asks here, so that a text from anywhere else never reaches SQL.
#pragma once

#include <string_view>

namespace zelk {

// The builder tells each text it produced (the clipped condition, as it leaves it in GLO:FILTRADO).
void RememberBuiltSelection(std::string_view condition);
// Whether `condition` (trailing blanks ignored) is one of the texts the builder produced.
bool IsBuiltSelection(std::string_view condition);

}  // namespace zelk
