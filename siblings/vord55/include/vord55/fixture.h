// A small payroll database for tests: the whole schema in a new file (or a new schema on a
// PostgreSQL server), and rows given by field name. Other modules' tests use it as
//
//   vord55::Fixture db(dir + "/payroll.db");          // schema made, data layer pointed at it
//   auto db = vord55::Fixture::on_server(conninfo);   // the same in a schema of its own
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
  // The same in the PostgreSQL database of `conninfo`: a schema of its own (named after the
  // process and a counter, so that fixtures of one program and of programs running at once never
  // meet), made empty with the whole schema and dropped when the fixture ends. The data layer is
  // pointed at it with the connection string's `zelk_schema`. Check ok().
  static std::unique_ptr<Fixture> on_server(std::string conninfo,
                                            std::vector<rt::data::AttachedDatabase> attached = {},
                                            bool configure = true);
  ~Fixture();
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  bool ok() const { return status_.ok(); }
  const rt::data::Status& status() const { return status_; }
  rt::data::Kind kind() const { return kind_; }
  // The SQLite file, or the connection string that reaches the fixture's schema.
  const std::string& path() const { return path_; }
  // The settings the data layer was (or would be) configured with.
  rt::data::Settings settings() const { return {kind_, path_, attached_}; }

  // One row; fields not named are blank or 0 (dates: none). Values are texts: numbers as
  // written, dates as "YYYY-MM-DD", texts without their trailing blanks (as the files store
  // them). An unknown table or field is refused.
  rt::data::Status add(std::string_view label, const FieldValues& fields);
  // Any statement without rows, for cases the schema's tables do not cover.
  rt::data::Status exec(std::string_view sql);

 private:
  Fixture() = default;
  void build(bool configure);

  rt::data::Kind kind_ = rt::data::Kind::SQLite;
  std::string path_;
  std::vector<rt::data::AttachedDatabase> attached_;
  std::string server_;  // PostgreSQL: the connection string without the schema
  std::string schema_;  // PostgreSQL: the fixture's own schema, dropped at the end
  std::unique_ptr<rt::data::Connection> conn_;
  rt::data::Status status_;
};

}  // namespace vord55
