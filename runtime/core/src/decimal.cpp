#include "rt/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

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

// A number's digits rounded half away from zero to `scale` decimals, as units; past kMaxDigits
// the value saturates.
Units from_parts(const NumberParts& p, int scale) {
  Units u = 0;
  int significant = 0;
  auto take = [&](char c) {
    if (significant == 0 && c == '0') return;
    ++significant;
    if (significant <= kMaxDigits) u = u * 10 + (c - '0');
  };
  for (char c : p.whole) take(c);
  const std::size_t keep = static_cast<std::size_t>(std::max(scale, 0));
  for (std::size_t i = 0; i < keep; ++i) take(i < p.fraction.size() ? p.fraction[i] : '0');
  if (p.fraction.size() > keep && p.fraction[keep] >= '5') ++u;
  if (significant > kMaxDigits || u > kMaxUnits) return p.negative ? -kMaxUnits : kMaxUnits;
  return p.negative ? -u : u;
}

// The digits of |u|, at least scale + 1 of them, written backwards ending at `end`; returns the
// first one.
char* render(Units u, int scale, char* end) {
  using Wide = unsigned __int128;
  Wide a = u < 0 ? -static_cast<Wide>(u) : static_cast<Wide>(u);
  char* p = end;
  int n = 0;
  for (; a > UINT64_MAX; a /= 10, ++n) *--p = static_cast<char>('0' + static_cast<int>(a % 10));
  auto b = static_cast<std::uint64_t>(a);
  do {
    *--p = static_cast<char>('0' + static_cast<int>(b % 10));
    b /= 10;
    ++n;
  } while (b != 0);
  for (; n <= scale; ++n) *--p = '0';
  return p;
}

// Room for the 39 digits of any 128-bit value, or a zero and 31 decimals.
constexpr std::size_t kRenderRoom = 48;

}  // namespace

Units from_real(double v, int scale) {
  if (!std::isfinite(v)) return 0;
  // Whole values (most amounts and hours): their digits are those of the integer.
  if (scale >= 0 && scale <= 18 && std::fabs(v) < 1e15 && v == std::trunc(v))
    return static_cast<Units>(static_cast<long long>(v)) * pow10(scale);
  // The longest fixed form of a double (the smallest subnormal) has 325 fraction digits.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (ec != std::errc()) return 0;
  auto p = number_parts(std::string_view(buf, static_cast<std::size_t>(end - buf)));
  return p ? from_parts(*p, scale) : 0;
}

std::optional<Units> from_text(std::string_view s, int scale) {
  auto p = number_parts(s);
  if (!p) return std::nullopt;
  return from_parts(*p, scale);
}

Units from_integer(long long v, int scale) {
  return mul(pow10(scale), v);
}

std::string to_text(Units u, int scale, bool all_decimals) {
  char buf[kRenderRoom];
  char* const end = buf + sizeof buf;
  const char* first = render(u, scale, end);
  const char* point = end - scale;
  const char* last = end;
  if (!all_decimals)
    while (last > point && last[-1] == '0') --last;
  std::string out;
  out.reserve(static_cast<std::size_t>(end - first) + 2);
  if (u < 0) out += '-';
  out.append(first, point);
  if (last > point) {
    out += '.';
    out.append(point, last);
  }
  return out;
}

NumberDigits digits(Units u, int scale) {
  char buf[kRenderRoom];
  char* const end = buf + sizeof buf;
  const char* first = render(u, scale, end);
  const char* point = end - scale;
  const char* last = end;
  while (last > point && last[-1] == '0') --last;
  NumberDigits d;
  d.negative = u < 0;
  d.whole.assign(first, point);
  d.fraction.assign(point, last);
  return d;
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
    // One product saturates where ten-fold steps would (their values only grow).
    if (to - from <= 18) return mul(u, static_cast<long long>(pow10(to - from)));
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
