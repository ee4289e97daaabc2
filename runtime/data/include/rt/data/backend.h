// The one seam between the data layer and a database engine. Everything above it (files, views,
// statements, schema) speaks only these interfaces; each engine has one implementation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/data/status.h"
#include "rt/data/table.h"

namespace rt::data {

enum class Kind : std::uint8_t { SQLite, PostgreSQL };

// A further database that statements may name as `name..TABLE`.
struct AttachedDatabase {
  std::string name;  // a plain identifier
  std::string path;  // SQLite: a file; PostgreSQL: a schema
};

struct Settings {
  Kind kind = Kind::SQLite;
  std::string target;  // SQLite: the database file; PostgreSQL: the connection string
  std::vector<AttachedDatabase> attached;
};

enum class ValueType : std::uint8_t { Null, Integer, Real, Text };

// A prepared statement. Parameters and columns count from 0. Texts returned by column_text stay
// valid until the next step, reset or destruction.
class Cursor {
 public:
  virtual ~Cursor() = default;
  virtual void bind_null(int i) = 0;
  virtual void bind_text(int i, std::string_view v) = 0;
  virtual void bind_real(int i, double v) = 0;
  virtual void bind_int(int i, std::int64_t v) = 0;
  virtual int parameter_count() const = 0;
  virtual Step step() = 0;   // Error: see status()
  virtual void reset() = 0;  // back to before the first row; bindings kept
  virtual int column_count() const = 0;
  virtual ValueType column_type(int i) = 0;
  virtual std::string_view column_text(int i) = 0;
  virtual double column_real(int i) = 0;
  virtual std::int64_t column_int(int i) = 0;
  // Column i's type and, for a text, the text as column_text gives it, in one look at the value
  // where the engine allows it.
  virtual ValueType column_value(int i, std::string_view& text) {
    const ValueType t = column_type(i);
    if (t == ValueType::Text) text = column_text(i);
    return t;
  }
  virtual const Status& status() const = 0;
};

// A statement started ahead on a worker thread and a connection of its own, for the caller to take
// when it sets that very text next (Connection::prefetch). Not taken, it is given up when it goes.
class Prefetch {
 public:
  virtual ~Prefetch() = default;
  // The statement with its first step taken (`first`: Row or End), when `sql` is its text and it
  // still sees what its connection would; nullptr otherwise, and it is given up: the caller then
  // prepares and steps the statement as usual (which also gives any error it has).
  virtual std::unique_ptr<Cursor> take(std::string_view sql, Step& first) = 0;
};

// One row of a bulk insert: the values of the columns in the stored form (texts, numbers as
// their text, ISO dates); nullopt is NULL. Returns false when there is no further row.
using RowSource = std::function<bool(std::vector<std::optional<std::string>>& values)>;

class Connection {
 public:
  virtual ~Connection() = default;
  virtual Kind kind() const = 0;
  // One statement; anything after it but blanks and a final ";" is refused.
  virtual std::unique_ptr<Cursor> prepare(std::string_view sql, Status& st) = 0;
  // A statement whose rows are read ahead on a worker thread while the caller uses them; nullptr
  // when this engine or this statement cannot (the caller then prepares it as usual).
  virtual std::unique_ptr<Cursor> prepare_read_ahead(std::string_view sql, Status& st);
  // Starts a read-only statement and its first step on a worker thread, on another connection
  // that sees what this one sees, where this engine can; nullptr where it cannot, or when every
  // connection it may use is taken. Several may run at once; any write or transaction on this
  // connection gives them all up first.
  virtual std::unique_ptr<Prefetch> prefetch(std::string_view sql);
  // Whether prefetch can start statements on this connection at all.
  virtual bool prefetches() const { return false; }
  // Statements without rows (schema, transactions); several separated by ";" are allowed.
  virtual Status exec(std::string_view sql) = 0;
  // Appends every row `next_row` gives to `table` (the demo and copy writers). The default is one
  // prepared INSERT per row; an engine may load faster. Stops at the first error.
  virtual Status bulk_insert(std::string_view table, const std::vector<std::string>& columns,
                             const RowSource& next_row);
  // Column names of a table in their order; empty when the table does not exist.
  virtual std::vector<std::string> table_columns(std::string_view table, Status& st) = 0;
  // Names of the databases that `name..TABLE` may use on this connection.
  virtual bool has_database(std::string_view name) const = 0;

  // Dialect.
  virtual std::string concat_operator() const = 0;
  virtual std::string column_type_sql(ColumnKind kind, std::size_t size) const = 0;
  // SQL for a number zero-filled to `width` digits, the text of `expr`.
  virtual std::string zero_fill_sql(const std::string& expr, int width) const = 0;
  virtual std::string driver_name() const = 0;

  // Asks a statement running on this connection, on another thread, to give up (its step
  // fails); nothing when none runs. The only call another thread may make on a connection.
  virtual void interrupt() {}
};

// Opens a connection of the given settings. `create`: make the database when it does not exist
// (SQLite; the demo and fixture writers); otherwise a missing database is an error.
std::unique_ptr<Connection> open_connection(const Settings& s, Status& st, bool create = false);

// The SQLite implementation (the only code that calls the SQLite library).
std::unique_ptr<Connection> open_sqlite(const Settings& s, Status& st, bool create);

}  // namespace rt::data
