// Records with described fields: table buffers, queue records and groups. A field is reachable
// by name and by position, as text or as a number.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rt/value.h"

namespace rt {

struct FieldDesc {
  std::string column;  // "CONCEPTO"
  std::string name;    // "ACU:CONCEPTO" (prefix, colon, column)
  VarInfo info;
  std::function<std::string(const void*)> get_text;
  std::function<bool(void*, std::string_view)> set_text;
  std::function<double(const void*)> get_real;
  std::function<void(void*, double)> set_real;
  // DECIMAL fields only: the exact units (Variable::decimal_units); empty for other types.
  std::function<__int128(const void*)> get_units;
  std::function<void(void*)> clear;
  // <0, 0, >0: texts with trailing blanks ignored, numbers by value
  std::function<int(const void*, const void*)> compare;
};

template <class R, class T>
FieldDesc field(const char* column, T R::*m) {
  FieldDesc f;
  f.column = column;
  f.info = ValueTraits<T>::info();
  f.get_text = [m](const void* r) { return ValueTraits<T>::to_text(static_cast<const R*>(r)->*m); };
  f.set_text = [m](void* r, std::string_view s) { return ValueTraits<T>::from_text(static_cast<R*>(r)->*m, s); };
  f.get_real = [m](const void* r) { return ValueTraits<T>::to_real(static_cast<const R*>(r)->*m); };
  f.set_real = [m](void* r, double d) { ValueTraits<T>::from_real(static_cast<R*>(r)->*m, d); };
  if constexpr (HasDecimalUnits<T>)
    f.get_units = [m](const void* r) { return ValueTraits<T>::to_units(static_cast<const R*>(r)->*m); };
  f.clear = [m](void* r) { ValueTraits<T>::clear(static_cast<R*>(r)->*m); };
  f.compare = [m](const void* a, const void* b) {
    const T& x = static_cast<const R*>(a)->*m;
    const T& y = static_cast<const R*>(b)->*m;
    if constexpr (std::is_arithmetic_v<T>) {
      return x < y ? -1 : (y < x ? 1 : 0);
    } else {
      return x < y ? -1 : (y < x ? 1 : 0);
    }
  };
  return f;
}

class RecordLayout {
 public:
  RecordLayout(std::string prefix, std::vector<FieldDesc> fields);

  const std::string& prefix() const { return prefix_; }
  std::size_t size() const { return fields_.size(); }
  const FieldDesc& at(std::size_t i) const { return fields_.at(i); }  // 0-based
  const std::vector<FieldDesc>& fields() const { return fields_; }
  // By full name ("ACU:CONCEPTO") or column ("CONCEPTO"), without regard to case; -1 if none.
  int index_of(std::string_view name) const;
  // Texts blank (STRING) or empty (CSTRING), numbers 0.
  void clear(void* rec) const;

 private:
  std::string prefix_;
  std::vector<FieldDesc> fields_;
};

// One field of one record instance seen as a variable.
class FieldVar final : public Variable {
 public:
  FieldVar(const FieldDesc& f, void* rec) : f_(&f), rec_(rec) {}
  VarInfo info() const override { return f_->info; }
  std::string text() const override { return f_->get_text(rec_); }
  bool set_text(std::string_view s) override { return f_->set_text(rec_, s); }
  double real() const override { return f_->get_real(rec_); }
  void set_real(double d) override { f_->set_real(rec_, d); }
  std::optional<__int128> decimal_units() const override {
    if (f_->get_units) return f_->get_units(rec_);
    return std::nullopt;
  }

 private:
  const FieldDesc* f_;
  void* rec_;
};

// Inside a record type: `using Self = X;` and a static layout() built with RT_F(member).
#define RT_F(member) ::rt::field<Self>(#member, &Self::member)

template <class R>
void clear_record(R& r) {
  R::layout().clear(&r);
}

}  // namespace rt
