// How a table of VORD55 is declared: one field list per table (type, column, stored as), from which
// the record type, its column definitions and its record layout are all made, so the column order
// exists once.
#pragma once

#include "rt/data/manager.h"
#include "rt/data/table.h"
#include "rt/text.h"

#define VORD55_MEMBER(T, N, AS) T N{};
#define VORD55_COLUMN(T, N, AS) ::rt::data::column<&Self::N>(#N, ::rt::data::As::AS),

// For label L, with VORD55_FIELDS_L(X) its field list: the record type L_Record, the calling
// thread's record buffer L, its file manager Access_L and relation manager Relate_L.
#define VORD55_DECLARE_TABLE(L)                                                  \
  struct L##_Record {                                                            \
    using Self = L##_Record;                                                     \
    VORD55_FIELDS_##L(VORD55_MEMBER) static const ::rt::data::TableDef& table(); \
    static const ::rt::RecordLayout& layout() { return table().layout(); }       \
  };                                                                             \
  extern thread_local L##_Record L;                                              \
  extern thread_local ::rt::data::FileManager Access_##L;                        \
  extern thread_local ::rt::data::RelationManager Relate_##L;

// A key of label L by its name: `ACU:ACULLAVE2` is vord55::ACU_ACULLAVE2.
#define VORD55_DECLARE_KEY(L, K) extern const ::rt::data::KeyDef& L##_##K;
