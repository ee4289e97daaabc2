// The rights store's tables, registered with the payroll files so that the schema, the demo and
// the test fixtures make them with every other table.
#include "kep55/rights.h"
#include "vord55/files.h"
#include "vord55/schema.h"

namespace kep55 {

namespace {
using K = rt::data::KeySpec;
}

// Defines the table() of one record type. The definition is a function-local static, built on the
// first call and kept to the end of the program, so addresses taken from it stay valid. The
// columns come from the record's own field list; the remaining arguments are its keys.
#define KEP55_TABLE_DEF(L, ...)                                                               \
  const ::rt::data::TableDef& L##_Record::table() {                                           \
    static const ::rt::data::TableDef t{#L, {VORD55_FIELDS_##L(VORD55_COLUMN)}, __VA_ARGS__}; \
    return t;                                                                                 \
  }

// The record and its two managers are thread_local, one set per thread. The registration runs once
// per process and therefore passes functions instead of addresses: each lambda finds the calling
// thread's own object when it is called.
#define KEP55_DEFINE_FILE(L)                                                                    \
  thread_local L##_Record L;                                                                    \
  thread_local ::rt::data::FileManager Access_##L{L##_Record::table(), &L};                     \
  thread_local ::rt::data::RelationManager Relate_##L{                                          \
      []() -> ::rt::data::FileManager& { return Access_##L; }, {}};                             \
  [[maybe_unused]] static const bool L##_registered =                                           \
      ::vord55::detail::register_file({&L##_Record::table(), []() -> void* { return &L; },      \
                                       []() -> ::rt::data::FileManager& { return Access_##L; }, \
                                       []() -> ::rt::data::RelationManager& { return Relate_##L; }});

KEP55_TABLE_DEF(KUS, {K{"KUSLLAVE", {"USUARIO"}, true}})
KEP55_TABLE_DEF(KGR, {K{"KGRLLAVE", {"GRUPO"}, true}})
KEP55_TABLE_DEF(KDE, {K{"KDELLAVE", {"USUARIO", "APLICACION", "PROCEDIMIENTO"}, true}})
KEP55_TABLE_DEF(KSC, {K{"KSCLLAVE", {"APLICACION", "PROCEDIMIENTO", "CONTROL", "GRUPO"}, true}})
KEP55_TABLE_DEF(KVS, {K{"KVSLLAVE", {"USUARIO", "CASILLA", "DESDE"}, true}})

KEP55_DEFINE_FILE(KUS)
KEP55_DEFINE_FILE(KGR)
KEP55_DEFINE_FILE(KDE)
KEP55_DEFINE_FILE(KSC)
KEP55_DEFINE_FILE(KVS)

rt::data::Status create_tables(rt::data::Connection& c) {
  // A table defined above but left out of this array is registered but not created here.
  const rt::data::TableDef* defs[] = {&KUS_Record::table(), &KGR_Record::table(), &KDE_Record::table(),
                                      &KSC_Record::table(), &KVS_Record::table()};
  std::string sql;
  for (const auto* d : defs) {
    sql += vord55::table_sql(*d, c) + ";";
    for (const auto& k : d->keys()) {
      std::string cols;
      // A key holds column numbers, so the names are looked up here. Their order must be kept,
      // since an index serves lookups by its leading columns.
      for (int i : k.columns)
        cols += (cols.empty() ? "" : ", ") + d->column_at(static_cast<std::size_t>(i)).name;
      std::string name = k.name;
      // The first colon gives way to an underscore, as a bare SQL name cannot hold one: "A:B"
      // becomes "A_B". The position is used unchecked, so a key name must contain a colon.
      name[name.find(':')] = '_';
      sql += std::string("CREATE ") + (k.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " + name + " ON " +
             d->label() + " (" + cols + ");";
    }
  }
  return c.exec(sql);
}

}  // namespace kep55
