#include "rt/decimal.h"

#include <charconv>

#include "rt/number.h"

namespace rt::decimal_detail {

namespace {

constexpr Units pow10(int n) {
  Units p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

constexpr Units kMaxUnits = pow10(kMaxDigits) - 1;

Units clamp(Units u) {
  return u > kMaxUnits ? kMaxUnits : u < -kMaxUnits ? -kMaxUnits : u;
}

Units from_digits(const NumberDigits& d, int scale) {
  NumberDigits r = round_half_away(d, scale);
  std::string digits = r.whole + r.fraction;
  std::size_t lead = digits.find_first_not_of('0');
  if (lead == std::string::npos) return 0;
  if (digits.size() - lead > static_cast<std::size_t>(kMaxDigits)) return r.negative ? -kMaxUnits : kMaxUnits;
  Units u = 0;
  for (std::size_t i = lead; i < digits.size(); ++i) u = u * 10 + (digits[i] - '0');
  return r.negative ? -u : u;
}

}  // namespace

Units from_real(double v, int scale) {
  return from_digits(number_digits(v), scale);
}

std::optional<Units> from_text(std::string_view s, int scale) {
  auto d = number_digits(s);
  if (!d) return std::nullopt;
  return from_digits(*d, scale);
}

Units from_integer(long long v, int scale) {
  return mul(pow10(scale), v);
}

std::string to_text(Units u, int scale, bool all_decimals) {
  bool negative = u < 0;
  Units a = negative ? -u : u;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(a % 10)));
    a /= 10;
  } while (a != 0);
  const std::size_t s = static_cast<std::size_t>(scale);
  if (digits.size() <= s) digits.insert(0, s + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - s);
  std::string fraction = digits.substr(digits.size() - s);
  if (!all_decimals) {
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  }
  std::string out = negative ? "-" + whole : whole;
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

double to_real(Units u, int scale) {
  // Both operands exact in a double: the quotient is the double nearest to the decimal value.
  constexpr Units kExact = Units(1) << 53;
  if (u > -kExact && u < kExact && scale <= 22) {
    double p = 1;
    for (int i = 0; i < scale; ++i) p *= 10;
    return static_cast<double>(static_cast<long long>(u)) / p;
  }
  std::string text = to_text(u, scale, false);
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

bool fits(Units u, int digits) {
  Units limit = pow10(digits);
  return u < limit && u > -limit;
}

Units add(Units a, Units b) {
  Units r = 0;
  if (__builtin_add_overflow(a, b, &r)) return a > 0 ? kMaxUnits : -kMaxUnits;
  return clamp(r);
}

Units mul(Units a, long long k) {
  Units r = 0;
  if (__builtin_mul_overflow(a, static_cast<Units>(k), &r))
    return (a > 0) == (k > 0) ? kMaxUnits : -kMaxUnits;
  return clamp(r);
}

Units rescale(Units u, int from, int to) {
  if (to >= from) {
    for (int i = from; i < to; ++i) u = mul(u, 10);
    return u;
  }
  Units p = pow10(from - to);
  Units q = u / p, rem = u % p;
  if (rem < 0) rem = -rem;
  if (2 * rem >= p) q += u < 0 ? -1 : 1;
  return q;
}

}  // namespace rt::decimal_detail
