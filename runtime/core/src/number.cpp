/*
 * Converts numbers between text, double and strings of decimal digits, so that rounding is done on
 * digits and not in binary. number_parts checks the syntax and splits the text, number_digits
 * turns the parts into digits without leading zeros, and round_half_away works on those.
 * Formatting a fractional double runs through these steps to text; parsing takes the digits to
 * from_chars.
 */
#include "rt/number.h"

#include <charconv>
#include <cmath>

namespace rt {

namespace {

constexpr int kPlainDecimals = 10;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

void strip_trailing_zeros(std::string& fraction) {
  std::size_t end = fraction.size();
  while (end > 0 && fraction[end - 1] == '0') --end;
  fraction.resize(end);
}

std::string plain_text(NumberDigits d) {
  strip_trailing_zeros(d.fraction);
  // A zero loses its sign and decimals here, so "-0.00" becomes "0".
  if (d.is_zero()) return "0";
  return d.text();
}

// A REAL that holds a whole number well inside a long long, as that number (-0 as 0).
std::optional<long long> whole_value(double v) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
  // range also keeps the cast within a long long.
  if (!(v > -1e15 && v < 1e15) || v != std::trunc(v)) return std::nullopt;
  return static_cast<long long>(v);
}

}  // namespace

bool NumberDigits::is_zero() const {
  if (whole.find_first_not_of('0') != std::string::npos) return false;
  return fraction.find_first_not_of('0') == std::string::npos;
}

std::string NumberDigits::text() const {
  std::string s;
  if (negative) s += '-';
  s += whole;
  if (!fraction.empty()) {
    s += '.';
    s += fraction;
  }
  return s;
}

std::optional<NumberParts> number_parts(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  std::size_t i = b;
  NumberParts p;
  if (i < e && (s[i] == '-' || s[i] == '+')) p.negative = s[i++] == '-';
  std::size_t whole_begin = i;
  while (i < e && is_digit(s[i])) ++i;
  p.whole = s.substr(whole_begin, i - whole_begin);
  if (i < e && s[i] == '.') {
    std::size_t frac_begin = ++i;
    while (i < e && is_digit(s[i])) ++i;
    p.fraction = s.substr(frac_begin, i - frac_begin);
  }
  // Digits on one side of the point are enough: "5." and ".5" pass, while ".", "1e3" and "1 2" are
  // refused.
  if (i != e || (p.whole.empty() && p.fraction.empty())) return std::nullopt;
  return p;
}

std::optional<NumberDigits> number_digits(std::string_view s) {
  auto p = number_parts(s);
  if (!p) return std::nullopt;
  NumberDigits d;
  d.negative = p->negative;
  std::size_t lead = p->whole.find_first_not_of('0');
  // "007.50" gives whole "7" and fraction "50"; "000" keeps a single zero.
  d.whole = lead == std::string_view::npos ? "0" : std::string(p->whole.substr(lead));
  d.fraction = std::string(p->fraction);
  if (d.is_zero()) d.negative = false;
  return d;
}

NumberDigits number_digits(double v) {
  if (!std::isfinite(v)) return NumberDigits{};
  // Whole numbers (day numbers, counts) are their integer's digits.
  if (const auto n = whole_value(v)) {
    NumberDigits d;
    d.negative = *n < 0;
    d.whole = std::to_string(*n < 0 ? -*n : *n);
    return d;
  }
  // The longest fixed form of a double (the smallest subnormal) has 325 fraction digits.
  char buf[400];
  // Without a precision, to_chars gives the shortest digits that read back as the same double, so
  // 1.005 arrives as "1.005" and rounds to 1.01 at two decimals. The fixed form is needed because
  // number_parts takes no exponent.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (ec != std::errc()) return NumberDigits{};
  return number_digits(std::string_view(buf, end - buf)).value_or(NumberDigits{});
}

NumberDigits round_half_away(NumberDigits d, int decimals) {
  if (decimals < 0) decimals = 0;
  const std::size_t keep = static_cast<std::size_t>(decimals);
  if (d.fraction.size() <= keep) {
    d.fraction.append(keep - d.fraction.size(), '0');
    return d;
  }
  // The first dropped digit decides alone, as half or more starts at 5 whatever follows.
  bool up = d.fraction[keep] >= '5';
  d.fraction.resize(keep);
  if (up) {
    // Add one unit in the last kept place, carrying through the fraction into the whole part.
    std::string digits = d.whole + d.fraction;
    // Rounding 9.996 to two decimals starts from "999". All three nines turn to 0, k reaches 0 and
    // a 1 goes in front, giving "1000", which is cut into "10" and "00".
    std::size_t k = digits.size();
    while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
    if (k == 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[k - 1];
    }
    d.whole = digits.substr(0, digits.size() - keep);
    d.fraction = digits.substr(digits.size() - keep);
  }
  // Rounding can leave nothing but zeros: -0.004 at two decimals becomes 0.00, without a sign.
  if (d.is_zero()) d.negative = false;
  return d;
}

std::string plain_number(double v) {
  if (const auto n = whole_value(v)) return std::to_string(*n);
  // Other values keep at most kPlainDecimals decimals with trailing zeros removed, so
  // 0.00000000001 gives "0".
  return plain_text(round_half_away(number_digits(v), kPlainDecimals));
}

std::optional<std::string> normalize_number(std::string_view text) {
  auto d = number_digits(text);
  if (!d) return std::nullopt;
  return plain_text(*d);
}

std::string fixed_number(double v, int decimals) {
  // Unlike plain_number it keeps the zeros: 2.5 with two decimals gives "2.50".
  return round_half_away(number_digits(v), decimals).text();
}

std::optional<double> parse_number(std::string_view s) {
  // Checking the syntax first refuses exponents, "inf" and "nan", which from_chars would accept,
  // and drops a leading plus, which it would not.
  auto d = number_digits(s);
  if (!d) return std::nullopt;
  // from_chars, unlike strtod, reads a point whatever the process locale says.
  std::string text = d->text();
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace rt
