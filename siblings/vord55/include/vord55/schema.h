// The payroll schema: every table of VORD55 in its column order, an index per key, the indexes
// the reports' statements need, and the schema version.
#pragma once

#include <string>

#include "rt/data/backend.h"

namespace vord55 {

// Raised whenever a table, column or key changes.
inline constexpr int kSchemaVersion = 1;

// Makes every table that is missing and records the version. Indexes come separately, so that a
// bulk load can add them after the rows.
rt::data::Status create_tables(rt::data::Connection& c);
rt::data::Status create_indexes(rt::data::Connection& c);
// The version the database records (0 when none); a database of another version is refused.
int schema_version(rt::data::Connection& c, rt::data::Status& st);
rt::data::Status check_schema(rt::data::Connection& c);

// CREATE TABLE text of one table in the connection's dialect.
std::string table_sql(const rt::data::TableDef& def, const rt::data::Connection& c);

}  // namespace vord55
