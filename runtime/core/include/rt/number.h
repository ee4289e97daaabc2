// The one plain-number text form: no padding, a point and the fraction only when there is one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rt {

// 12 -> "12", -3.5 -> "-3.5", 0.1+0.2 -> "0.3" (at most 10 decimals, no exponent).
std::string plain_number(double v);
// Strict parse of a number typed or stored as text: optional sign, digits, optional point and
// fraction, surrounding blanks allowed. Anything else is no number.
std::optional<double> parse_number(std::string_view s);

}  // namespace rt
