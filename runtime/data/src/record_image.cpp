/*
 * Copies a record's fields into one value per column and writes them back through the same FieldIO
 * accessors, matched by position alone, so both calls need a definition with the same column order
 * and kinds.
 */
#include "rt/data/record_image.h"

namespace rt::data {

void RecordImage::take(const TableDef& def, const void* rec) {
  const auto& cols = def.columns();
  values_.resize(cols.size());
  for (std::size_t i = 0; i < cols.size(); ++i) {
    const FieldIO& io = cols[i].io;
    Value& v = values_[i];
    switch (cols[i].kind) {
      case ColumnKind::Text:
        v.text.assign(io.text(rec));
        break;
      case ColumnKind::Real:
        v.real = io.real(rec);
        break;
      case ColumnKind::Integer:
      case ColumnKind::Date:
      case ColumnKind::Time:
        v.integer = io.integer(rec);
        break;
    }
  }
}

void RecordImage::put(const TableDef& def, void* rec) const {
  const auto& cols = def.columns();
  // Stops at the shorter of the two lists: an image without values writes nothing, and columns
  // beyond its last value keep what rec already holds.
  for (std::size_t i = 0; i < cols.size() && i < values_.size(); ++i) {
    const FieldIO& io = cols[i].io;
    const Value& v = values_[i];
    switch (cols[i].kind) {
      case ColumnKind::Text:
        io.load_text(rec, v.text);
        break;
      case ColumnKind::Real:
        io.load_real(rec, v.real);
        break;
      case ColumnKind::Integer:
      case ColumnKind::Date:
      case ColumnKind::Time:
        io.load_int(rec, v.integer);
        break;
    }
  }
}

}  // namespace rt::data
