// View filter and order texts, parsed and translated to a parameterised SQL WHERE clause.
// Grammar: comparisons (= <> ~= < > <= >=) of operands joined with '&' (text join), combined with
// AND, OR, NOT and parentheses; operands are field names (LABEL:FIELD), bound names, quoted
// literals ('it''s'), numbers, UPPER(x), LOWER(x), CLIP(x) and FORMAT(x, @N0n). Names match
// without regard to case. Anything else is refused with the filter text in the message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rt/data/backend.h"
#include "rt/data/status.h"
#include "rt/data/table.h"
#include "rt/registry.h"

namespace rt::data {

struct SqlParam {
  ValueType type = ValueType::Null;
  std::string text;
  double real = 0;
  std::int64_t integer = 0;

  static SqlParam of_text(std::string s) { return {ValueType::Text, std::move(s), 0, 0}; }
  static SqlParam of_real(double d) { return {ValueType::Real, {}, d, 0}; }
  static SqlParam of_int(std::int64_t i) { return {ValueType::Integer, {}, 0, i}; }
};

void bind_params(Cursor& cur, const std::vector<SqlParam>& params, int first = 0);

// What a filter's names may refer to: the columns of the view's tables, then the bound names
// (a procedure's Bindings, or the process registry).
class FilterScope {
 public:
  void add_table(const TableDef& def) { tables_.push_back(&def); }
  void set_bindings(const Bindings* b) { bindings_ = b; }
  const std::vector<const TableDef*>& tables() const { return tables_; }
  Variable* find_variable(std::string_view name) const;

 private:
  std::vector<const TableDef*> tables_;
  const Bindings* bindings_ = nullptr;
};

struct SqlCondition {
  std::string sql;  // empty: no condition
  std::vector<SqlParam> params;
};

// A blank filter is no condition. Values of bound names are taken now.
Status translate_filter(std::string_view text, const FilterScope& scope, const Connection& dialect,
                        SqlCondition& out);
// "CPT:CONCEPTO" or "rdv:tipo,rdv:clase,-rdv:ccosto" ('-' descending) to "CPT.CONCEPTO, ...".
Status translate_order(std::string_view text, const FilterScope& scope, std::string& out);

}  // namespace rt::data
