// A file: one table seen through a record buffer of the calling thread. Keyed access (fetch,
// set + next in key order), and SQL statements whose rows fill the buffer by column position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/data/backend.h"
#include "rt/data/record_image.h"
#include "rt/data/status.h"
#include "rt/data/table.h"

namespace rt::data {

// Fills a record buffer from the current row of a cursor by position: column i goes to field i,
// extra columns are ignored, fields without a column are cleared, NULL clears a field.
void fill_record(const TableDef& def, void* rec, Cursor& cur, int first_column = 0, int count = -1);
// Binds field `col` of `rec` as parameter `param` in the stored form (dates as ISO text).
void bind_field(const TableDef& def, const void* rec, int col, Cursor& cur, int param);

class File {
 public:
  File(const TableDef& def, void* buffer);
  virtual ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  const TableDef& def() const { return *def_; }
  const std::string& label() const { return def_->label(); }
  void* buffer() const { return buffer_; }

  // Texts blank, numbers 0.
  void clear() { def_->clear(buffer_); }
  // Before a key walk: every field at its lowest (cleared) or highest value.
  void clear_low() { def_->clear(buffer_); }
  void clear_high() { def_->clear_high(buffer_); }

  // Fetch the row whose key fields equal the buffer's (all of them: a partial key uses what the
  // other fields hold). Found: the buffer holds the row. Not found: kRecordNotFound and the
  // buffer is left as it was.
  Status fetch(const KeyDef& key);
  // Position before the first row whose key is at or after the buffer's key values; next()
  // then reads in key order.
  Status set(const KeyDef& key);
  // Position before the first row in key order.
  Status set_first(const KeyDef& key);
  // Set an SQL statement (at most 10039 characters); next() then reads its rows.
  Status set_sql(std::string_view statement);
  // The statement most likely set next on this file, started ahead where the database can, so that
  // set_sql of that very text finds its first step taken: the same rows and errors as without.
  // Anything else set next, a walk's reset or the file's end gives it up.
  void set_sql_ahead(std::string_view statement);
  // The statements most likely set next, in their order, as many started ahead as the database
  // has room for (one already started for the same text goes on). set_sql of one of them gives up
  // those before it and keeps those after; any other statement gives up all of them, as do a
  // walk's reset and the file's end.
  void set_sql_ahead(const std::vector<std::string>& statements);
  // The next row of the walk or statement into the buffer. End: nothing changed.
  Step next();
  // The walk's or statement's row after the current one, read ahead: `use` is called with it in
  // the buffer, which holds the current row again afterwards. False, without a call, when no row
  // follows (or it cannot be read). next() then gives that row, or what ended the walk.
  bool look_ahead(const std::function<void()>& use);
  // The same for up to `rows` rows after the current one, `use` called with each in turn; the
  // number of them that followed.
  std::size_t look_ahead(std::size_t rows, const std::function<void()>& use);
  // Ends the walk or statement (and gives up a statement started ahead).
  void reset_walk();
  bool walking() const { return cursor_ != nullptr; }

  // Number of rows of the table (-1 on error).
  long records();
  // Appends the buffer as a new row.
  Status add();
  // The table exists with the columns of the definition, in their order.
  Status check_table();

  // The outcome of the last operation.
  const Status& status() const { return status_; }
  int error_code() const { return status_.code; }
  const std::string& error_text() const { return status_.text; }
  const std::string& driver_error_text() const { return status_.driver_text; }

 protected:
  // Keeps the outcome; a lost server is told to the handler of connection.h first.
  Status& remember(Status st);

 private:
  std::shared_ptr<Connection> connection(Status& st);
  Status start_walk(const KeyDef& key, bool from_buffer);
  void end_walk();

  const TableDef* def_;
  void* buffer_;
  std::shared_ptr<Connection> conn_;       // the connection the caches belong to
  std::shared_ptr<Connection> walk_conn_;  // the walk's own, kept as long as the walk is
  std::unique_ptr<Cursor> cursor_;         // the walk or statement in progress (ends first)
  bool pending_ = false;                   // the statement's first step is done, its row not yet read
  bool ended_ = false;
  std::deque<RecordImage> held_rows_;                 // rows look_ahead read, not yet given by next()
  std::optional<Step> held_end_;                      // and the step after them that gave no row
  RecordImage kept_row_;                              // the current row while look_ahead shows others
  std::vector<std::unique_ptr<Cursor>> fetch_cache_;  // per key, by key position
  std::unique_ptr<Cursor> insert_cache_;
  struct Ahead {
    std::string sql;
    std::unique_ptr<Prefetch> started;
  };
  std::vector<Ahead> ahead_;  // set_sql_ahead's statements, in their order, on conn_
  Status status_;
};

}  // namespace rt::data
