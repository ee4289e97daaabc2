// The definitions behind VORD55_DECLARE_TABLE: the per-thread buffer and managers, the keys and
// the registration of the file.
#pragma once

#include "vord55/files.h"

// A function and not a reference, because Access_L is thread_local: each call gives the manager of
// the thread that makes it.
#define VORD55_REL(L) []() -> ::rt::data::FileManager& { return Access_##L; }

// The buffer comes first because Access_L is built on its address. The extra arguments are the
// relations of Relate_L. Initialising the bool registers the file before use, through functions
// that find the calling thread's objects.
#define VORD55_DEFINE_FILE(L, ...)                                                                        \
  thread_local L##_Record L;                                                                              \
  thread_local ::rt::data::FileManager Access_##L{L##_Record::table(), &L};                               \
  thread_local ::rt::data::RelationManager Relate_##L{VORD55_REL(L), {__VA_ARGS__}};                      \
  [[maybe_unused]] static const bool L##_registered =                                                     \
      ::vord55::detail::register_file({&L##_Record::table(), []() -> void* { return &L; }, VORD55_REL(L), \
                                       []() -> ::rt::data::RelationManager& { return Relate_##L; }});

// Going through table() builds the definition on demand, so the order in which source files are
// initialised does not matter.
#define VORD55_DEFINE_KEY(L, K) const ::rt::data::KeyDef& L##_##K = L##_Record::table().key_ref(#K);

// One definition shared by all threads and built on the first call. The extra arguments follow the
// columns; the comma each VORD55_COLUMN leaves is allowed at the end of a braced list.
#define VORD55_TABLE_DEF(L, ...)                                                              \
  const ::rt::data::TableDef& L##_Record::table() {                                           \
    static const ::rt::data::TableDef t{#L, {VORD55_FIELDS_##L(VORD55_COLUMN)}, __VA_ARGS__}; \
    return t;                                                                                 \
  }
