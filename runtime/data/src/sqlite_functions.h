// The functions the statements use on SQLite: YEAR, MONTH and DAY of an ISO date text, and UPPER
// and LOWER that know the Spanish letters. The data layer registers them on every connection; the
// benchmark loads them into the sqlite3 shell.
#pragma once

#include <sqlite3.h>

namespace rt::data::detail {

// SQLITE_OK, or the code of the registration that failed.
int register_sqlite_functions(sqlite3* db);

}  // namespace rt::data::detail
