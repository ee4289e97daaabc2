// The column values of a record buffer, kept to be put back: a row held aside while the buffer
// shows another one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rt/data/table.h"

namespace rt::data {

class RecordImage {
 public:
  // Keeps every column of `rec`.
  void take(const TableDef& def, const void* rec);
  // Puts the kept columns back into `rec`, exactly as they were.
  void put(const TableDef& def, void* rec) const;

 private:
  struct Value {
    std::string text;
    double real = 0;
    std::int64_t integer = 0;
  };
  std::vector<Value> values_;
};

}  // namespace rt::data
