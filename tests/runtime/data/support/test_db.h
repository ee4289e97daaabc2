// A small database of two tables for the data layer's tests: PER (people) and PAG (payments).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "rt/data/backend.h"
#include "rt/data/table.h"
#include "rt/text.h"

namespace testdb {

struct PER_Record {
  using Self = PER_Record;
  rt::CString<9> CODIGO;
  rt::CString<31> NOMBRE;
  rt::CString<5> GRUPO;
  rt::REAL SALARIO = 0;
  rt::LONG F_ALTA = 0;  // date
  rt::LONG EDAD = 0;
  rt::String<6> CLAVE;
  static const rt::data::TableDef& table();
  static const rt::RecordLayout& layout() { return table().layout(); }
};

struct PAG_Record {
  using Self = PAG_Record;
  rt::CString<9> CODIGO;
  rt::CString<5> ANO;
  rt::CString<3> MES;
  rt::REAL VALOR = 0;
  static const rt::data::TableDef& table();
  static const rt::RecordLayout& layout() { return table().layout(); }
};

// A fresh folder under the test temp dir.
std::string temp_dir();
// The rows from `at` on, at most `count` of them.
std::vector<std::string> slice(const std::vector<std::string>& rows, std::size_t at, std::size_t count);
// Makes `path` with PER and PAG and a few rows, and configures the data layer to it.
void make(const std::string& path);

}  // namespace testdb
