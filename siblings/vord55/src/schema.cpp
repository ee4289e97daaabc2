#include "vord55/schema.h"

#include "vord55/files.h"

namespace vord55 {

using rt::data::Status;

std::string table_sql(const rt::data::TableDef& def, const rt::data::Connection& c) {
  std::string sql = "CREATE TABLE IF NOT EXISTS " + def.label() + " (";
  for (std::size_t i = 0; i < def.columns().size(); ++i) {
    const auto& col = def.columns()[i];
    if (i) sql += ", ";
    sql += col.name + " " + c.column_type_sql(col.kind, col.size);
    switch (col.kind) {
      case rt::data::ColumnKind::Text:
        sql += " NOT NULL DEFAULT ''";
        break;
      case rt::data::ColumnKind::Real:
      case rt::data::ColumnKind::Integer:
        sql += " NOT NULL DEFAULT 0";
        break;
      default:
        break;  // dates and times: NULL is no date
    }
  }
  return sql + ")";
}

namespace {

// Indexes for the predicates of the reports' statements: the period range is compared as the
// joined text of year, month and period, so the index holds that expression.
std::vector<std::pair<std::string, std::string>> predicate_indexes(const std::string& cat) {
  auto join = [&](std::initializer_list<const char*> cols) {
    std::string s = "(";
    bool first = true;
    for (const char* c : cols) {
      if (!first) s += " " + cat + " ";
      s += c;
      first = false;
    }
    return s + ")";
  };
  const std::string amp = join({"ANO", "MES", "PERIODO"});
  const std::string am = join({"ANO", "MES"});
  // ACU's are few on purpose: each costs seconds per million rows when a database is made.
  return {
      {"ACU", "CONCEPTO, " + amp},
      {"ACU", "EMPLEADO, " + amp},  // also the per-employee month and date ranges
      {"ACU", "TIPO_NOM, CLASE_NOM, " + amp},
      {"CPR", am},
      {"EMP", "TIPO_NOM, CLASE_NOM, EMPLEADO"},
      {"EMP", "CCOSTO, EMPLEADO"},
      {"HCC", amp},
      {"HCM", am},
      {"RDV", "TIPO_NOM, CLASE_NOM, " + amp},
      {"RDV", "CONCEPTO"},
      {"CCU", "CONCEPTO, TP_FTE, CUENTA"},
      {"CVR", "UPPER(CONCEPTO), UPPER(VARIABLE_)"},  // the concept variables, looked up in any case
      // Every ACU column the per-employee detail reads, in its order: the rows come from the index
      // alone, already sorted, without a visit to the table for each of them.
      {"ACU", "EMPLEADO, CONCEPTO, ANO, MES, PERIODO, TIPO_NOM, CLASE_NOM, HORAS, VALOR"},
  };
}

}  // namespace

Status create_tables(rt::data::Connection& c) {
  std::string sql = "CREATE TABLE IF NOT EXISTS ZELK_SCHEMA (VERSION INTEGER NOT NULL);";
  for (const FileEntry& f : files())
    if (f.def->is_table()) sql += table_sql(*f.def, c) + ";";
  sql += "DELETE FROM ZELK_SCHEMA; INSERT INTO ZELK_SCHEMA (VERSION) VALUES (" +
         std::to_string(kSchemaVersion) + ");";
  return c.exec(sql);
}

Status create_indexes(rt::data::Connection& c) {
  std::string sql;
  for (const FileEntry& f : files()) {
    if (!f.def->is_table()) continue;
    for (const auto& k : f.def->keys()) {
      std::string cols;
      for (int i : k.columns)
        cols += (cols.empty() ? "" : ", ") + f.def->column_at(static_cast<std::size_t>(i)).name;
      std::string name = k.name;
      name[name.find(':')] = '_';
      sql += std::string("CREATE ") + (k.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " + name + " ON " +
             f.def->label() + " (" + cols + ");";
    }
  }
  int n = 0;
  for (auto& [table, cols] : predicate_indexes(c.concat_operator()))
    sql += "CREATE INDEX IF NOT EXISTS " + table + "_X" + std::to_string(++n) + " ON " + table + " (" + cols +
           ");";
  // Statistics let the planner pick these indexes and the join order. They are read whole: a
  // sample of each index (analysis_limit) counts a thousand rows for every payroll type, so the
  // calendar looked like the smaller side of its join with ACU and each period re-read ACU. On a
  // server only the schema's own tables (a bare ANALYZE would visit every table of the database).
  if (c.kind() == rt::data::Kind::SQLite) return c.exec(sql + "ANALYZE;");
  std::string tables;
  for (const FileEntry& f : files())
    if (f.def->is_table()) tables += (tables.empty() ? "" : ", ") + f.def->label();
  return c.exec(sql + "ANALYZE " + tables + ";");
}

int schema_version(rt::data::Connection& c, Status& st) {
  auto cur = c.prepare("SELECT MAX(VERSION) FROM ZELK_SCHEMA", st);
  if (!cur) return 0;
  if (cur->step() != rt::data::Step::Row) {
    st = cur->status();
    return 0;
  }
  st = Status::success();
  return static_cast<int>(cur->column_int(0));
}

Status check_schema(rt::data::Connection& c) {
  Status st;
  int v = schema_version(c, st);
  if (!st.ok()) return st;
  if (v != kSchemaVersion)
    return Status::error(rt::data::kInvalidStructure, "versión del esquema " + std::to_string(v) +
                                                          ", se espera " + std::to_string(kSchemaVersion));
  return Status::success();
}

}  // namespace vord55
