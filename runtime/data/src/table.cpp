/*
 * Describes a table by its columns, keys and aliases, and finds them by name, with or without the
 * "LABEL:" prefix and in either letter case. The constructor turns the column names of keys into
 * positions, so a wrong definition throws there, while later lookups answer -1 or nullptr.
 */
#include "rt/data/table.h"

#include <stdexcept>

namespace rt::data {

namespace detail {
// Repeats U+10FFFF, the last Unicode code point, four bytes in UTF-8. In byte order no valid text
// of up to `chars` characters sorts after the result.
std::string highest_text(std::size_t chars) {
  std::string s;
  s.reserve(chars * 4);
  for (std::size_t i = 0; i < chars; ++i) s += "\xF4\x8F\xBF\xBF";
  return s;
}
}  // namespace detail

namespace {
std::vector<FieldDesc> descs(const std::vector<ColumnDef>& cols) {
  std::vector<FieldDesc> out;
  out.reserve(cols.size());
  for (auto& c : cols) out.push_back(c.desc);
  return out;
}

// The part after "LABEL:" when the label is this table's; the whole name when it has no label.
bool strip_label(std::string_view name, const std::string& label, std::string& rest) {
  // With label CLI, "cli:Nombre" leaves "NOMBRE" in `rest`, and "OTRA:NOMBRE" is refused. `rest`
  // is in upper case, so callers must compare it with upper-case names.
  std::string n = upper(clip(trim_left(name)));
  auto colon = n.find(':');
  if (colon == std::string::npos) {
    rest = n;
    return true;
  }
  if (n.substr(0, colon) != upper(label)) return false;
  rest = n.substr(colon + 1);
  return true;
}
}  // namespace

TableDef::TableDef(std::string label, std::vector<ColumnDef> columns, std::vector<KeySpec> keys,
                   std::vector<AliasSpec> aliases, bool is_table)
    : label_(std::move(label)),
      columns_(std::move(columns)),
      aliases_(std::move(aliases)),
      is_table_(is_table),
      layout_(label_, descs(columns_)) {
  for (auto& a : aliases_)
    if (column_index(a.column) < 0) throw std::logic_error(label_ + ": alias of unknown column " + a.column);
  for (auto& k : keys) {
    KeyDef d;
    d.name = label_ + ":" + k.name;
    d.unique = k.unique;
    // The key points back at this object and View compares that address, so the table must stay in
    // place while its keys are in use.
    d.table = this;
    for (auto& c : k.columns) {
      int i = column_index(c);
      if (i < 0) throw std::logic_error(d.name + ": unknown column " + c);
      d.columns.push_back(i);
    }
    keys_.push_back(std::move(d));
  }
}

int TableDef::column_index(std::string_view name) const {
  std::string rest;
  if (!strip_label(name, label_, rest)) return -1;
  // Real columns are tried before aliases, so a column wins over an alias of the same name.
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (upper(columns_[i].name) == rest) return static_cast<int>(i);
  for (auto& a : aliases_)
    if (upper(a.alias) == rest) return column_index(a.column);
  return -1;
}

const KeyDef* TableDef::key(std::string_view name) const {
  std::string rest;
  if (!strip_label(name, label_, rest)) return nullptr;
  // Stored key names carry the label: with CLI, "CLI:POR_NOMBRE" is compared from position 4 on.
  for (auto& k : keys_)
    if (upper(k.name.substr(label_.size() + 1)) == rest) return &k;
  return nullptr;
}

const KeyDef& TableDef::key_ref(std::string_view name) const {
  const KeyDef* k = key(name);
  if (!k) throw std::logic_error(label_ + ": no key " + std::string(name));
  return *k;
}

// The order is that of columns_, on which View relies when it fills records by position.
std::string TableDef::select_list() const {
  std::string s;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (i) s += ", ";
    s += label_ + "." + columns_[i].name;
  }
  return s;
}

void TableDef::clear(void* rec) const {
  for (auto& c : columns_) c.io.clear(rec);
}

void TableDef::clear_high(void* rec) const {
  for (auto& c : columns_) c.io.clear_high(rec);
}

}  // namespace rt::data
