// DECIMAL(P,S): fixed-point numbers with S decimals, the reports' money and hours. Sums and
// differences are exact. P is the declared size: it bounds what a column shows, but a total that
// needs more digits keeps its exact value (fits() tells). The value is held in 128-bit units of
// 10^-S, exact up to 36 digits; beyond that (never reached by an amount) arithmetic saturates.
#pragma once

#include <compare>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include "rt/value.h"

namespace rt {

namespace decimal_detail {

using Units = __int128;

inline constexpr int kMaxDigits = 36;

// REAL -> units of 10^-scale, rounded half away from zero on the REAL's shortest digits (2.675
// gives 268 at scale 2); non-finite gives 0.
Units from_real(double v, int scale);
// Strict number text -> units, rounded half away from zero; nullopt when it is no number.
std::optional<Units> from_text(std::string_view s, int scale);
Units from_integer(long long v, int scale);
// Plain-number form ("12.5", "1000") or, with all_decimals, exactly `scale` decimals ("12.50").
std::string to_text(Units u, int scale, bool all_decimals);
// The exact digits of the value, as number_digits(to_text(u, scale, false)) reads them.
NumberDigits digits(Units u, int scale);
double to_real(Units u, int scale);
bool fits(Units u, int digits);
Units add(Units a, Units b);
Units mul(Units a, long long k);
// From one scale to another, rounding half away from zero when decimals are dropped.
Units rescale(Units u, int from, int to);

}  // namespace decimal_detail

template <int P, int S>
class Decimal {
  static_assert(P >= 1 && P <= 31, "DECIMAL holds 1 to 31 digits");
  static_assert(S >= 0 && S <= P, "DECIMAL decimals lie between 0 and its digits");

 public:
  using Units = decimal_detail::Units;
  static constexpr int precision = P;
  static constexpr int scale = S;

  constexpr Decimal() = default;
  // A REAL is stored rounded half away from zero to S decimals.
  Decimal(double v) : u_(decimal_detail::from_real(v, S)) {}  // NOLINT(implicit)
  template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) Decimal(I v)
      : u_(decimal_detail::from_integer(static_cast<long long>(v), S)) {}  // NOLINT(implicit)
  // Same decimals: exact, whatever the declared digits.
  template <int P2>
  Decimal(const Decimal<P2, S>& o) : u_(o.units()) {}  // NOLINT(implicit)
  // Other decimals: rounded half away from zero.
  template <int P2, int S2>
  requires(S2 != S) explicit Decimal(const Decimal<P2, S2>& o)
      : u_(decimal_detail::rescale(o.units(), S2, S)) {}

  static Decimal from_units(Units u) {
    Decimal d;
    d.u_ = u;
    return d;
  }
  // Strict parse of a number text, rounded to S decimals; nullopt when it is no number.
  static std::optional<Decimal> parse(std::string_view text) {
    auto u = decimal_detail::from_text(text, S);
    if (!u) return std::nullopt;
    return from_units(*u);
  }

  Units units() const { return u_; }
  double to_real() const { return decimal_detail::to_real(u_, S); }
  // The plain-number form: "1000", "12.5", "-0.05".
  std::string text() const { return decimal_detail::to_text(u_, S, false); }
  // Always S decimals: "1000.00".
  std::string fixed_text() const { return decimal_detail::to_text(u_, S, true); }
  // Whether the exact value needs no more than the declared P digits.
  bool fits() const { return decimal_detail::fits(u_, P); }
  bool is_zero() const { return u_ == 0; }

  Decimal& operator+=(const Decimal& o) {
    u_ = decimal_detail::add(u_, o.u_);
    return *this;
  }
  Decimal& operator-=(const Decimal& o) {
    u_ = decimal_detail::add(u_, -o.u_);
    return *this;
  }
  // By a whole number only: a REAL factor must be applied as a REAL and the result stored back.
  template <class I>
  requires std::is_integral_v<I> Decimal& operator*=(I k) {
    u_ = decimal_detail::mul(u_, static_cast<long long>(k));
    return *this;
  }
  Decimal operator-() const { return from_units(-u_); }

  friend Decimal operator+(Decimal a, const Decimal& b) { return a += b; }
  friend Decimal operator-(Decimal a, const Decimal& b) { return a -= b; }
  template <class I>
  requires std::is_integral_v<I>
  friend Decimal operator*(Decimal a, I k) { return a *= k; }
  template <class I>
  requires std::is_integral_v<I>
  friend Decimal operator*(I k, Decimal a) { return a *= k; }
  friend bool operator==(const Decimal& a, const Decimal& b) { return a.u_ == b.u_; }
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) { return a.u_ <=> b.u_; }
  friend std::ostream& operator<<(std::ostream& os, const Decimal& d) { return os << d.fixed_text(); }

 private:
  Units u_ = 0;
};

// Mixed sizes with the same decimals (DECIMAL(13,2) and DECIMAL(11,2)): exact, the wider size.
template <int P1, int P2, int S>
requires(P1 != P2) Decimal<(P1 > P2 ? P1 : P2), S>
operator+(const Decimal<P1, S>& a, const Decimal<P2, S>& b) {
  return Decimal<(P1 > P2 ? P1 : P2), S>::from_units(decimal_detail::add(a.units(), b.units()));
}
template <int P1, int P2, int S>
requires(P1 != P2) Decimal<(P1 > P2 ? P1 : P2), S>
operator-(const Decimal<P1, S>& a, const Decimal<P2, S>& b) {
  return Decimal<(P1 > P2 ? P1 : P2), S>::from_units(decimal_detail::add(a.units(), -b.units()));
}
template <int P1, int P2, int S>
requires(P1 != P2) bool operator==(const Decimal<P1, S>& a, const Decimal<P2, S>& b) {
  return a.units() == b.units();
}
template <int P1, int P2, int S>
requires(P1 != P2) std::strong_ordering operator<=>(const Decimal<P1, S>& a, const Decimal<P2, S>& b) {
  return a.units() <=> b.units();
}

template <int P, int S>
struct ValueTraits<Decimal<P, S>> {
  static VarInfo info() { return {VarType::Decimal, static_cast<std::size_t>(P), S}; }
  static std::string to_text(const Decimal<P, S>& v) { return v.text(); }
  static bool from_text(Decimal<P, S>& v, std::string_view s) {
    auto d = Decimal<P, S>::parse(s);
    if (!d) return false;
    v = *d;
    return true;
  }
  static double to_real(const Decimal<P, S>& v) { return v.to_real(); }
  static decimal_detail::Units to_units(const Decimal<P, S>& v) { return v.units(); }
  static void from_real(Decimal<P, S>& v, double d) { v = Decimal<P, S>(d); }
  static void clear(Decimal<P, S>& v) { v = Decimal<P, S>(); }
};

}  // namespace rt
