// The plain form of a number (rt::plain_number) for the lines and export rows written per row:
// made once per value and thread, since a run's hours and zero amounts repeat on most rows.
#pragma once

#include <string>

namespace zelk {

// rt::plain_number(v); the reference stays valid until the next call on the thread.
const std::string& plain_number_text(double v);

}  // namespace zelk
