// The PostgreSQL engine behind the data layer's seam.
#pragma once

#include <memory>

#include "rt/data/backend.h"

namespace rt::data {

// `s.target` is a libpq connection string (host, port, dbname, user). The password comes from
// the file named by the keyword `zelk_password_file=PATH` (its first line; refused when others may
// read it), or from a `password` the host added after reading the settings' password file, or
// from libpq's standard password file. No message ever holds the target or the password. The
// keyword `zelk_schema=NAME` puts the payroll's tables in that schema (searched before `public`);
// a missing schema is an error unless `create`, which makes it. The database itself must exist.
std::unique_ptr<Connection> open_postgres(const Settings& s, Status& st, bool create);

}  // namespace rt::data
