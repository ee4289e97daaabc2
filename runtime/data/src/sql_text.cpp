/*
 * Builds SQL literals and rewrites or trims statement text in a single pass over its bytes,
 * without parsing the grammar. The two scanners, prepare_statement_text and rows_part, share
 * past_quoted to hop over literals, quoted names and comments, so that words inside those are not
 * taken for SQL. Both start a word only where no identifier character or dot stands before it.
 */
#include "rt/data/sql_text.h"

#include "rt/data/connection.h"
#include "rt/date.h"
#include "rt/text.h"

namespace rt::data {

// Day 0 gives a bare NULL and other days a quoted ISO date, so the caller adds no quotes of its
// own.
std::string date_literal(long day) {
  if (day == 0) return "NULL";
  return "'" + rt::date_to_iso(static_cast<rt::LONG>(day)) + "'";
}

// Doubles each single quote, so O'Neil becomes 'O''Neil' with the outer quotes included. A null
// character gives nullopt instead of a shortened literal.
std::optional<std::string> sql_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  for (char c : text) {
    if (c == '\0') return std::nullopt;
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

bool is_concat_operator(std::string_view op) {
  // Both engines of the data layer join texts with "||".
  return clip(op) == "||";
}

Status check_concat_operator(std::string_view op) {
  if (is_concat_operator(op)) return Status::success();
  return Status::error(kInvalidStatement,
                       "Operador de concatenación no admitido: '" + std::string(op) + "' (se espera '||')");
}

namespace {
bool ident_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool ident_char(char c) {
  return ident_start(c) || (c >= '0' && c <= '9');
}
bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Past the literal, quoted name or comment that starts at i; i itself when none starts there.
std::size_t past_quoted(std::string_view sql, std::size_t i) {
  const std::size_t n = sql.size();
  const char c = sql[i];
  if (c == '\'' || c == '"') {
    std::size_t j = i + 1;
    while (j < n) {
      if (sql[j] == c) {
        // A doubled quote belongs to the text: in 'a''b' the scan steps over the middle pair and
        // ends after the last quote. A literal left open runs to the end of the statement.
        if (j + 1 < n && sql[j + 1] == c) {
          j += 2;
          continue;
        }
        break;
      }
      ++j;
    }
    return j < n ? j + 1 : n;
  }
  if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
    std::size_t j = sql.find('\n', i);
    // Stops on the newline, not past it, so the caller handles it as ordinary text.
    return j == std::string_view::npos ? n : j;
  }
  if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
    std::size_t j = sql.find("*/", i + 2);
    return j == std::string_view::npos ? n : j + 2;
  }
  return i;
}
}  // namespace

// Use out only on success: when a database name is refused, it still holds the part copied up to
// that name.
Status prepare_statement_text(std::string_view sql, std::string& out) {
  out.clear();
  if (sql.find('\0') != std::string_view::npos)
    return Status::error(kInvalidStatement, "La sentencia contiene un carácter nulo");
  if (char_count(sql) > kMaxStatementChars)
    return Status::error(kInvalidStatement,
                         "La sentencia supera " + std::to_string(kMaxStatementChars) + " caracteres");
  Settings s = current_settings();
  auto allowed = [&](std::string_view name) {
    for (auto& a : s.attached)
      if (equal_nocase(a.name, name)) return true;
    return false;
  };
  out.reserve(sql.size());
  std::size_t i = 0, n = sql.size();
  while (i < n) {
    char c = sql[i];
    if (std::size_t j = past_quoted(sql, i); j != i) {  // literal, quoted name, comment: copied as they are
      out.append(sql.substr(i, j - i));
      i = j;
    } else if (ident_start(c) && (i == 0 || (!ident_char(sql[i - 1]) && sql[i - 1] != '.'))) {
      std::size_t j = i;
      while (j < n && ident_char(sql[j])) ++j;
      std::string_view name = sql.substr(i, j - i);
      // With Ventas among the attached databases, Ventas..Clientes becomes Ventas.Clientes. The
      // scan resumes at the table name, which follows a dot and is therefore copied byte by byte
      // by the last branch.
      if (j + 2 < n && sql[j] == '.' && sql[j + 1] == '.' && ident_start(sql[j + 2])) {
        if (!allowed(name))
          return Status::error(kInvalidStatement, "Base de datos no permitida: '" + std::string(name) + "'");
        out.append(name);
        out += '.';
        i = j + 2;
      } else {
        out.append(name);
        i = j;
      }
    } else {
      out += c;
      ++i;
    }
  }
  return Status::success();
}

// Returns a view into sql, so the caller's text must outlive it. For "SELECT a FROM t ORDER BY a;"
// it gives "SELECT a FROM t ", while a LIMIT after the order keeps the whole clause.
std::string_view rows_part(std::string_view sql) {
  while (!sql.empty() && (blank(sql.back()) || sql.back() == ';')) sql.remove_suffix(1);
  const std::size_t n = sql.size();
  std::size_t order = std::string_view::npos;  // the outer query's ORDER BY, while nothing else follows it
  int depth = 0;
  std::size_t i = 0;
  while (i < n) {
    const char c = sql[i];
    if (std::size_t j = past_quoted(sql, i); j != i) {
      i = j;
    } else if (c == '[' || c == '`') {  // quoted names of SQLite
      const std::size_t j = sql.find(c == '[' ? ']' : '`', i + 1);
      i = j == std::string_view::npos ? n : j + 1;
    } else if (c == ';') {
      return sql;  // another statement follows: left as it is
    } else if (c == '(' || c == ')') {
      // Only words at depth 0 count, so an ORDER BY inside a subquery or a window's parentheses
      // stays.
      depth += c == '(' ? 1 : -1;
      ++i;
    } else if (ident_start(c) && (i == 0 || (!ident_char(sql[i - 1]) && sql[i - 1] != '.'))) {
      std::size_t j = i;
      while (j < n && ident_char(sql[j])) ++j;
      const std::string_view word = sql.substr(i, j - i);
      if (depth == 0 && equal_nocase(word, "ORDER")) {
        std::size_t k = j;
        while (k < n && blank(sql[k])) ++k;
        // BY must end there too: ORDER BYTES does not match.
        if (k + 2 <= n && equal_nocase(sql.substr(k, 2), "BY") && (k + 2 == n || !ident_char(sql[k + 2])))
          order = i;
      } else if (depth == 0 && order != std::string_view::npos &&
                 (equal_nocase(word, "LIMIT") || equal_nocase(word, "OFFSET") || equal_nocase(word, "FETCH") ||
                  equal_nocase(word, "FOR"))) {
        order = std::string_view::npos;  // the order decides which rows come
      }
      i = j;
    } else {
      ++i;
    }
  }
  return order == std::string_view::npos ? sql : sql.substr(0, order);
}

}  // namespace rt::data
