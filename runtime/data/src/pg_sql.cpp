/*
 * Scans SQL and connection strings character by character, with no full parser.
 * number_placeholders rewrites a statement into the $n form that PostgreSQL takes, while is_query
 * looks only at its first word and final_limit only at its tail. split_connection_text takes this
 * engine's own keywords out of the settings text and leaves the others for libpq. The functions
 * share no state and may be called in any order.
 */
#include "pg_sql.h"

#include <cctype>

#include "rt/data/connection.h"

namespace rt::data::pg {

namespace {

// Bytes from 0x80 up count as letters, so a UTF-8 name stays in one piece. The cast matters:
// isalnum is undefined for negative values.
bool ident_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// End (one past) of the dollar-quoted text starting at `i` ("$tag$...$tag$"), or npos when `i`
// does not start one.
std::size_t dollar_end(std::string_view s, std::size_t i) {
  // A tag may not start with a digit, so "$1" is no opening. For "$a$x$a$" at 0, j stops at 2, the
  // tag is "$a$", its twin is found at 4 and the result is 7.
  std::size_t j = i + 1;
  while (j < s.size() && (ident_char(s[j]) && !(s[j] >= '0' && s[j] <= '9' && j == i + 1))) ++j;
  if (j >= s.size() || s[j] != '$') return std::string_view::npos;
  std::string_view tag = s.substr(i, j - i + 1);
  std::size_t close = s.find(tag, j + 1);
  // Without a closing tag the quoted text runs to the end.
  return close == std::string_view::npos ? s.size() : close + tag.size();
}

}  // namespace

// "a = ? AND b = '?'" becomes "a = $1 AND b = '?'" with `params` 1. Quoted texts and comments are
// copied whole, so nothing inside them is taken for a placeholder or an end of statement.
Status number_placeholders(std::string_view sql, std::string& out, int& params) {
  out.clear();
  out.reserve(sql.size() + 16);
  params = 0;
  std::size_t i = 0, n = sql.size();
  bool ended = false;  // a ";" was seen: only blanks and further ";" may follow
  auto refuse = [] { return Status::error(kInvalidStatement, "Solo se admite una sentencia a la vez"); };
  while (i < n) {
    char c = sql[i];
    if (ended && c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';') return refuse();
    // The E must stand alone: in E'a\'?' the backslash keeps the literal open and the ? stays
    // text, while in LIKE'\' the E belongs to a word and the second quote closes.
    if (c == '\'' || c == '"') {
      // E'...' takes backslash escapes; every other literal and name only doubles its quote.
      bool escapes = c == '\'' && i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') &&
                     (i < 2 || !ident_char(sql[i - 2]));
      std::size_t j = i + 1;
      while (j < n) {
        if (escapes && sql[j] == '\\') {
          j += 2;
          continue;
        }
        if (sql[j] == c) {
          // A doubled quote is part of the text: 'it''s' is one literal.
          if (j + 1 < n && sql[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // A backslash as the last character moves j past n; this brings it back. An unclosed literal
      // also ends at n.
      j = j < n ? j + 1 : n;
      out.append(sql.substr(i, j - i));
      i = j;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      std::size_t j = sql.find('\n', i);
      // The newline is left for the next round, which copies it, so the comment does not swallow
      // the following line.
      j = j == std::string_view::npos ? n : j;
      out.append(sql.substr(i, j - i));
      i = j;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      // Block comments nest in this dialect.
      std::size_t j = i + 2;
      int depth = 1;
      while (j < n && depth > 0) {
        if (sql[j] == '/' && j + 1 < n && sql[j + 1] == '*') {
          ++depth;
          j += 2;
        } else if (sql[j] == '*' && j + 1 < n && sql[j + 1] == '/') {
          --depth;
          j += 2;
        } else {
          ++j;
        }
      }
      out.append(sql.substr(i, j - i));
      i = j;
    } else if (c == '$' && (i == 0 || !ident_char(sql[i - 1])) &&
               dollar_end(sql, i) != std::string_view::npos) {
      // A $ inside a name (a$b) or before a digit ($1) does not come here and is copied as it is.
      std::size_t j = dollar_end(sql, i);
      out.append(sql.substr(i, j - i));
      i = j;
    } else if (c == '?') {
      out += '$';
      out += std::to_string(++params);
      ++i;
    } else if (c == ';') {
      // The ";" is not copied, so "SELECT 1;" goes out as "SELECT 1".
      ended = true;
      ++i;
    } else {
      out += c;
      ++i;
    }
  }
  // Blanks and semicolons alone, as in " ; ", leave nothing to run.
  std::size_t k = out.find_first_not_of(" \t\r\n");
  if (k == std::string::npos) return Status::error(kInvalidStatement, "La sentencia está vacía");
  return Status::success();
}

bool is_query(std::string_view sql) {
  std::size_t i = 0;
  // Leading blanks, parentheses and comments.
  while (i < sql.size()) {
    char c = sql[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(') {
      ++i;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      std::size_t j = sql.find('\n', i);
      i = j == std::string_view::npos ? sql.size() : j;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      std::size_t j = sql.find("*/", i + 2);
      i = j == std::string_view::npos ? sql.size() : j + 2;
    } else {
      break;
    }
  }
  // The whole word is compared: "values(1)" stops at the parenthesis and matches, "selected" does
  // not.
  std::size_t j = i;
  while (j < sql.size() && ident_char(sql[j])) ++j;
  std::string word;
  for (char c : sql.substr(i, j - i)) word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word == "SELECT" || word == "WITH" || word == "VALUES" || word == "TABLE";
}

// Reads backwards from the end. "... LIMIT 50;" loses the ";", gives the digits 50, then a blank
// and the word LIMIT, so 50 is returned. "LIMIT 10 OFFSET 5" ends in another word and gives -1.
long final_limit(std::string_view sql) {
  std::size_t e = sql.size();
  while (e > 0 && (sql[e - 1] == ' ' || sql[e - 1] == '\t' || sql[e - 1] == '\r' || sql[e - 1] == '\n' ||
                   sql[e - 1] == ';'))
    --e;
  std::size_t d = e;
  while (d > 0 && sql[d - 1] >= '0' && sql[d - 1] <= '9') --d;
  // Nine digits at most, so the number fits even a 32-bit long and stol cannot overflow.
  if (d == e || e - d > 9) return -1;
  std::size_t b = d;
  while (b > 0 && (sql[b - 1] == ' ' || sql[b - 1] == '\t' || sql[b - 1] == '\r' || sql[b - 1] == '\n')) --b;
  // A blank must separate word and number, and five characters must be left for the word, or the
  // subtraction below would wrap.
  if (b == d || b < 5) return -1;
  std::string word;
  for (char c : sql.substr(b - 5, 5)) word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The character before must not continue a name: "xlimit 5" is no limit.
  if (word != "LIMIT" || (b > 5 && ident_char(sql[b - 6]))) return -1;
  return std::stol(std::string(sql.substr(d, e - d)));
}

Status split_connection_text(std::string_view target, ConnectionText& out) {
  out = {};
  // libpq reads a C string and would stop at the null, ignoring the rest.
  if (target.find('\0') != std::string_view::npos)
    return Status::error(kInvalidStatement, "La cadena de conexión contiene un carácter nulo");
  std::string_view rest = target;
  auto skip_blanks = [&] {
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
  };
  skip_blanks();
  // In a URI this engine's own keywords are not looked for; password_file and schema stay empty.
  if (rest.rfind("postgresql://", 0) == 0 || rest.rfind("postgres://", 0) == 0) {
    out.conninfo = std::string(target);  // a URI: libpq parses it; the password check is made on its result
    return Status::success();
  }
  // keyword = value pairs; a value is a word or a quoted text with \' and \\ escapes.
  while (skip_blanks(), !rest.empty()) {
    std::size_t k = 0;
    while (k < rest.size() && rest[k] != '=' && !std::isspace(static_cast<unsigned char>(rest[k]))) ++k;
    std::string key(rest.substr(0, k));
    rest.remove_prefix(k);
    skip_blanks();
    if (rest.empty() || rest.front() != '=')
      return Status::error(kInvalidStatement, "Cadena de conexión no válida cerca de '" + key + "'");
    rest.remove_prefix(1);
    skip_blanks();
    // `raw` keeps the quotes and escapes as written, for libpq to read again; `value` is the
    // decoded text, for the keywords handled here.
    std::string raw, value;
    if (!rest.empty() && rest.front() == '\'') {
      std::size_t j = 1;
      bool closed = false;
      while (j < rest.size()) {
        if (rest[j] == '\\' && j + 1 < rest.size()) {
          value += rest[j + 1];
          j += 2;
        } else if (rest[j] == '\'') {
          closed = true;
          ++j;
          break;
        } else {
          value += rest[j++];
        }
      }
      if (!closed)
        return Status::error(kInvalidStatement, "Cadena de conexión no válida: comilla sin cerrar");
      raw = std::string(rest.substr(0, j));
      rest.remove_prefix(j);
    } else {
      std::size_t j = 0;
      while (j < rest.size() && !std::isspace(static_cast<unsigned char>(rest[j]))) {
        if (rest[j] == '\\' && j + 1 < rest.size()) ++j;
        value += rest[j++];
      }
      raw = std::string(rest.substr(0, j));
      rest.remove_prefix(j);
    }
    if (key == "zelk_password_file") {
      out.password_file = value;
      continue;
    }
    if (key == "zelk_schema") {
      // The name later goes unquoted into SET search_path, so nothing but a plain identifier may
      // pass.
      if (!is_plain_identifier(value))
        return Status::error(kInvalidStatement, "Nombre de esquema no válido: '" + value + "'");
      out.schema = value;
      continue;
    }
    if (!out.conninfo.empty()) out.conninfo += ' ';
    // "host=db zelk_schema=nom port = 5433" leaves "host=db port=5433".
    out.conninfo += key + "=" + raw;
  }
  return Status::success();
}

}  // namespace rt::data::pg
