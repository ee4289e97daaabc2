/*
 * Builds one SELECT over a primary file and its joined files and brings each row into those files'
 * record buffers. Joins and ranges are set up first, open() turns them into SQL text and
 * parameters, and next() moves row by row. Looking ahead keeps the rows it reads as record images,
 * which next() hands out before it asks the cursor for more. The primary comes first and the joins
 * follow in order, in the select list, the buffers and the images alike.
 */
#include "rt/data/view.h"

#include "held_rows.h"
#include "rt/data/connection.h"
#include "rt/number.h"
#include "rt/text.h"

namespace rt::data {

View::View(File& primary) : primary_(&primary) {}
View::~View() = default;

Status View::join(File& file, const KeyDef& key, std::vector<std::string> primary_columns,
                  Unmatched unmatched) {
  // Compares addresses, so the key must come from this very table definition, not from an equal
  // one.
  if (key.table != &file.def())
    return Status::error(kInvalidStructure, key.name + " no es del archivo " + file.label());
  Join j{&file, &key, {}, unmatched};
  for (std::size_t i = 0; i < key.columns.size(); ++i) {
    // A key column without a given name is looked up in the primary under its own name.
    const bool named = i < primary_columns.size();
    std::string name =
        named ? primary_columns[i] : file.def().column_at(static_cast<std::size_t>(key.columns[i])).name;
    int c = primary_->def().column_index(name);
    // The join may be on the key's leading fields only (the cities of a department).
    if (c < 0 && !named && i > 0) break;
    // Reached with a bad column only if the caller named it or it is the key's first; a join needs
    // at least one column to match on.
    if (c < 0) return Status::error(kInvalidStructure, primary_->label() + " no tiene el campo " + name);
    j.primary_columns.push_back(c);
  }
  joins_.push_back(std::move(j));
  return Status::success();
}

// The primary is searched first and then the joins in order, so an unlabelled name goes to the
// first table that has it. `table` is 0 for the primary and i + 1 for joins_[i].
Status View::resolve_field(std::string_view name, int& table, int& column) const {
  column = primary_->def().column_index(name);
  table = 0;
  for (std::size_t i = 0; column < 0 && i < joins_.size(); ++i) {
    column = joins_[i].file->def().column_index(name);
    table = static_cast<int>(i) + 1;
  }
  if (column < 0)
    return Status::error(kInvalidFilter, "campo desconocido '" + std::string(name) + "' en el rango");
  return Status::success();
}

// Just the pointers are kept: the variables must live as long as the view is opened with them, and
// their values are read at each open().
Status View::add_range(std::string_view field, Variable* low, Variable* high) {
  Range r{0, 0, low, high, {}, {}};
  if (Status st = resolve_field(field, r.table, r.column); !st.ok()) return st;
  ranges_.push_back(std::move(r));
  return Status::success();
}

Status View::add_range(std::string_view field, std::string low, std::string high) {
  Range r{0, 0, nullptr, nullptr, std::move(low), std::move(high)};
  if (Status st = resolve_field(field, r.table, r.column); !st.ok()) return st;
  ranges_.push_back(std::move(r));
  return Status::success();
}

Status View::open() {
  close();
  Status st;
  conn_ = thread_connection(st);
  if (!conn_) return status_ = st;

  auto file_at = [&](int t) -> File& {
    return t == 0 ? *primary_ : *joins_[static_cast<std::size_t>(t) - 1].file;
  };
  FilterScope scope;
  scope.add_table(primary_->def());
  for (auto& j : joins_) scope.add_table(j.file->def());
  scope.set_bindings(bindings_);

  std::string sql = "SELECT " + primary_->def().select_list();
  for (auto& j : joins_) sql += ", " + j.file->def().select_list();
  sql += " FROM " + primary_->label();
  for (auto& j : joins_) {
    const TableDef& d = j.file->def();
    sql += (j.unmatched == Unmatched::Kept ? " LEFT JOIN " : " JOIN ") + d.label() + " ON ";
    for (std::size_t i = 0; i < j.primary_columns.size(); ++i) {
      if (i) sql += " AND ";
      sql += d.label() + "." + d.column_at(static_cast<std::size_t>(j.key->columns[i])).name + " = " +
             primary_->label() + "." +
             primary_->def().column_at(static_cast<std::size_t>(j.primary_columns[i])).name;
    }
  }

  // The placeholders are positional, so `params` must grow in the same order as `where`: the two
  // bounds of each range, then the filter's values.
  std::vector<std::string> where;
  std::vector<SqlParam> params;
  for (auto& r : ranges_) {
    const TableDef& d = file_at(r.table).def();
    const ColumnDef& c = d.column_at(static_cast<std::size_t>(r.column));
    std::string col = d.label() + "." + c.name;
    where.push_back("(" + col + " >= ? AND " + col + " <= ?)");
    for (int end = 0; end < 2; ++end) {
      Variable* v = end == 0 ? r.low_var : r.high_var;
      std::string text = v ? v->text() : (end == 0 ? r.low : r.high);
      // Numeric columns get a number, so that 9 sorts below 10; a bound text that does not parse
      // counts as 0.
      if (c.kind == ColumnKind::Real || c.kind == ColumnKind::Integer)
        params.push_back(SqlParam::of_real(v ? v->real() : parse_number(text).value_or(0.0)));
      else
        params.push_back(SqlParam::of_text(clip(text)));
    }
  }
  SqlCondition cond;
  st = translate_filter(filter_, scope, *conn_, cond);
  if (!st.ok()) return status_ = st;
  if (!cond.sql.empty()) {
    where.push_back(cond.sql);
    params.insert(params.end(), cond.params.begin(), cond.params.end());
  }
  for (std::size_t i = 0; i < where.size(); ++i) sql += (i ? " AND " : " WHERE ") + where[i];

  std::string order;
  st = translate_order(order_, scope, order);
  if (!st.ok()) return status_ = st;
  if (key_) {
    if (key_->table != &primary_->def())
      return status_ =
                 Status::error(kInvalidStructure, key_->name + " no es del archivo " + primary_->label());
    // The key's columns follow the requested order, so they settle ties between rows that are
    // equal in it.
    for (int c : key_->columns) {
      std::string col = primary_->label() + "." + primary_->def().column_at(static_cast<std::size_t>(c)).name;
      // A column the order text already names keeps its place there.
      bool named = false;
      std::size_t at = 0;
      // Looks for the whole name, not a part: "CLI.NOM" found in "CLI.NOMBRE" is followed by 'B'
      // and does not count, so the search goes on from there.
      while (!named && (at = order.find(col, at)) != std::string::npos) {
        std::size_t end = at + col.size();
        named = end == order.size() || order[end] == ',' || order[end] == ' ';
        at = end;
      }
      if (!named) order += (order.empty() ? "" : ", ") + col;
    }
  }
  if (!order.empty()) sql += " ORDER BY " + order;

  // Kept before preparing, so the text is also there when the statement is refused.
  sql_ = sql;
  ended_ = false;
  held_rows_.clear();
  held_end_.reset();
  cursor_ = conn_->prepare(sql, st);
  if (!cursor_) {
    notice_server_lost(st);
    return status_ = st;
  }
  bind_params(*cursor_, params);
  return status_ = Status::success();
}

Step View::next() {
  // The cursor is released at the end of the rows; ended_ then tells a finished view, which keeps
  // answering End, from one that was not opened.
  if (!cursor_ && ended_) {
    status_ = Status::error(kEndOfFile);
    return Step::End;
  }
  if (!cursor_) {
    status_ = Status::error(kFileNotOpen, "La vista no está abierta");
    return Step::Error;
  }
  // Rows read by a look ahead come before those still in the cursor, or the order would break.
  if (!held_rows_.empty()) {
    put_images(held_rows_.front());
    held_rows_.pop_front();
    status_ = Status::success();
    return Step::Row;
  }
  // An outcome stored by a look ahead is used once in place of a new step, so the cursor is not
  // stepped again for it.
  const Step s = held_end_ ? *held_end_ : cursor_->step();
  held_end_.reset();
  if (s == Step::Row) {
    fill_row();
    status_ = Status::success();
  } else if (s == Step::End) {
    status_ = Status::error(kEndOfFile);
    cursor_.reset();
    ended_ = true;
  } else {
    status_ = cursor_->status();
    // An error that leaves the server reachable keeps the cursor; a lost server makes it useless,
    // so it is released and the loss passed on.
    if (status_.server_lost) {
      cursor_.reset();
      notice_server_lost(status_);
    }
  }
  return s;
}

bool View::look_ahead(const std::function<void()>& use) {
  return look_ahead(1, use) == 1;
}

std::size_t View::look_ahead(std::size_t rows, const std::function<void()>& use) {
  if (!cursor_) return 0;
  // Stepping the cursor overwrites the file buffers, so the current row is saved first.
  take_images(current_);
  // Restoring in a destructor covers each way out, an exception thrown by `use` included.
  struct PutBack {
    const View& view;
    ~PutBack() { view.put_images(view.current_); }
  } put_back{*this};
  return detail::look_over(
      held_rows_, held_end_, rows,
      [&](std::vector<RecordImage>& kept) {
        const Step s = cursor_->step();
        if (s == Step::Row) {
          fill_row();
          take_images(kept);
        }
        return s;
      },
      [&](const std::vector<RecordImage>& kept) { put_images(kept); }, use);
}

// `at` is the first column of the next table in the row: if the primary has 5 columns, the first
// join starts at 5. The widths must match the select lists of open().
void View::fill_row() {
  int at = 0;
  const TableDef& p = primary_->def();
  fill_record(p, primary_->buffer(), *cursor_, at, static_cast<int>(p.columns().size()));
  at += static_cast<int>(p.columns().size());
  for (auto& j : joins_) {
    const TableDef& d = j.file->def();
    fill_record(d, j.file->buffer(), *cursor_, at, static_cast<int>(d.columns().size()));
    at += static_cast<int>(d.columns().size());
  }
}

// Slot 0 is the primary and slot i + 1 is joins_[i]; put_images reads them back by the same
// numbering.
void View::take_images(std::vector<RecordImage>& images) const {
  images.resize(joins_.size() + 1);
  images[0].take(primary_->def(), primary_->buffer());
  for (std::size_t i = 0; i < joins_.size(); ++i) images[i + 1].take(joins_[i].file->def(), joins_[i].file->buffer());
}

void View::put_images(const std::vector<RecordImage>& images) const {
  images[0].put(primary_->def(), primary_->buffer());
  for (std::size_t i = 0; i < joins_.size(); ++i) images[i + 1].put(joins_[i].file->def(), joins_[i].file->buffer());
}

// Joins, ranges, filter and order stay, so the view can be opened again. With ended_ cleared,
// next() reports a view that is not open rather than the end.
void View::close() {
  cursor_.reset();
  held_rows_.clear();
  held_end_.reset();
  ended_ = false;
}

}  // namespace rt::data
