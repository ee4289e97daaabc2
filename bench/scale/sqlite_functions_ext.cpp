// The data layer's SQL functions (YEAR, MONTH, DAY, UPPER, LOWER) as a loadable extension, so that
// the sqlite3 shell runs the reports' statements as the data layer does: `.load PATH`.
#include "sqlite_functions.h"

extern "C" int sqlite3_extension_init(sqlite3* db, char**, const sqlite3_api_routines*) {
  return rt::data::detail::register_sqlite_functions(db);
}
