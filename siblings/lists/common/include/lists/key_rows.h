// Rows of a table in the order of one of its keys, read from the database a page at a time: a
// selection list never holds more rows than it shows, however large the table.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rt/browse.h"
#include "rt/data/backend.h"
#include "rt/data/table.h"
#include "rt/ui/layout.h"

namespace lists {

// One column of the list: a field of the table shown through a picture.
struct Cell {
  int column = 0;
  std::string picture;
};

// The list control's columns as fields of `def`: each column names its field ("NOM:DESCRIPCION"
// or "DESCRIPCION"). A column without a field, or with one the table does not have, is an
// error naming it; nothing is guessed.
bool resolve_cells(const rt::data::TableDef& def, const rt::ui::ControlDef& list, std::vector<Cell>& cells,
                   std::string& error);

class KeyRowSource : public rt::RowSource {
 public:
  // `fixed`: the values of the key's leading fields that every row shown has (a period list keeps
  // to one payroll); a row's browse key is the rest of the key. `scratch` is a record buffer of
  // the table used by this source alone, so that paging never touches the caller's buffer.
  KeyRowSource(const rt::data::TableDef& def, const rt::data::KeyDef& key, std::vector<std::string> fixed,
               std::vector<Cell> cells, void* scratch);
  ~KeyRowSource() override;

  std::vector<rt::BrowseRow> read_from(const std::vector<std::string>& from, std::size_t count) override;
  std::vector<rt::BrowseRow> read_after(const std::vector<std::string>& after, std::size_t count) override;
  std::vector<rt::BrowseRow> read_before(const std::vector<std::string>& before, std::size_t count) override;

  // Reads the row with exactly this browse key into the scratch buffer; false when there is none.
  bool load(const std::vector<std::string>& key);

  const rt::data::TableDef& table() const { return *def_; }
  const std::vector<int>& free_columns() const { return free_; }  // the browse key's columns
  const std::vector<std::string>& fixed() const { return fixed_; }
  // The fixed values match rows that hold them in any case (before the first read).
  void set_fixed_any_case(bool on) { fixed_any_case_ = on; }
  // The outcome of the last read; a failure is also handed to the error handler.
  const rt::data::Status& status() const { return status_; }
  void set_error_handler(std::function<void(const rt::data::Status&)> handler) {
    on_error_ = std::move(handler);
  }

 private:
  enum class Op { From, After, Before };
  std::vector<rt::BrowseRow> read(Op op, const std::vector<std::string>& key, std::size_t count);
  rt::data::Cursor* cursor(Op op, std::size_t fields, rt::data::Status& st);
  void bind_value(rt::data::Cursor& cur, int param, int column, const std::string& value);
  rt::BrowseRow row() const;
  void fail(rt::data::Status st);

  const rt::data::TableDef* def_;
  std::vector<int> fixed_columns_, free_;
  std::vector<std::string> fixed_;
  bool fixed_any_case_ = false;
  std::vector<Cell> cells_;
  void* scratch_;
  std::shared_ptr<rt::data::Connection> conn_;  // the connection the cursors belong to
  std::map<std::pair<int, std::size_t>, std::unique_ptr<rt::data::Cursor>> cursors_;
  rt::data::Status status_;
  std::function<void(const rt::data::Status&)> on_error_;
};

}  // namespace lists
