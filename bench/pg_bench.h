// The PostgreSQL half of the data benchmark: the demo at scale 3 in a schema of its own on the
// server, libpq's single-row loop over SELECT * FROM ACU, and the same statement through the ACU
// file. Both check the row count and the sum of VALOR that the server itself computes.
#pragma once

#include <string>

namespace bench {

// Prepares the server's data (copied from the SQLite demo at `sqlite_db` when the schema has
// fewer than 1,000,000 ACU rows) and registers the two benchmarks. False with `why` when the
// server cannot be used.
bool setup_postgres(const std::string& conninfo, const std::string& sqlite_db, std::string& why);

// Rates measured (rows per second), 0 when not run.
double pg_raw_rate();
double pg_file_rate();
bool pg_failed();
// Called by the reporter with every run's rate.
void record_rate(const std::string& name, double rate);

}  // namespace bench
