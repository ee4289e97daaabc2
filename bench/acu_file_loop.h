// One read of every ACU row through the ACU file after "SELECT * FROM ACU", the way the reports
// read, checked against the row count and the sum of VALOR that the database computed.
#pragma once

#include <cmath>
#include <string>

#include "rt/data/connection.h"
#include "vord55/vord55.h"

namespace bench {

// Empty when the rows and their sum are right, else why; `rows` is what was read.
inline std::string read_acu_file(long long want_rows, double want_sum, long long& rows) {
  rows = 0;
  rt::data::Status st = vord55::Access_ACU.set_sql("SELECT * FROM ACU");
  if (!st.ok()) return st.message();
  double sum = 0;
  while (vord55::Access_ACU.next() == rt::data::Step::Row) {
    sum += vord55::ACU.VALOR;
    ++rows;
  }
  if (vord55::Access_ACU.error_code() != rt::data::kEndOfFile) return vord55::Access_ACU.status().message();
  if (rows != want_rows || std::fabs(sum - want_sum) > 0.5) return "file loop: wrong rows or sum";
  return {};
}

}  // namespace bench
