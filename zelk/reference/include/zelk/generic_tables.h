// The generic-table listing's own rules: which defined columns a policy lists, how a row fills the
// six print slots, and how a value is formatted by its column's type.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "rt/text.h"

namespace zelk {

// A column definition of PLX, in sequence order.
struct GenericDefinition {
  int llave = 0;  // 1 key column, 0 data column, anything else not listed
  std::string t_dato, pic_screen, prompt_col;
};

// A listed column (an entry of QLLA or QCAM), its texts cut to the queue's fields.
struct GenericColumn {
  int cns = 0;            // its number within its queue, from 1
  std::string picture;    // up to 6 characters
  std::string prompt;     // up to 40
  std::string data_type;  // up to 8
};

struct GenericColumns {
  std::vector<GenericColumn> keys;  // QLLA: every key column
  std::vector<GenericColumn> data;  // QCAM: the data columns among the first six definitions
};
GenericColumns list_generic_columns(const std::vector<GenericDefinition>& definitions);

// One print slot: the title in the group header, the value in the detail (20 characters each).
struct GenericSlot {
  std::string title, value;
};
constexpr std::size_t kGenericSlots = 6;
// The slots of one WAD row: the key columns first, then the data columns; at most six slots are
// filled and a listed column past the sixth is left out. A key column past the third has no
// value in WAD and shows blank.
std::array<GenericSlot, kGenericSlots> generic_slots(const GenericColumns& columns,
                                                     const std::array<std::string, 3>& keys,
                                                     const std::array<std::string, 6>& data);

// FormatGenericValue: "String" and "Memo" as they stand; "Long" and "Real" through the picture,
// right-aligned in 20; "Fecha" a day number as dd.mm.yyyy, right-aligned in 20; any other type
// (case counts) as it stands. A picture only formats (an unknown one shows the plain value); a
// "Fecha" that is not a day number, or a number whose picture needs more than 20 characters,
// shows the value as it stands, so that no wrong date and no cut number is printed.
std::string FormatGenericValue(std::string_view type, std::string_view picture, std::string_view value);

}  // namespace zelk
