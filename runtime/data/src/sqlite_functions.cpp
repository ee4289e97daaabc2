/*
 * Adds five one-argument functions to an SQLite connection, three that cut a number out of a date
 * text and two that change letter case. SQLite calls back through plain function pointers, so each
 * thin wrapper fixes one argument (the part, or the direction) and passes the rest to date_part or
 * fn_case. Nothing is kept between calls.
 */
#include "sqlite_functions.h"

#include <string>
#include <string_view>

#include "rt/text.h"

namespace rt::data::detail {

namespace {

// 'YYYY-MM-DD...' -> the part asked for; anything else gives NULL.
void date_part(sqlite3_context* ctx, int argc, sqlite3_value** argv, int part) {
  if (argc != 1 || sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
    sqlite3_result_null(ctx);
    return;
  }
  const char* s = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  int n = sqlite3_value_bytes(argv[0]);
  // Reads `len` decimal digits starting at `from`, so "08" gives 8; false when the range passes
  // the end or holds another character.
  auto digits = [&](int from, int len, int& out) {
    if (from + len > n) return false;
    out = 0;
    for (int i = from; i < from + len; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i] - '0');
    }
    return true;
  };
  int y, m, d;
  // The length test must come first: it keeps s[4] and s[7] inside the text. Only the shape is
  // checked, so '2024-13-45' has month 13.
  if (n < 10 || s[4] != '-' || s[7] != '-' || !digits(0, 4, y) || !digits(5, 2, m) || !digits(8, 2, d)) {
    sqlite3_result_null(ctx);
    return;
  }
  sqlite3_result_int(ctx, part == 0 ? y : part == 1 ? m : d);
}

void fn_year(sqlite3_context* c, int n, sqlite3_value** v) {
  date_part(c, n, v, 0);
}
void fn_month(sqlite3_context* c, int n, sqlite3_value** v) {
  date_part(c, n, v, 1);
}
void fn_day(sqlite3_context* c, int n, sqlite3_value** v) {
  date_part(c, n, v, 2);
}

// Upper and lower case of every Spanish letter, not only of ASCII.
void fn_case(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool up) {
  // Only NULL is turned away; a number is converted to text on the next read, so UPPER(12) gives
  // '12'.
  if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const char* s = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  std::string_view in(s, static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
  std::string out = up ? rt::upper(in) : rt::lower(in);
  // SQLITE_TRANSIENT makes SQLite take its own copy, since `out` is gone once this returns.
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}
void fn_upper(sqlite3_context* c, int n, sqlite3_value** v) {
  fn_case(c, n, v, true);
}
void fn_lower(sqlite3_context* c, int n, sqlite3_value** v) {
  fn_case(c, n, v, false);
}

}  // namespace

int register_sqlite_functions(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  struct Fn {
    const char* name;
    void (*f)(sqlite3_context*, int, sqlite3_value**);
  };
  // The first failure ends the loop, and the functions registered before it stay. UPPER and LOWER
  // take the place of SQLite's built-in ones on this connection.
  for (Fn fn : {Fn{"YEAR", fn_year}, Fn{"MONTH", fn_month}, Fn{"DAY", fn_day}, Fn{"UPPER", fn_upper},
                Fn{"LOWER", fn_lower}}) {
    int rc = sqlite3_create_function_v2(db, fn.name, 1, flags, nullptr, fn.f, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

}  // namespace rt::data::detail
