// Variables known by name: globals, record fields and locals, read and written as text or number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "rt/number.h"
#include "rt/text.h"

namespace rt {

enum class VarType : std::uint8_t { CString, String, Byte, Short, UShort, Long, ULong, Real, Decimal };

struct VarInfo {
  VarType type = VarType::CString;
  std::size_t size = 0;  // characters for text, digits for decimals
  int scale = 0;         // decimals of a DECIMAL
  bool is_text() const { return type == VarType::CString || type == VarType::String; }
};

// How one value type is seen through the variable interface. Specialised for every type a
// record, queue or global may hold.
template <class T, class Enable = void>
struct ValueTraits;

template <std::size_t N>
struct ValueTraits<CString<N>> {
  static VarInfo info() { return {VarType::CString, N - 1, 0}; }
  static std::string to_text(const CString<N>& v) { return v.str(); }
  static bool from_text(CString<N>& v, std::string_view s) {
    v = s;
    return true;
  }
  static double to_real(const CString<N>& v) { return parse_number(v.view()).value_or(0.0); }
  static void from_real(CString<N>& v, double d) { v = plain_number(d); }
  static void clear(CString<N>& v) { v.clear(); }
};

template <std::size_t N>
struct ValueTraits<String<N>> {
  static VarInfo info() { return {VarType::String, N, 0}; }
  static std::string to_text(const String<N>& v) { return v.str(); }
  static bool from_text(String<N>& v, std::string_view s) {
    v = s;
    return true;
  }
  static double to_real(const String<N>& v) { return parse_number(v.view()).value_or(0.0); }
  static void from_real(String<N>& v, double d) { v = plain_number(d); }
  static void clear(String<N>& v) { v.clear(); }
};

template <class T>
constexpr VarType arithmetic_var_type() {
  if constexpr (std::is_same_v<T, BYTE>) return VarType::Byte;
  else if constexpr (std::is_same_v<T, SHORT>) return VarType::Short;
  else if constexpr (std::is_same_v<T, USHORT>) return VarType::UShort;
  else if constexpr (std::is_same_v<T, LONG>) return VarType::Long;
  else if constexpr (std::is_same_v<T, ULONG>) return VarType::ULong;
  else return VarType::Real;
}

// Whole numbers take a typed value as the language does: the fraction is cut, the range wraps.
template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
  static VarInfo info() { return {arithmetic_var_type<T>(), 0, 0}; }
  static std::string to_text(const T& v) { return plain_number(static_cast<double>(v)); }
  static bool from_text(T& v, std::string_view s) {
    auto d = parse_number(s);
    if (!d) return false;
    from_real(v, *d);
    return true;
  }
  static double to_real(const T& v) { return static_cast<double>(v); }
  static void from_real(T& v, double d) {
    if constexpr (std::is_floating_point_v<T>) {
      v = static_cast<T>(d);
    } else {
      // Out of range or NaN would be undefined: such a value is taken as 0.
      if (!(d > -9.2e18 && d < 9.2e18)) d = 0;
      v = static_cast<T>(static_cast<long long>(d));
    }
  }
  static void clear(T& v) { v = T{}; }
};

// A variable seen from outside: layouts bind to it, filters read it, --set writes it.
class Variable {
 public:
  virtual ~Variable() = default;
  virtual VarInfo info() const = 0;
  virtual std::string text() const = 0;
  // false when the text is no number for a numeric variable (the value is left as it was)
  virtual bool set_text(std::string_view s) = 0;
  virtual double real() const = 0;
  virtual void set_real(double d) = 0;
  // A DECIMAL's exact value in units of 10^-info().scale, without going through its text;
  // nullopt for every other type (and where a variable cannot tell it: read its text then).
  virtual std::optional<__int128> decimal_units() const { return std::nullopt; }
};

// Whether ValueTraits<T> tells a DECIMAL's units.
template <class T>
concept HasDecimalUnits = requires(const T& v) { ValueTraits<T>::to_units(v); };

// A variable over a plain object of this thread (locals, report fields).
template <class T>
class VarRef final : public Variable {
 public:
  explicit VarRef(T& v) : v_(&v) {}
  VarInfo info() const override { return ValueTraits<T>::info(); }
  std::string text() const override { return ValueTraits<T>::to_text(*v_); }
  bool set_text(std::string_view s) override { return ValueTraits<T>::from_text(*v_, s); }
  double real() const override { return ValueTraits<T>::to_real(*v_); }
  void set_real(double d) override { ValueTraits<T>::from_real(*v_, d); }
  std::optional<__int128> decimal_units() const override {
    if constexpr (HasDecimalUnits<T>)
      return ValueTraits<T>::to_units(*v_);
    else
      return std::nullopt;
  }

 private:
  T* v_;
};

}  // namespace rt
