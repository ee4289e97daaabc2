/*
 * Has vord55 write the demo database first, then reopens that SQLite file to add this library's
 * rights, stopping at the first failure.
 */
#include "kep55/demo.h"

#include "kep55/rights.h"
#include "rt/data/backend.h"

namespace kep55 {

rt::data::Status write_demo_database(const std::string& path, int scale, vord55::DemoStats* stats) {
  rt::data::Status st = vord55::write_demo_database(path, scale, stats);
  if (!st.ok()) return st;
  auto conn = rt::data::open_connection({rt::data::Kind::SQLite, path, {}}, st);
  if (!conn) return st;
  return write_demo_rights(*conn);
}

}  // namespace kep55
