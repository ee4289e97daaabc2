/*
 * Builds a fresh database with the schema's tables and indexes, then lets callers insert rows and
 * run SQL on it. The constructor starts by deleting the file at its path, while on_server creates
 * a PostgreSQL schema of its own; both then go through build. A failure is kept in status_ rather
 * than thrown, and without a connection add and exec return that status. On destruction the
 * connection closes first, then a server schema is dropped.
 */
#include "vord55/fixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "rt/data/connection.h"
#include "rt/date.h"
#include "rt/number.h"
#include "rt/text.h"
#include "vord55/files.h"
#include "vord55/schema.h"

namespace vord55 {

using rt::data::Status;

Fixture::Fixture(std::string path, std::vector<rt::data::AttachedDatabase> attached, bool configure)
    : path_(std::move(path)), attached_(std::move(attached)) {
  std::remove(path_.c_str());
  build(configure);
}

std::unique_ptr<Fixture> Fixture::on_server(std::string conninfo,
                                            std::vector<rt::data::AttachedDatabase> attached,
                                            bool configure) {
  static std::atomic<unsigned> counter{0};
  std::unique_ptr<Fixture> f(new Fixture);
  f->kind_ = rt::data::Kind::PostgreSQL;
  f->server_ = std::move(conninfo);
  f->attached_ = std::move(attached);
  // The process number separates programs running at once, the counter the fixtures within one
  // program: the second fixture of process 4120 gets "zelk_fx_4120_2".
  f->schema_ = "zelk_fx_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
  // The schema's name travels inside the path, which is what configure receives. The admin
  // connections use the bare server_ text, since they create and drop that schema.
  f->path_ = f->server_ + " zelk_schema=" + f->schema_;
  auto admin = rt::data::open_connection({rt::data::Kind::PostgreSQL, f->server_, {}}, f->status_);
  if (!admin) return f;
  // A schema left by an earlier program of the same process number goes first.
  f->status_ = admin->exec("DROP SCHEMA IF EXISTS " + f->schema_ + " CASCADE; CREATE SCHEMA " + f->schema_);
  if (!f->status_.ok()) {
    // An empty name tells the destructor that there is no schema to drop.
    f->schema_.clear();
    return f;
  }
  f->build(configure);
  return f;
}

void Fixture::build(bool configure) {
  conn_ = rt::data::open_connection(settings(), status_, true);
  if (!conn_) return;
  status_ = create_tables(*conn_);
  // Each step runs only if the one before succeeded, so status_ keeps the first failure. conn_
  // stays set even then: an open connection alone does not prove that the tables exist.
  if (status_.ok()) status_ = create_indexes(*conn_);
  if (status_.ok() && configure) status_ = rt::data::configure(kind_, path_, attached_);
}

Fixture::~Fixture() {
  conn_.reset();
  if (schema_.empty()) return;
  rt::data::Status st;
  auto admin = rt::data::open_connection({rt::data::Kind::PostgreSQL, server_, {}}, st);
  // A connection some thread still holds would make the drop wait for ever: it gives up instead.
  if (admin) admin->exec("SET lock_timeout = '20s'; DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
}

// Inserts one row. Column names are looked up in the table's definition and written as it spells
// them, and values are only bound, so no value becomes SQL text. Fields A and B give "(A, B)
// VALUES (?, ?)".
Status Fixture::add(std::string_view label, const FieldValues& fields) {
  if (!conn_) return status_;
  const FileEntry* f = find_file(label);
  if (!f || !f->def->is_table())
    return Status::error(rt::data::kFileNotFound, "no such table: " + std::string(label));
  const rt::data::TableDef& def = *f->def;
  std::string cols, params;
  for (auto& [name, value] : fields) {
    if (def.column_index(name) < 0)
      return Status::error(rt::data::kInvalidStructure, def.label() + " no tiene el campo " + name);
    cols += (cols.empty() ? "" : ", ") + def.column_at(static_cast<std::size_t>(def.column_index(name))).name;
    params += params.empty() ? "?" : ", ?";
  }
  if (fields.empty()) return Status::error(rt::data::kInvalidStructure, "fila sin campos");
  Status st;
  auto cur = conn_->prepare("INSERT INTO " + def.label() + " (" + cols + ") VALUES (" + params + ")", st);
  if (!cur) return st;
  // The marks were written in the order of fields, so field i binds to mark i, counted from 0.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto& c = def.column_at(static_cast<std::size_t>(def.column_index(fields[i].first)));
    const std::string& v = fields[i].second;
    int at = static_cast<int>(i);
    switch (c.kind) {
      case rt::data::ColumnKind::Real:
      case rt::data::ColumnKind::Integer: {
        auto d = rt::parse_number(v);
        if (!d) return Status::error(rt::data::kInvalidStructure, c.name + ": no es un número: '" + v + "'");
        if (c.kind == rt::data::ColumnKind::Real)
          cur->bind_real(at, *d);
        else
          cur->bind_int(at, static_cast<std::int64_t>(*d));
        break;
      }
      case rt::data::ColumnKind::Date:
        // An empty date is stored as NULL. Other text must parse as an ISO date, where 0 means
        // failure, and is then bound as given.
        if (v.empty()) {
          cur->bind_null(at);
        } else {
          if (rt::date_from_iso(v) == 0)
            return Status::error(rt::data::kInvalidStructure, c.name + ": no es una fecha: '" + v + "'");
          cur->bind_text(at, v);
        }
        break;
      default:
        cur->bind_text(at, v);
    }
  }
  if (cur->step() == rt::data::Step::Error) return cur->status();
  return Status::success();
}

Status Fixture::exec(std::string_view sql) {
  if (!conn_) return status_;
  return conn_->exec(sql);
}

}  // namespace vord55
