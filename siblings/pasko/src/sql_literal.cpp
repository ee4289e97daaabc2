#include "pasko/pasko.h"
#include "report.h"
#include "rt/data/sql_text.h"
#include "rt/data/status.h"
#include "rt/text.h"

namespace pasko {

std::string FNSQLFMT(std::string_view value) {
  const std::string clipped = rt::clip(value);
  // Bytes that are no UTF-8 text would reach each database differently (one refuses the
  // statement, the other matches nothing): both refuse them here alike.
  if (rt::sanitize_utf8(clipped) != clipped) {
    detail::report(rt::data::kInvalidStatement,
                   "Un valor que no es texto UTF-8 válido no puede ir en una consulta; la condición no incluye "
                   "ninguna fila");
    return "NULL";
  }
  if (auto literal = rt::data::sql_literal(clipped)) return *literal;
  // The text up to the NUL would be another value: nothing is matched rather than the wrong rows.
  detail::report(
      rt::data::kInvalidStatement,
      "Un valor con un carácter nulo no puede ir en una consulta; la condición no incluye ninguna fila");
  return "NULL";
}

}  // namespace pasko
