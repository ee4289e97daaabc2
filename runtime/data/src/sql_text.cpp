#include "rt/data/sql_text.h"

#include "rt/data/connection.h"
#include "rt/date.h"
#include "rt/text.h"

namespace rt::data {

std::string date_literal(long day) {
  if (day == 0) return "NULL";
  return "'" + rt::date_to_iso(static_cast<rt::LONG>(day)) + "'";
}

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
}  // namespace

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
    if (c == '\'' || c == '"') {  // literal or quoted name: copied as it is
      std::size_t j = i + 1;
      while (j < n) {
        if (sql[j] == c) {
          if (j + 1 < n && sql[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      j = j < n ? j + 1 : n;
      out.append(sql.substr(i, j - i));
      i = j;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      std::size_t j = sql.find('\n', i);
      j = j == std::string_view::npos ? n : j;
      out.append(sql.substr(i, j - i));
      i = j;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      std::size_t j = sql.find("*/", i + 2);
      j = j == std::string_view::npos ? n : j + 2;
      out.append(sql.substr(i, j - i));
      i = j;
    } else if (ident_start(c) && (i == 0 || (!ident_char(sql[i - 1]) && sql[i - 1] != '.'))) {
      std::size_t j = i;
      while (j < n && ident_char(sql[j])) ++j;
      std::string_view name = sql.substr(i, j - i);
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

}  // namespace rt::data
