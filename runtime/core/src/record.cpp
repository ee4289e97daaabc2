/*
 * Names the fields of a record layout, finds them and clears them in a caller's record. The
 * constructor derives each name as prefix:column, or the bare column without a prefix.
 */
#include "rt/record.h"

#include "rt/text.h"

namespace rt {

RecordLayout::RecordLayout(std::string prefix, std::vector<FieldDesc> fields)
    : prefix_(std::move(prefix)), fields_(std::move(fields)) {
  for (auto& f : fields_) f.name = prefix_.empty() ? f.column : prefix_ + ":" + f.column;
}

int RecordLayout::index_of(std::string_view name) const {
  std::string key = upper(clip(trim_left(name)));
  // Either form matches whatever its case, and the first field in order wins when two match.
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (upper(fields_[i].name) == key || upper(fields_[i].column) == key) return static_cast<int>(i);
  return -1;
}

void RecordLayout::clear(void* rec) const {
  for (auto& f : fields_) f.clear(rec);
}

}  // namespace rt
