// The one plain-number text form, and the exact decimal digits that pictures and fixed-point
// decimals round from.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rt {

// The decimal digits of a number: exact for a text, the shortest digits that read back as the
// same double for a REAL (so 2.675 is "2.675", not the binary 2.67499999...).
struct NumberDigits {
  bool negative = false;
  std::string whole = "0";  // at least one digit, no leading zeros
  std::string fraction;     // digits after the point, as many as the number has

  bool is_zero() const;
  // "-12.50": sign, whole digits, and the point with the fraction when it has digits.
  std::string text() const;
};

// Strict syntax, as parse_number: surrounding blanks, optional sign, digits, optional point and
// fraction. nullopt for anything else.
std::optional<NumberDigits> number_digits(std::string_view text);
// The same syntax, the parts left where they stand in the text (the whole part with any leading
// zeros, possibly empty when there is a fraction).
struct NumberParts {
  bool negative = false;
  std::string_view whole;
  std::string_view fraction;
};
std::optional<NumberParts> number_parts(std::string_view text);
// A non-finite REAL gives 0.
NumberDigits number_digits(double v);
// Rounded half away from zero to exactly `decimals` fraction digits; a zero result is never
// negative.
NumberDigits round_half_away(NumberDigits d, int decimals);

// 12 -> "12", -3.5 -> "-3.5", 0.1+0.2 -> "0.3": rounded to 10 decimals, trailing zeros and a bare
// point dropped, never an exponent, never "-0".
std::string plain_number(double v);
// The plain form of a number given as text ("  +012.50 " -> "12.5"); nullopt when it is no number.
std::optional<std::string> normalize_number(std::string_view text);
// v rounded half away from zero with exactly `decimals` decimals: (2.675, 2) -> "2.68".
std::string fixed_number(double v, int decimals);

// Strict parse of a number typed or stored as text: optional sign, digits, optional point and
// fraction, surrounding blanks allowed. Anything else, and a value too large for a REAL, is no
// number.
std::optional<double> parse_number(std::string_view s);

}  // namespace rt
