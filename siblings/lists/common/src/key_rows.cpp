/*
 * Pages through the rows of one table in the order of one key, for a browse list. Leading key
 * fields can be pinned to fixed values; the remaining free fields form the key that each row
 * carries and from which further reads start. Every read goes through one routine that picks a
 * cached statement, binds the values and unpacks each result into the caller's scratch record
 * before making display text of it. Because all reads share that record, the statement cache and
 * the last status, a source handles one read at a time.
 */
#include "lists/key_rows.h"

#include <algorithm>

#include "rt/data/connection.h"
#include "rt/data/file.h"
#include "rt/picture.h"
#include "rt/text.h"

namespace lists {

using rt::data::Status;

// Stops at the first column without a known field. On false, cells still holds the columns
// resolved before it, so it is usable only on true.
bool resolve_cells(const rt::data::TableDef& def, const rt::ui::ControlDef& list, std::vector<Cell>& cells,
                   std::string& error) {
  cells.clear();
  for (std::size_t i = 0; i < list.columns.size(); ++i) {
    const rt::ui::ListColumn& c = list.columns[i];
    int at = c.field.empty() ? -1 : def.column_index(c.field);
    if (at < 0) {
      error = "La columna " + std::to_string(i + 1) + " (\"" + c.heading + "\") de " + list.name +
              (c.field.empty() ? " no indica su campo"
                               : " muestra el campo " + c.field + ", que " + def.label() + " no tiene");
      return false;
    }
    cells.push_back({at, c.picture});
  }
  return true;
}

KeyRowSource::KeyRowSource(const rt::data::TableDef& def, const rt::data::KeyDef& key,
                           std::vector<std::string> fixed, std::vector<Cell> cells, void* scratch)
    : def_(&def), fixed_(std::move(fixed)), cells_(std::move(cells)), scratch_(scratch) {
  // Surplus fixed values are dropped so that both splits stay within the key. A key of three
  // columns with two fixed values gives two fixed columns and one free.
  fixed_.resize(std::min(fixed_.size(), key.columns.size()));
  fixed_columns_.assign(key.columns.begin(),
                        key.columns.begin() + static_cast<std::ptrdiff_t>(fixed_.size()));
  free_.assign(key.columns.begin() + static_cast<std::ptrdiff_t>(fixed_.size()), key.columns.end());
}

KeyRowSource::~KeyRowSource() = default;

std::vector<rt::BrowseRow> KeyRowSource::read_from(const std::vector<std::string>& from, std::size_t count) {
  return read(Op::From, from, count);
}

std::vector<rt::BrowseRow> KeyRowSource::read_after(const std::vector<std::string>& after,
                                                    std::size_t count) {
  return read(Op::After, after, count);
}

std::vector<rt::BrowseRow> KeyRowSource::read_before(const std::vector<std::string>& before,
                                                     std::size_t count) {
  // The descending order makes LIMIT keep the rows nearest to the key, not the first ones of the
  // table.
  std::vector<rt::BrowseRow> rows = read(Op::Before, before, count);
  std::reverse(rows.begin(), rows.end());  // read backwards from the key, handed on in key order
  return rows;
}

// A hit leaves the whole record in scratch, from where run_list copies it. The row found at or
// after the key counts only if its key compares equal; false can also mean a failed read, which
// status() tells apart.
bool KeyRowSource::load(const std::vector<std::string>& key) {
  std::vector<rt::BrowseRow> rows = read(Op::From, key, 1);
  return !rows.empty() && rt::compare_key(rows.front().key, key) == 0;
}

// One statement per operation and number of key fields compared, prepared once per connection:
//   SELECT ... WHERE <fixed fields> = ? (or UPPER(field) = UPPER(?)) AND (<first n free fields>) >= (?, ...) ORDER BY ... LIMIT ?
rt::data::Cursor* KeyRowSource::cursor(Op op, std::size_t fields, Status& st) {
  std::shared_ptr<rt::data::Connection> c = rt::data::thread_connection(st);
  if (!c) return nullptr;
  if (c != conn_) {
    // The cached cursors were prepared on the previous connection, so they are dropped before
    // conn_ lets go of it.
    cursors_.clear();
    conn_ = c;
  }
  // The cache keeps ownership of the cursor returned. A failed prepare leaves the slot null, so
  // the next call tries again.
  auto& slot = cursors_[{static_cast<int>(op), fields}];
  if (slot) return slot.get();
  const std::string& label = def_->label();
  auto name = [&](int col) { return label + "." + def_->column_at(static_cast<std::size_t>(col)).name; };
  std::vector<std::string> where;
  for (int col : fixed_columns_)
    where.push_back(fixed_any_case_ ? "UPPER(" + name(col) + ") = UPPER(?)" : name(col) + " = ?");
  if (fields > 0) {
    std::string cols, params;
    for (std::size_t i = 0; i < fields; ++i) {
      cols += (i ? ", " : "") + name(free_[i]);
      params += i ? ", ?" : "?";
    }
    // Row values compare from the left, in step with ORDER BY: (2024, 3) comes after (2023, 12).
    const char* cmp = op == Op::From ? " >= " : op == Op::After ? " > " : " < ";
    where.push_back("(" + cols + ")" + cmp + "(" + params + ")");
  }
  std::string sql = "SELECT " + def_->select_list() + " FROM " + label;
  for (std::size_t i = 0; i < where.size(); ++i) sql += (i ? " AND " : " WHERE ") + where[i];
  sql += " ORDER BY ";
  for (std::size_t i = 0; i < free_.size(); ++i)
    sql += (i ? ", " : "") + name(free_[i]) + (op == Op::Before ? " DESC" : "");
  sql += " LIMIT ?";
  slot = c->prepare(sql, st);
  return slot.get();
}

// Texts are bound as they are (clipped), not through the buffer, so that a locator text longer
// than the field still compares whole.
void KeyRowSource::bind_value(rt::data::Cursor& cur, int param, int column, const std::string& value) {
  const rt::data::ColumnDef& c = def_->column_at(static_cast<std::size_t>(column));
  if (c.kind == rt::data::ColumnKind::Text) {
    cur.bind_text(param, rt::clip(value));
    return;
  }
  // Other kinds are converted from text by the field's own layout, which overwrites that field in
  // scratch.
  def_->layout().at(static_cast<std::size_t>(column)).set_text(scratch_, value);
  rt::data::bind_field(*def_, scratch_, column, cur, param);
}

std::vector<rt::BrowseRow> KeyRowSource::read(Op op, const std::vector<std::string>& key, std::size_t count) {
  std::vector<rt::BrowseRow> rows;
  if (count == 0) return rows;
  // Without key fields there is no comparison: From begins at the first row and Before,
  // descending, at the last.
  const std::size_t fields = std::min(key.size(), free_.size());
  // Every row's key starts with an empty key: nothing comes after it.
  if (fields == 0 && op == Op::After) return rows;
  Status st;
  rt::data::Cursor* cur = cursor(op, fields, st);
  if (!cur) {
    fail(std::move(st));
    return rows;
  }
  cur->reset();
  int param = 0;
  for (std::size_t i = 0; i < fixed_.size(); ++i) bind_value(*cur, param++, fixed_columns_[i], fixed_[i]);
  for (std::size_t i = 0; i < fields; ++i) bind_value(*cur, param++, free_[i], key[i]);
  // Parameters count from 0, so param now stands at the LIMIT placeholder: one fixed value and two
  // key fields take 0 to 2, and LIMIT is 3. The limit is capped at 1048576.
  cur->bind_int(param, static_cast<std::int64_t>(std::min<std::size_t>(count, 1u << 20)));
  for (;;) {
    rt::data::Step s = cur->step();
    if (s == rt::data::Step::End) break;
    if (s == rt::data::Step::Error) {
      Status failed = cur->status();
      cur->reset();
      fail(std::move(failed));
      return rows;
    }
    rt::data::fill_record(*def_, scratch_, *cur);
    rows.push_back(row());
    if (rows.size() >= count) break;
  }
  cur->reset();  // no statement stays open between pages
  status_ = Status::success();
  return rows;
}

rt::BrowseRow KeyRowSource::row() const {
  const rt::RecordLayout& layout = def_->layout();
  rt::BrowseRow r;
  r.key.reserve(free_.size());
  for (int col : free_) r.key.push_back(layout.at(static_cast<std::size_t>(col)).get_text(scratch_));
  r.cells.reserve(cells_.size());
  for (const Cell& c : cells_) {
    std::string v = layout.at(static_cast<std::size_t>(c.column)).get_text(scratch_);
    r.cells.push_back(c.picture.empty() ? v : rt::format_picture(c.picture, v));
  }
  return r;
}

void KeyRowSource::fail(Status st) {
  // Stored before the handler runs, so that status() already gives this failure there.
  status_ = std::move(st);
  if (on_error_) on_error_(status_);
}

}  // namespace lists
