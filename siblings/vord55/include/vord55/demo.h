// The demo payroll: a deterministic, realistic Spanish-language database of one company with three
// payrolls, their calendars, concepts, groupings, accounting, employees, accumulated values,
// cost-centre histories and distributions, and every reference table.
#pragma once

#include <cstdint>
#include <string>

#include "rt/data/backend.h"
#include "rt/data/status.h"

namespace vord55 {

struct DemoStats {
  std::uint64_t employees = 0;
  std::uint64_t periods = 0;  // calendar rows
  std::uint64_t concepts = 0;
  std::uint64_t acu_rows = 0;
  std::uint64_t rows = 0;  // every table together
  double seconds = 0;
};

// Writes the database at `path` (replacing it only when the whole database was written). `scale`
// (1 to kMaxDemoScale) multiplies the employees and the years of the calendars: scale 1 has 300 employees
// over two years; the accumulated values grow with the square of the scale.
inline constexpr int kMaxDemoScale = 100;
rt::data::Status write_demo_database(const std::string& path, int scale = 1, DemoStats* stats = nullptr);

// Copies every table of the schema (the rights store's included) from the SQLite database at
// `from` into the database of `to` with its indexes, replacing the tables of the same names there
// in one transaction: when anything fails the old tables stay as they were. On PostgreSQL the
// tables go to the connection string's `zelk_schema` (else `public`). `rows` counts what was copied.
rt::data::Status copy_database(const std::string& from, const rt::data::Settings& to,
                               std::uint64_t* rows = nullptr);

}  // namespace vord55
