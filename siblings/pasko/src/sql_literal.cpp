#include "pasko/pasko.h"
#include "report.h"
#include "rt/data/sql_text.h"
#include "rt/data/status.h"

namespace pasko {

std::string FNSQLFMT(std::string_view value) {
  if (auto literal = rt::data::sql_literal(rt::clip(value))) return *literal;
  // The text up to the NUL would be another value: nothing is matched rather than the wrong rows.
  detail::report(
      rt::data::kInvalidStatement,
      "Un valor con un carácter nulo no puede ir en una consulta; la condición no incluye ninguna fila");
  return "NULL";
}

}  // namespace pasko
