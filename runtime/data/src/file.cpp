/*
 * Moves rows between a record buffer and the database for one table definition. fetch reads a row
 * by key and add inserts one, while set, set_first and set_sql start a walk that next steps
 * through, filling the buffer. look_ahead reads rows past the current one and holds them for next;
 * set_sql_ahead starts statements early for set_sql to pick up. Outcomes go through remember,
 * which stores the status and passes it to notice_server_lost. Cached statements belong to one
 * connection and are dropped when the thread's connection changes.
 */
#include "rt/data/file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "held_rows.h"
#include "rt/data/connection.h"
#include "rt/data/sql_text.h"
#include "rt/number.h"
#include "values.h"

namespace rt::data {

// Columns are matched by position, not by name, and a negative count means no limit. With 5 result
// columns, first 2 and count -1, three are available, so a definition of four columns has its
// fourth cleared. Clearing missing and NULL columns keeps values of the previous row from staying
// in the buffer.
void fill_record(const TableDef& def, void* rec, Cursor& cur, int first, int count) {
  int available = cur.column_count() - first;
  if (count >= 0) available = std::min(available, count);
  const auto& cols = def.columns();
  for (std::size_t i = 0; i < cols.size(); ++i) {
    const ColumnDef& c = cols[i];
    int ci = first + static_cast<int>(i);
    if (static_cast<int>(i) >= available) {
      c.io.clear(rec);
      continue;
    }
    std::string_view text;
    const ValueType t = cur.column_value(ci, text);
    if (t == ValueType::Null) {
      c.io.clear(rec);
      continue;
    }
    switch (c.kind) {
      case ColumnKind::Text:
        if (t == ValueType::Text) {
          c.io.load_text(rec, text);
        } else if (t == ValueType::Integer) {
          // A 64-bit integer needs at most 20 characters with its sign, so 24 leaves room.
          char buf[24];
          auto r = std::to_chars(buf, buf + sizeof buf, cur.column_int(ci));
          c.io.load_text(rec, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
        } else {
          c.io.load_text(rec, plain_number(cur.column_real(ci)));
        }
        break;
      case ColumnKind::Real:
      case ColumnKind::Integer:
        if (t == ValueType::Integer && c.kind == ColumnKind::Integer) {
          c.io.load_int(rec, cur.column_int(ci));
        } else if (t == ValueType::Text) {
          // Text that does not parse as a number loads as 0 and raises no error.
          c.io.load_real(rec, parse_number(text).value_or(0.0));
        } else {
          c.io.load_real(rec, cur.column_real(ci));
        }
        break;
      case ColumnKind::Date:
        if (t == ValueType::Text)
          c.io.load_int(rec, date_from_text(text));
        else
          c.io.load_int(rec, cur.column_int(ci));
        break;
      case ColumnKind::Time:
        if (t == ValueType::Text)
          c.io.load_int(rec, time_from_text(text));
        else
          c.io.load_int(rec, cur.column_int(ci));
        break;
    }
  }
}

void bind_field(const TableDef& def, const void* rec, int col, Cursor& cur, int param) {
  const ColumnDef& c = def.column_at(static_cast<std::size_t>(col));
  switch (c.kind) {
    case ColumnKind::Text:
      cur.bind_text(param, clip_view(c.io.text(rec)));
      break;
    case ColumnKind::Real:
      cur.bind_real(param, c.io.real(rec));
      break;
    case ColumnKind::Integer:
      cur.bind_int(param, c.io.integer(rec));
      break;
    case ColumnKind::Date: {
      std::int64_t d = c.io.integer(rec);
      // Zero and negative dates are stored as NULL, the counterpart of fill_record clearing the
      // field when it reads NULL.
      if (d <= 0)
        cur.bind_null(param);
      else
        cur.bind_text(param, date_text(static_cast<LONG>(d)));
      break;
    }
    case ColumnKind::Time: {
      std::int64_t t = c.io.integer(rec);
      // A time of 0 also becomes NULL, so it can't be told apart from no time once stored.
      if (t <= 0)
        cur.bind_null(param);
      else
        cur.bind_text(param, time_text(static_cast<LONG>(t)));
      break;
    }
  }
}

File::File(const TableDef& def, void* buffer) : def_(&def), buffer_(buffer) {}

// The returned reference is to the stored status, which the next remembered outcome overwrites;
// copy it to keep it.
Status& File::remember(Status st) {
  status_ = std::move(st);
  notice_server_lost(status_);
  return status_;
}
File::~File() = default;

std::shared_ptr<Connection> File::connection(Status& st) {
  std::shared_ptr<Connection> c = thread_connection(st);
  // The cached cursors and the statements started ahead were made on the previous connection, so
  // they go before the new one is recorded. A walk in progress is left alone: walk_conn_ keeps its
  // connection alive.
  if (c && c != conn_) {
    fetch_cache_.clear();
    insert_cache_.reset();
    ahead_.clear();
    conn_ = c;
  }
  return c;
}

namespace {
// Keys are compared by address, so the caller must pass a KeyDef taken from this definition's own
// list; an equal copy is not found. The list's size stands for "not found".
std::size_t key_position(const TableDef& def, const KeyDef& key) {
  const auto& keys = def.keys();
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (&keys[i] == &key) return i;
  return keys.size();
}
Status not_this_table(const TableDef& def, const KeyDef& key) {
  return Status::error(kInvalidStructure, "La llave " + key.name + " no es del archivo " + def.label());
}
}  // namespace

Status File::fetch(const KeyDef& key) {
  std::size_t pos = key_position(*def_, key);
  if (pos == def_->keys().size()) return remember(not_this_table(*def_, key));
  Status st;
  auto conn = connection(st);
  if (!conn) return remember(st);
  // One slot per key, at the key's position; each statement is prepared on the key's first use.
  if (fetch_cache_.size() < def_->keys().size()) fetch_cache_.resize(def_->keys().size());
  auto& cur = fetch_cache_[pos];
  if (!cur) {
    std::string sql = "SELECT " + def_->select_list() + " FROM " + def_->label() + " WHERE ";
    for (std::size_t i = 0; i < key.columns.size(); ++i) {
      if (i) sql += " AND ";
      sql += def_->label() + "." + def_->column_at(static_cast<std::size_t>(key.columns[i])).name + " = ?";
    }
    sql += " LIMIT 1";
    cur = conn->prepare(sql, st);
    if (!cur) return remember(st);
  }
  cur->reset();
  // The key values come from the same buffer that a found row then overwrites. When no row
  // matches, the buffer stays as it was.
  for (std::size_t i = 0; i < key.columns.size(); ++i)
    bind_field(*def_, buffer_, key.columns[i], *cur, static_cast<int>(i));
  Step s = cur->step();
  if (s == Step::Row) fill_record(*def_, buffer_, *cur);
  // The status is taken before the reset below, which readies the cached statement for the next
  // fetch.
  Status out = s == Step::Row   ? Status::success()
               : s == Step::End ? Status::error(kRecordNotFound)
                                : cur->status();
  cur->reset();
  return remember(std::move(out));
}

Status File::start_walk(const KeyDef& key, bool from_buffer) {
  reset_walk();
  if (key_position(*def_, key) == def_->keys().size()) return remember(not_this_table(*def_, key));
  Status st;
  auto conn = connection(st);
  if (!conn) return remember(st);
  std::string cols, params;
  for (std::size_t i = 0; i < key.columns.size(); ++i) {
    if (i) cols += ", ", params += ", ";
    cols += def_->label() + "." + def_->column_at(static_cast<std::size_t>(key.columns[i])).name;
    params += "?";
  }
  std::string sql = "SELECT " + def_->select_list() + " FROM " + def_->label();
  // Row values compare column by column from the left. With a key of two columns and (2, 5) in the
  // buffer, the walk includes (2, 5), (2, 9) and (3, 1) but not (2, 4).
  if (from_buffer) sql += " WHERE (" + cols + ") >= (" + params + ")";
  sql += " ORDER BY " + cols;
  auto cur = conn->prepare(sql, st);
  if (!cur) return remember(st);
  if (from_buffer)
    for (std::size_t i = 0; i < key.columns.size(); ++i)
      bind_field(*def_, buffer_, key.columns[i], *cur, static_cast<int>(i));
  cursor_ = std::move(cur);
  walk_conn_ = conn;
  // Nothing has been stepped yet, so an error from running the statement shows at the first next,
  // unlike in set_sql.
  pending_ = false;
  ended_ = false;
  return remember(Status::success());
}

Status File::set(const KeyDef& key) {
  return start_walk(key, true);
}
Status File::set_first(const KeyDef& key) {
  return start_walk(key, false);
}

Status File::set_sql(std::string_view statement) {
  // Not reset_walk: that would also clear ahead_, which is searched below.
  end_walk();
  std::string sql;
  Status st = prepare_statement_text(statement, sql);
  if (st.ok()) notice_statement(sql);
  auto conn = st.ok() ? connection(st) : nullptr;
  // The statement started ahead, when it is one of those; the ones before it are given up, and
  // all of them when it is none.
  std::unique_ptr<Cursor> cur;
  Step s = Step::Row;
  auto match = std::find_if(ahead_.begin(), ahead_.end(), [&](const Ahead& a) { return a.sql == sql; });
  if (!conn || match == ahead_.end()) {
    ahead_.clear();
  } else {
    std::unique_ptr<Prefetch> started = std::move(match->started);
    // With A, B and C started and B asked for, A is given up, B is taken and C stays for a later
    // call. The pointer is moved out first because the erase destroys the matched entry.
    ahead_.erase(ahead_.begin(), match + 1);
    // When take yields no cursor, the statement is prepared below as if it had not been started.
    if (started) cur = started->take(sql, s);
  }
  if (!conn) return remember(st);
  if (!cur) {
    // Read ahead where the engine can; otherwise prepared as usual.
    cur = conn->prepare_read_ahead(sql, st);
    if (!cur) cur = conn->prepare(sql, st);
    if (!cur) return remember(st);
    // The first step runs the statement, so that a refusal shows now and not at the first row.
    s = cur->step();
    if (s == Step::Error) return remember(cur->status());
  }
  cursor_ = std::move(cur);
  walk_conn_ = conn;
  // The first step is already done, so next must use its result and not step again, or the first
  // row would be skipped. Together with ended_ it means that the result is empty.
  pending_ = true;
  ended_ = s == Step::End;
  return remember(Status::success());
}

Step File::next() {
  // After the last row the cursor is gone but ended_ stays set, so further calls keep returning
  // End. Without a walk, or after a failed one, the result is Error.
  if (!cursor_) {
    if (ended_) {
      remember(Status::error(kEndOfFile));
      return Step::End;
    }
    remember(Status::error(kFileNotOpen, "No hay recorrido ni sentencia en " + def_->label()));
    return Step::Error;
  }
  // Held rows were read before the cursor's present position, so they go out first, then a held
  // outcome, then the pending first row, and only then a new step. Another order would lose or
  // swap rows.
  if (!held_rows_.empty()) {
    held_rows_.front().put(*def_, buffer_);
    held_rows_.pop_front();
    remember(Status::success());
    return Step::Row;
  }
  Step s;
  if (held_end_) {
    s = *held_end_;
    // The held outcome is handed out once; meanwhile the cursor is not stepped past its end.
    held_end_.reset();
  } else if (pending_) {
    pending_ = false;
    s = ended_ ? Step::End : Step::Row;
  } else {
    s = cursor_->step();
  }
  if (s == Step::Row) {
    fill_record(*def_, buffer_, *cursor_);
    remember(Status::success());
    return s;
  }
  if (s == Step::End) {
    cursor_.reset();
    walk_conn_.reset();
    ended_ = true;
    remember(Status::error(kEndOfFile));
    return s;
  }
  // Copied before the cursor that owns it is destroyed.
  Status failed = cursor_->status();
  cursor_.reset();
  walk_conn_.reset();
  remember(std::move(failed));
  return s;
}

bool File::look_ahead(const std::function<void()>& use) {
  return look_ahead(1, use) == 1;
}

std::size_t File::look_ahead(std::size_t rows, const std::function<void()>& use) {
  if (!cursor_) return 0;
  // The buffer serves as work space for the rows read ahead, so the current row is saved here and
  // PutBack restores it on every way out, exceptions included.
  kept_row_.take(*def_, buffer_);
  struct PutBack {
    File& file;
    ~PutBack() { file.kept_row_.put(*file.def_, file.buffer_); }
  } put_back{*this};
  if (pending_) {  // the first row, still the cursor's own, is held like the ones after it
    pending_ = false;
    // An empty result moves from ended_ to held_end_, where next finds it and sets ended_ again as
    // it ends the walk.
    if (ended_) {
      held_end_ = Step::End;
      ended_ = false;
    } else {
      fill_record(*def_, buffer_, *cursor_);
      held_rows_.emplace_back().take(*def_, buffer_);
    }
  }
  // The first callable steps the cursor and copies a row into an image; the second puts an image
  // into the buffer. Only the first moves the cursor.
  return detail::look_over(
      held_rows_, held_end_, rows,
      [&](RecordImage& kept) {
        const Step s = cursor_->step();
        if (s == Step::Row) {
          fill_record(*def_, buffer_, *cursor_);
          kept.take(*def_, buffer_);
        }
        return s;
      },
      [&](const RecordImage& kept) { kept.put(*def_, buffer_); }, use);
}

void File::set_sql_ahead(std::string_view statement) {
  set_sql_ahead(std::vector<std::string>{std::string(statement)});
}

void File::set_sql_ahead(const std::vector<std::string>& statements) {
  Status st;
  auto conn = connection(st);
  std::vector<Ahead> next;
  for (const std::string& statement : statements) {
    std::string sql;
    // Stops at the first statement that can't be used and keeps those before it. Without a
    // connection the new list stays empty, which gives up everything started and means conn is not
    // used below.
    if (!conn || !prepare_statement_text(statement, sql).ok()) break;
    // One already started for this text goes on.
    auto same =
        std::find_if(ahead_.begin(), ahead_.end(), [&](const Ahead& a) { return a.started && a.sql == sql; });
    // Moving an entry out leaves its started pointer null, so a text listed twice takes over the
    // running one once and gets a new start for the second.
    next.push_back(same == ahead_.end() ? Ahead{std::move(sql), nullptr} : std::move(*same));
  }
  // The rest are given up first, so that their connections are free for the new ones.
  ahead_ = std::move(next);
  // prefetch may give null, as the default in Connection does. The entry stays, and set_sql then
  // prepares the statement in the usual way.
  for (Ahead& a : ahead_)
    if (!a.started) a.started = conn->prefetch(a.sql);
}

// Unlike end_walk, this also gives up the statements started ahead.
void File::reset_walk() {
  end_walk();
  ahead_.clear();
}

void File::end_walk() {
  cursor_.reset();
  held_rows_.clear();
  held_end_.reset();
  walk_conn_.reset();
  pending_ = false;
  ended_ = false;
}

// Returns -1 on failure, with the reason in the status; 0 means an empty table.
long File::records() {
  Status st;
  auto conn = connection(st);
  if (!conn) {
    remember(st);
    return -1;
  }
  auto cur = conn->prepare("SELECT COUNT(*) FROM " + def_->label(), st);
  if (!cur) {
    remember(st);
    return -1;
  }
  if (cur->step() != Step::Row) {
    remember(cur->status());
    return -1;
  }
  remember(Status::success());
  return static_cast<long>(cur->column_int(0));
}

Status File::add() {
  Status st;
  auto conn = connection(st);
  if (!conn) return remember(st);
  // Prepared once per connection. Parameter i is column i of the definition, the order the binding
  // loop below relies on.
  if (!insert_cache_) {
    std::string cols, params;
    for (std::size_t i = 0; i < def_->columns().size(); ++i) {
      if (i) cols += ", ", params += ", ";
      cols += def_->columns()[i].name;
      params += "?";
    }
    insert_cache_ =
        conn->prepare("INSERT INTO " + def_->label() + " (" + cols + ") VALUES (" + params + ")", st);
    if (!insert_cache_) return remember(st);
  }
  auto& cur = *insert_cache_;
  cur.reset();
  for (std::size_t i = 0; i < def_->columns().size(); ++i)
    bind_field(*def_, buffer_, static_cast<int>(i), cur, static_cast<int>(i));
  Step s = cur.step();
  // An insert gives no rows, so its normal outcome is End; anything but Error counts as success.
  Status out = s == Step::Error ? cur.status() : Status::success();
  cur.reset();
  return remember(std::move(out));
}

// The definition must match the table's first columns in order, ignoring case; extra columns at
// the end are accepted. A definition of A, B fits a table a, b, c but not b, a. Definitions that
// are not tables pass without a query.
Status File::check_table() {
  if (!def_->is_table()) return remember(Status::success());
  Status st;
  auto conn = connection(st);
  if (!conn) return remember(st);
  std::vector<std::string> found = conn->table_columns(def_->label(), st);
  if (!st.ok()) return remember(st);
  // An empty list with a good status is taken to mean that the table does not exist.
  if (found.empty()) return remember(Status::error(kFileNotFound, "no such table: " + def_->label()));
  const auto& cols = def_->columns();
  bool same = found.size() >= cols.size();
  // same starts false when the table has fewer columns, which keeps found[i] within range.
  for (std::size_t i = 0; same && i < cols.size(); ++i) same = equal_nocase(found[i], cols[i].name);
  if (!same) {
    std::string detail = def_->label() + ": se esperaban las columnas";
    for (auto& c : cols) detail += " " + c.name;
    detail += "; la tabla tiene";
    for (auto& f : found) detail += " " + f;
    return remember(Status::error(kInvalidStructure, detail));
  }
  return remember(Status::success());
}

}  // namespace rt::data
