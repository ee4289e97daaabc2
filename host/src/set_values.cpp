/*
 * Checks one given text against the type, size and scale of a variable and answers with a Spanish
 * message, or an empty string when it fits. Text is measured in characters. A number is judged
 * both by its parsed value, for ranges, and by its written digits, for fractions and fixed-point
 * room.
 */
#include "set_values.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>

#include "rt/number.h"
#include "rt/text.h"

namespace host {

namespace {

template <class T>
std::string whole_in_range(const rt::NumberDigits& d, double v) {
  constexpr auto lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr auto hi = static_cast<double>(std::numeric_limits<T>::max());
  if (!d.fraction.empty()) return fmt::format("debe ser un número entero de {:.0f} a {:.0f}", lo, hi);
  if (v < lo || v > hi) return fmt::format("debe estar entre {:.0f} y {:.0f}", lo, hi);
  return {};
}

}  // namespace

std::string set_value_problem(const rt::VarInfo& info, std::string_view value) {
  if (rt::sanitize_utf8(value) != value) return "no es texto UTF-8 válido";
  if (info.is_text()) {
    const std::size_t n = rt::char_count(value);
    if (n > info.size)
      return fmt::format("tiene {} caracteres y la variable guarda {}", n, info.size);
    return {};
  }
  auto digits = rt::number_digits(value);
  auto number = rt::parse_number(value);
  if (!digits || !number) return "no es un número";
  // Trailing zeros of the fraction do not count: "3.00" passes as a whole number and "2.50" needs
  // one decimal.
  rt::NumberDigits d = *digits;
  while (!d.fraction.empty() && d.fraction.back() == '0') d.fraction.pop_back();
  switch (info.type) {
    case rt::VarType::Byte:
      return whole_in_range<rt::BYTE>(d, *number);
    case rt::VarType::Short:
      return whole_in_range<rt::SHORT>(d, *number);
    case rt::VarType::UShort:
      return whole_in_range<rt::USHORT>(d, *number);
    case rt::VarType::Long:
      return whole_in_range<rt::LONG>(d, *number);
    case rt::VarType::ULong:
      return whole_in_range<rt::ULONG>(d, *number);
    case rt::VarType::Decimal: {
      // A whole part of just "0" needs no room, so "0.25" fits size 2 with scale 2, where room is
      // 0.
      const std::size_t whole = d.whole == "0" ? 0 : d.whole.size();
      // The scale must not exceed the size, as the subtraction is unsigned; size 7 with scale 2
      // leaves 5 whole digits.
      const std::size_t room = info.size - static_cast<std::size_t>(info.scale);
      if (whole > room) return fmt::format("tiene más de {} cifras enteras", room);
      if (d.fraction.size() > static_cast<std::size_t>(info.scale))
        return fmt::format("tiene más de {} decimales", info.scale);
      return {};
    }
    case rt::VarType::Real:
    case rt::VarType::CString:
    case rt::VarType::String:
      return {};
  }
  return {};
}

}  // namespace host
