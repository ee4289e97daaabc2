// A run's memory of the rows it fetched by one key. Asked for a key again, the memo puts the row
// it read the first time into the file's buffer without a trip to the database: for a report that
// fetches the same few hundred employees, concepts or periods for each of a million rows. A memo
// lives as long as its run, like the run's view of the payroll; a key that was not found is
// remembered too (the buffer is left as it was, as Fetch leaves it), a failure is not.
#pragma once

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>

#include "rt/data/manager.h"
#include "rt/data/table.h"
#include "rt/text.h"

namespace rt::data {

// Whether a fetch's answer holds for the rest of the run: found, or not there (a failure may not).
inline bool settled(const Status& st) {
  return st.ok() || st.code == kRecordNotFound;
}

template <class R>
class FetchMemo {
 public:
  Status Fetch(FileManager& file, const KeyDef& key) {
    R& buffer = *static_cast<R*>(file.buffer());
    key_text(file.def(), key, buffer);
    if (auto it = rows_.find(text_); it != rows_.end()) {
      if (!it->second) return Status::error(kRecordNotFound);
      buffer = *it->second;
      return Status::success();
    }
    Status st = file.Fetch(key);
    if (st.ok())
      rows_.emplace(text_, buffer);
    else if (st.code == kRecordNotFound)
      rows_.emplace(text_, std::nullopt);
    return st;
  }
  // The record of a walk's row whose key is `row`, fetched only when `row` differs from the one
  // read for the row before (rows come in key order). set_key puts the key into the cleared buffer;
  // a row not found leaves the buffer cleared. Gives whether the record is there.
  template <class SetKey>
  bool FetchForRow(FileManager& file, const KeyDef& key, std::string_view row, SetKey&& set_key) {
    if (last_row_ && *last_row_ == row) return last_found_;
    file.clear();
    set_key();
    const Status st = Fetch(file, key);
    last_found_ = st.ok();
    if (!last_found_) file.clear();
    if (settled(st))
      last_row_.emplace(row);
    else
      last_row_.reset();
    return last_found_;
  }
  // A new walk: its first row is fetched whatever the last one was.
  void ForgetRow() { last_row_.reset(); }
  void clear() {
    rows_.clear();
    last_row_.reset();
  }

 private:
  // The key's values as the statement binds them: texts without their trailing blanks.
  void key_text(const TableDef& def, const KeyDef& key, const R& rec) {
    text_.clear();
    for (int c : key.columns) {
      const ColumnDef& col = def.column_at(static_cast<std::size_t>(c));
      if (col.kind == ColumnKind::Text) {
        std::string_view t = col.io.text(&rec);
        while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
        text_.append(t);
      } else if (col.kind == ColumnKind::Real) {
        char b[32];
        std::snprintf(b, sizeof b, "%.17g", col.io.real(&rec));
        text_ += b;
      } else {
        char b[24];
        text_.append(b, static_cast<std::size_t>(std::to_chars(b, b + sizeof b, col.io.integer(&rec)).ptr - b));
      }
      text_ += '\x1f';
    }
  }

  std::unordered_map<std::string, std::optional<R>> rows_;
  std::string text_;
  std::optional<std::string> last_row_;
  bool last_found_ = false;
};

}  // namespace rt::data
