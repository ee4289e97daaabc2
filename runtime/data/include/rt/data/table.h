// Declarative table definitions: columns in a fixed order over the members of a record type,
// keys by name, and the accessors that fill and read a record buffer without going through text.
#pragma once

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "rt/record.h"
#include "rt/text.h"
#include "rt/value.h"

namespace rt::data {

// How a column is stored. Dates and times are LONG members: day numbers and hundredths of a
// second; the database holds ISO dates ('YYYY-MM-DD') and times ('HH:MM:SS[.cc]').
enum class ColumnKind : std::uint8_t { Text, Real, Integer, Date, Time };

// As what a member is stored when its type alone does not say it.
enum class As : std::uint8_t { Auto, Date, Time };

// Plain function pointers per column: one indirect call per field and row, no allocation beyond
// what the text types themselves do.
struct FieldIO {
  void (*load_text)(void* rec, std::string_view s) = nullptr;
  void (*load_real)(void* rec, double v) = nullptr;
  void (*load_int)(void* rec, std::int64_t v) = nullptr;
  void (*clear)(void* rec) = nullptr;
  void (*clear_high)(void* rec) = nullptr;
  std::string_view (*text)(const void* rec) = nullptr;  // text columns: the member's text
  double (*real)(const void* rec) = nullptr;
  std::int64_t (*integer)(const void* rec) = nullptr;
};

struct ColumnDef {
  std::string name;  // "CONCEPTO"
  ColumnKind kind = ColumnKind::Text;
  std::size_t size = 0;  // characters of a text column
  FieldIO io;
  FieldDesc desc;  // the same member for the record layout
};

namespace detail {

template <class>
struct member_of;
template <class R, class T>
struct member_of<T R::*> {
  using record = R;
  using type = T;
};

template <class T>
struct text_type : std::false_type {};
template <std::size_t N>
struct text_type<CString<N>> : std::true_type {};
template <std::size_t N>
struct text_type<String<N>> : std::true_type {};

// Highest text that fits: U+10FFFF sorts after every other character byte-wise.
std::string highest_text(std::size_t chars);

}  // namespace detail

template <auto M>
ColumnDef column(const char* name, As as = As::Auto) {
  using R = typename detail::member_of<decltype(M)>::record;
  using T = typename detail::member_of<decltype(M)>::type;
  ColumnDef c;
  c.name = name;
  c.desc = field<R>(name, M);
  FieldIO& io = c.io;
  io.clear = [](void* r) { ValueTraits<T>::clear(static_cast<R*>(r)->*M); };
  if constexpr (detail::text_type<T>::value) {
    c.kind = ColumnKind::Text;
    c.size = T::capacity;
    io.load_text = [](void* r, std::string_view s) {
      // Rows often repeat a value: the very bytes the field holds are the field as it would be set.
      T& m = static_cast<R*>(r)->*M;
      if (m.view() != s) m = s;
    };
    io.text = [](const void* r) { return (static_cast<const R*>(r)->*M).view(); };
    io.clear_high = [](void* r) { static_cast<R*>(r)->*M = detail::highest_text(T::capacity); };
  } else {
    static_assert(std::is_arithmetic_v<T>, "a column is a text type or a number");
    if constexpr (std::is_floating_point_v<T>) {
      c.kind = ColumnKind::Real;
    } else {
      c.kind = as == As::Date ? ColumnKind::Date : as == As::Time ? ColumnKind::Time : ColumnKind::Integer;
    }
    io.load_real = [](void* r, double v) { ValueTraits<T>::from_real(static_cast<R*>(r)->*M, v); };
    io.load_int = [](void* r, std::int64_t v) { static_cast<R*>(r)->*M = static_cast<T>(v); };
    io.real = [](const void* r) { return static_cast<double>(static_cast<const R*>(r)->*M); };
    io.integer = [](const void* r) { return static_cast<std::int64_t>(static_cast<const R*>(r)->*M); };
    io.clear_high = [](void* r) { static_cast<R*>(r)->*M = std::numeric_limits<T>::max(); };
  }
  return c;
}

class TableDef;

struct KeyDef {
  std::string name;          // "ACU:ACULLAVE2"
  std::vector<int> columns;  // positions in the table's column order
  bool unique = false;
  const TableDef* table = nullptr;
};

struct KeySpec {
  std::string name;  // the key's own part: "ACULLAVE2"
  std::vector<std::string> columns;
  bool unique = false;
};

// Another name a view filter uses for a column ("RDV:TIPO" for "RDV:TIPO_NOM").
struct AliasSpec {
  std::string alias;   // "TIPO"
  std::string column;  // "TIPO_NOM"
};

class TableDef {
 public:
  // `is_table` false: a work file that only receives statements (no table in the database).
  TableDef(std::string label, std::vector<ColumnDef> columns, std::vector<KeySpec> keys,
           std::vector<AliasSpec> aliases = {}, bool is_table = true);
  TableDef(const TableDef&) = delete;
  TableDef& operator=(const TableDef&) = delete;

  const std::string& label() const { return label_; }
  bool is_table() const { return is_table_; }
  const std::vector<ColumnDef>& columns() const { return columns_; }
  const ColumnDef& column_at(std::size_t i) const { return columns_.at(i); }
  const std::vector<KeyDef>& keys() const { return keys_; }
  const std::vector<AliasSpec>& aliases() const { return aliases_; }
  const RecordLayout& layout() const { return layout_; }

  // "ACU:CONCEPTO", "CONCEPTO" or an alias, without regard to case; -1 when unknown. A name
  // with another table's label is unknown here.
  int column_index(std::string_view name) const;
  // "ACU:ACULLAVE2" or "ACULLAVE2", without regard to case; null when unknown.
  const KeyDef* key(std::string_view name) const;
  const KeyDef& key_ref(std::string_view name) const;  // a key the definition must have

  // "ACU.EMPLEADO, ACU.CONCEPTO, ..." in column order.
  std::string select_list() const;

  void clear(void* rec) const;
  void clear_high(void* rec) const;

 private:
  std::string label_;
  std::vector<ColumnDef> columns_;
  std::vector<KeyDef> keys_;
  std::vector<AliasSpec> aliases_;
  bool is_table_;
  RecordLayout layout_;
};

}  // namespace rt::data
