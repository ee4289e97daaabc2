// A payroll database copied table by table into another engine (the demo on a server).
#include <charconv>

#include "rt/data/connection.h"
#include "vord55/demo.h"
#include "vord55/files.h"
#include "vord55/schema.h"

namespace vord55 {

using rt::data::ColumnKind;
using rt::data::Status;
using rt::data::Step;
using rt::data::ValueType;

namespace {

// The stored form of one column of the source row; NULL only where the schema allows it.
std::optional<std::string> stored_value(rt::data::Cursor& cur, int i, ColumnKind kind) {
  ValueType t = cur.column_type(i);
  switch (kind) {
    // Text columns take no NULL: it becomes an empty string.
    case ColumnKind::Text:
      return std::string(t == ValueType::Null ? std::string_view() : cur.column_text(i));
    case ColumnKind::Real:
    case ColumnKind::Integer: {
      if (t == ValueType::Null) return std::string("0");
      // A whole number stored in a Real column is written without a fraction, so an integer
      // 1300000 gives "1300000".
      if (t == ValueType::Integer || kind == ColumnKind::Integer) return std::to_string(cur.column_int(i));
      char buf[32];
      auto r = std::to_chars(buf, buf + sizeof buf, cur.column_real(i));  // shortest exact form
      return std::string(buf, r.ptr);
    }
    case ColumnKind::Date:
    case ColumnKind::Time:
      // Dates and times are the only kinds that keep a NULL.
      if (t == ValueType::Null) return std::nullopt;
      return std::string(cur.column_text(i));
  }
  return std::nullopt;
}

Status copy_tables(rt::data::Connection& src, rt::data::Connection& dst, std::uint64_t& rows) {
  const bool server = dst.kind() == rt::data::Kind::PostgreSQL;
  std::string drop = "DROP TABLE IF EXISTS ZELK_SCHEMA;";
  // PostgreSQL refuses to drop a table that other objects depend on unless CASCADE is given.
  for (const FileEntry& f : files())
    if (f.def->is_table()) drop += "DROP TABLE IF EXISTS " + f.def->label() + (server ? " CASCADE;" : ";");
  Status st = dst.exec(drop);
  if (st.ok()) st = create_tables(dst);
  for (const FileEntry& f : files()) {
    if (!st.ok()) return st;
    if (!f.def->is_table()) continue;
    const rt::data::TableDef& def = *f.def;
    std::vector<std::string> names;
    // The names, the select list and values[i] must keep one column order, because the copy goes
    // by position.
    for (const auto& c : def.columns()) names.push_back(c.name);
    auto cur = src.prepare("SELECT " + def.select_list() + " FROM " + def.label(), st);
    if (!cur) return st;
    // The row callback returns false both at the end and on a read error, so bulk_insert can't
    // tell them apart. This status keeps the read error, which is taken over below when the insert
    // itself succeeded.
    Status read = Status::success();
    st = dst.bulk_insert(def.label(), names, [&](std::vector<std::optional<std::string>>& values) {
      Step s = cur->step();
      if (s == Step::Error) read = cur->status();
      if (s != Step::Row) return false;
      values.resize(names.size());
      for (std::size_t i = 0; i < names.size(); ++i)
        values[i] = stored_value(*cur, static_cast<int>(i), def.columns()[i].kind);
      ++rows;
      return true;
    });
    if (st.ok()) st = read;
  }
  // Indexes come last so that the load doesn't have to maintain them row by row.
  if (st.ok()) st = create_indexes(dst);
  return st;
}

}  // namespace

Status copy_database(const std::string& from, const rt::data::Settings& to, std::uint64_t* rows) {
  Status st;
  auto src = rt::data::open_connection({rt::data::Kind::SQLite, from, {}}, st);
  if (!src) return st;
  // The source is checked before the destination is opened, so a wrong source file can't cause any
  // table to be dropped.
  if (st = check_schema(*src); !st.ok()) return st;
  auto dst = rt::data::open_connection(to, st, true);
  if (!dst) return st;
  std::uint64_t copied = 0;
  // Drops, creation and rows share one transaction, so where the engine's DDL is transactional a
  // failure brings the old tables back.
  st = dst->exec("BEGIN");
  if (st.ok()) st = copy_tables(*src, *dst, copied);
  if (st.ok()) st = dst->exec("COMMIT");
  // The rollback's own status is dropped so that st still reports the first error.
  if (!st.ok()) dst->exec("ROLLBACK");
  if (rows) *rows = copied;
  return st;
}

}  // namespace vord55
