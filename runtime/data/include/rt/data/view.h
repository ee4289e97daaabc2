// A process view: a primary file, optionally joined with further files, in the order of a key or
// an order text, limited by ranges and a filter text. The whole selection is one statement.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rt/data/file.h"
#include "rt/data/filter.h"
#include "rt/data/record_image.h"
#include "rt/registry.h"

namespace rt::data {

class View {
 public:
  explicit View(File& primary);
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  File& primary() const { return *primary_; }

  // Joins `file` on its key: each key field equals the primary's field of the same column name,
  // or the named primary columns in key order; from the first later key field the primary lacks
  // on, the join is on the leading fields alone. A primary row without a match is kept and the
  // joined buffer is cleared, unless only matched rows are asked for.
  enum class Unmatched { Kept, Dropped };
  Status join(File& file, const KeyDef& key, std::vector<std::string> primary_columns = {},
              Unmatched unmatched = Unmatched::Kept);
  // Walk in the key's order (the order text, when given, comes first).
  void set_sort_key(const KeyDef* key) { key_ = key; }
  void set_filter(std::string text) { filter_ = std::move(text); }
  void set_order(std::string text) { order_ = std::move(text); }
  const std::string& filter() const { return filter_; }
  const std::string& order() const { return order_; }
  // The field (of the primary or a joined file) from `low` to `high`, both included. Variables are
  // read when the view opens.
  Status add_range(std::string_view field, Variable* low, Variable* high);
  Status add_range(std::string_view field, std::string low, std::string high);
  void clear_ranges() { ranges_.clear(); }
  // Bound names for the filter; without them the process registry is used.
  void set_bindings(const Bindings* b) { bindings_ = b; }

  // Builds and runs the selection. A refused filter names its text in the message.
  Status open();
  Step next();
  // The row after the current one, read ahead: `use` is called with it in the files' buffers, which
  // hold the current row again afterwards. False, without a call, when no row follows (or it
  // cannot be read). next() then gives that row, or what ended the walk, as it would have.
  bool look_ahead(const std::function<void()>& use);
  // The same for up to `rows` rows after the current one, `use` called with each in turn; the
  // number of them that followed.
  std::size_t look_ahead(std::size_t rows, const std::function<void()>& use);
  void close();
  bool is_open() const { return cursor_ != nullptr || ended_; }
  // The statement of the last open (for messages and tests).
  const std::string& statement() const { return sql_; }
  const Status& status() const { return status_; }

 private:
  struct Join {
    File* file;
    const KeyDef* key;
    std::vector<int> primary_columns;
    Unmatched unmatched;
  };
  struct Range {
    int table;  // 0 primary, 1.. joins
    int column;
    Variable* low_var;
    Variable* high_var;
    std::string low, high;
  };
  Status resolve_field(std::string_view name, int& table, int& column) const;
  void fill_row();
  // The buffers of the primary and the joined files, kept into or put back from `images`.
  void take_images(std::vector<RecordImage>& images) const;
  void put_images(const std::vector<RecordImage>& images) const;

  File* primary_;
  std::vector<Join> joins_;
  const KeyDef* key_ = nullptr;
  std::string filter_;
  std::string order_;
  std::vector<Range> ranges_;
  const Bindings* bindings_ = nullptr;
  std::shared_ptr<Connection> conn_;
  std::unique_ptr<Cursor> cursor_;
  bool ended_ = false;
  std::deque<std::vector<RecordImage>> held_rows_;  // rows look_ahead read, not yet given by next()
  std::optional<Step> held_end_;                    // and the step after them that gave no row
  std::vector<RecordImage> current_;
  std::string sql_;
  Status status_;
};

}  // namespace rt::data
