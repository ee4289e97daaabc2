// A small payroll database for tests: the whole schema in a new file, and rows given by field
// name. Other modules' tests use it as
//
//   vord55::Fixture db(dir + "/payroll.db");          // schema made, data layer pointed at it
//   db.add("CPT", {{"CONCEPTO", "0001"}, {"DESCRIPCION", "Sueldo"}, {"TIPO", "1"}});
//   db.add("CPR", {{"TIPO_NOM", "01"}, ..., {"F_INI", "2024-01-01"}});   // dates as ISO text
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rt/data/backend.h"

namespace vord55 {

using FieldValues = std::vector<std::pair<std::string, std::string>>;

class Fixture {
 public:
  // Replaces any file at `path` with an empty database of the schema (indexes included) and
  // configures the data layer to it (`attached` as allowed cross-database names). Check ok().
  explicit Fixture(std::string path, std::vector<rt::data::AttachedDatabase> attached = {},
                   bool configure = true);
  ~Fixture();

  bool ok() const { return status_.ok(); }
  const rt::data::Status& status() const { return status_; }
  const std::string& path() const { return path_; }

  // One row; fields not named are blank or 0 (dates: none). Values are texts: numbers as
  // written, dates as "YYYY-MM-DD", texts without their trailing blanks (as the files store
  // them). An unknown table or field is refused.
  rt::data::Status add(std::string_view label, const FieldValues& fields);
  // Any statement without rows, for cases the schema's tables do not cover.
  rt::data::Status exec(std::string_view sql);

 private:
  std::string path_;
  std::unique_ptr<rt::data::Connection> conn_;
  rt::data::Status status_;
};

}  // namespace vord55
