// A selection list of a sibling library: a window over the rows of one table in key order, with a
// locator, "Seleccionar" and "Cancelar". A list is its layout and one call:
//
//   void NOM_SLCNOM() {
//     lists::run_table_list("NOM:SLCNOM", "SLCNOM", vord55::NOM, vord55::NOM_NOMLLAVE);
//   }
//
// The protocol: the caller puts the starting key into the table's record buffer, sets
// GLOBALREQUEST to 4 and calls the list. The list opens at the buffer's record when it exists,
// else at the first row from the buffer's first key field on. "Seleccionar" (or taking a row in
// the list) puts the whole chosen row into the buffer and leaves GLOBALRESPONSE 1; "Cancelar" or
// closing leaves the buffer as it was and GLOBALRESPONSE 2. Under any other request (6: view
// only) nothing can be chosen and the response is 2. GLOBALREQUEST is 0 afterwards.
//
// The layout (module `layout`, structure WINDOW) has a list "?List" whose columns name their
// fields, an entry "?Locator" (optional), and the buttons "?Select" and "?Cancel".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/data/table.h"

namespace lists {

struct ListSpec {
  std::string_view name;    // the procedure, "NOM:SLCNOM"
  std::string_view layout;  // its layout module, "SLCNOM"
  const rt::data::TableDef* table = nullptr;
  const rt::data::KeyDef* key = nullptr;
  // Values of the key's leading fields that every row shown has (the periods of one payroll).
  std::vector<std::string> fixed;
  bool fixed_any_case = false;  // the fixed values match rows that hold them in any case
  void* buffer = nullptr;   // the caller's record buffer: start key in, chosen row out
  void* scratch = nullptr;  // a record buffer of the same table that only the list uses
  void (*copy)(void* to, const void* from) = nullptr;  // one whole record
};

// Runs the list on the calling thread. When the table cannot be read or the layout is unusable
// the user is told why and the list ends cancelled.
void run_list(const ListSpec& desc);

template <class R>
void run_table_list(std::string_view name, std::string_view layout, R& buffer, const rt::data::KeyDef& key,
                    std::vector<std::string> fixed = {}, bool fixed_any_case = false) {
  R scratch{};
  ListSpec desc;
  desc.name = name;
  desc.layout = layout;
  desc.table = &R::table();
  desc.key = &key;
  desc.fixed = std::move(fixed);
  desc.fixed_any_case = fixed_any_case;
  desc.buffer = &buffer;
  desc.scratch = &scratch;
  desc.copy = [](void* to, const void* from) { *static_cast<R*>(to) = *static_cast<const R*>(from); };
  run_list(desc);
}

// The starting key a list takes from a record buffer: the key's fields after the `fixed` first
// ones, without the blank fields at the end.
std::vector<std::string> start_key(const rt::data::TableDef& def, const rt::data::KeyDef& key,
                                   std::size_t fixed, const void* buffer);

}  // namespace lists
