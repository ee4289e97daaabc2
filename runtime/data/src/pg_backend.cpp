// The PostgreSQL engine behind the data layer's seam. With pg_session.cpp the only code that calls
// libpq.
#include "pg_backend.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "pg_session.h"
#include "pg_sql.h"
#include "rt/data/connection.h"
#include "rt/settings.h"
#include "rt/text.h"

namespace rt::data {

namespace {

// Rows per FETCH: the first batch is small (most statements inside a walk read one row), later
// ones large enough that the round trips do not count.
constexpr int kFirstBatch = 64;
constexpr int kBatch = 4000;

// YEAR/MONTH/DAY on dates and on ISO texts, and UPPER/LOWER that know the Spanish letters (the C
// collation cases only ASCII). They live in the database's `public` schema, which the connection
// searches before the built-in functions.
const char* const kFunctions = R"SQL(
CREATE OR REPLACE FUNCTION public.year(date) RETURNS integer LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$SELECT CAST(EXTRACT(YEAR FROM $1) AS integer)$$;
CREATE OR REPLACE FUNCTION public.month(date) RETURNS integer LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$SELECT CAST(EXTRACT(MONTH FROM $1) AS integer)$$;
CREATE OR REPLACE FUNCTION public.day(date) RETURNS integer LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$SELECT CAST(EXTRACT(DAY FROM $1) AS integer)$$;
CREATE OR REPLACE FUNCTION public.year(text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$SELECT CASE WHEN $1 ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}' THEN CAST(substr($1, 1, 4) AS integer) END$$;
CREATE OR REPLACE FUNCTION public.month(text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$SELECT CASE WHEN $1 ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}' THEN CAST(substr($1, 6, 2) AS integer) END$$;
CREATE OR REPLACE FUNCTION public.day(text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$SELECT CASE WHEN $1 ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}' THEN CAST(substr($1, 9, 2) AS integer) END$$;
CREATE OR REPLACE FUNCTION public.upper(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$SELECT translate(pg_catalog.upper($1), 'áéíóúüñàèìòùç', 'ÁÉÍÓÚÜÑÀÈÌÒÙÇ')$$;
CREATE OR REPLACE FUNCTION public.lower(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$SELECT translate(pg_catalog.lower($1), 'ÁÉÍÓÚÜÑÀÈÌÒÙÇ', 'áéíóúüñàèìòùç')$$;
CREATE OR REPLACE FUNCTION public.zelk_zero_fill(text, integer) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$SELECT (CASE WHEN v < 0 THEN '-' ELSE '' END) || lpad(CAST(abs(v) AS TEXT),
       greatest($2 - (CASE WHEN v < 0 THEN 1 ELSE 0 END), length(CAST(abs(v) AS TEXT))), '0')
     FROM (SELECT coalesce(CAST(substring($1 from '^[[:space:]]*([+-]?[0-9]{1,18})') AS BIGINT), 0) AS v) z$$;
)SQL";
constexpr int kFunctionCount = 9;

// Sessions a thread may open besides its first, each streaming one statement; statements beyond
// them are read through held cursors on the first session.
constexpr std::size_t kMaxLanes = 8;

using pg::command_ok;
using pg::Result;
using pg::result_error;
using pg::server_name;

std::string number_text(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

// A further session of the thread's connection that streams one statement at a time.
struct Lane {
  PGconn* conn = nullptr;
  bool busy = false;
};

// What a cursor needs of its connection.
class Sessions {
 public:
  virtual ~Sessions() = default;
  virtual PGconn* primary() = 0;
  // A free lane, or null when the statement must use the primary session (inside a transaction,
  // or every lane in use); `st` tells when the server could not be reached.
  virtual Lane* take_lane(Status& st) = 0;
  // A session found lost before its statement gave a row is opened again once (a server that
  // was restarted); false when it cannot be.
  virtual bool revive(PGconn* c) = 0;
  // Changes whenever the primary session is opened again (its prepared statements are gone).
  virtual std::uint64_t epoch() const = 0;
};

ValueType type_of(Oid oid) {
  switch (oid) {
    case 20:  // int8
    case 21:  // int2
    case 23:  // int4
    case 26:  // oid
      return ValueType::Integer;
    case 700:   // float4
    case 701:   // float8
    case 1700:  // numeric
      return ValueType::Real;
    default:
      return ValueType::Text;
  }
}

// Three ways to read a statement:
//  - Whole: statements without rows and those of a few rows (a fetch by key), in one round trip;
//  - Stream: a query on a lane of its own in single-row mode, so rows arrive while the caller
//    works and nothing is materialised on either side; other statements go on meanwhile;
//  - Held: a held server-side cursor on the primary session read in FETCH batches (inside a
//    transaction, whose rows it must see, or when every lane is in use).
class PgCursor final : public Cursor {
 public:
  enum class Mode { Whole, Stream, Held };

  PgCursor(Sessions& owner, std::string sql, int params, bool query, std::uint64_t id)
      : owner_(owner), sql_(std::move(sql)), query_(query), params_(static_cast<std::size_t>(params)) {
    name_ = "zelk_c" + std::to_string(id);
  }
  ~PgCursor() override {
    close();
    PGconn* primary = owner_.primary();
    if (prepared_ == owner_.epoch() && PQstatus(primary) == CONNECTION_OK &&
        PQtransactionStatus(primary) == PQTRANS_IDLE) {
      Result r(PQexec(primary, ("DEALLOCATE " + name_).c_str()));
    }
  }

  void bind_null(int i) override { set(i, std::nullopt); }
  void bind_text(int i, std::string_view v) override { set(i, std::string(v)); }
  void bind_real(int i, double v) override { set(i, number_text(v)); }
  void bind_int(int i, std::int64_t v) override { set(i, std::to_string(v)); }
  int parameter_count() const override { return static_cast<int>(params_.size()); }

  Step step() override {
    if (failed_) return Step::Error;
    if (!started_) {
      started_ = true;
      if (!start()) return Step::Error;
      if (mode_ == Mode::Stream) return next_streamed();
    } else if (mode_ == Mode::Stream) {
      return next_streamed();
    } else {
      ++row_;
    }
    while (row_ >= rows_) {
      if (!open_ || exhausted_) return Step::End;
      if (!fetch(kBatch)) return Step::Error;
    }
    return Step::Row;
  }

  void reset() override {
    close();
    batch_.reset();
    started_ = failed_ = exhausted_ = delivered_ = retried_ = false;
    row_ = rows_ = 0;
    status_ = Status::success();
  }

  int column_count() const override { return batch_ ? fields_ : 0; }
  ValueType column_type(int i) override {
    if (!valid(i)) return ValueType::Null;
    // Only an empty value can be NULL: most columns need one call.
    if (PQgetlength(batch_.get(), row_, i) == 0 && PQgetisnull(batch_.get(), row_, i)) return ValueType::Null;
    return types_[static_cast<std::size_t>(i)];
  }
  std::string_view column_text(int i) override {
    if (!valid(i)) return {};
    return {PQgetvalue(batch_.get(), row_, i), static_cast<std::size_t>(PQgetlength(batch_.get(), row_, i))};
  }
  double column_real(int i) override {
    std::string_view s = column_text(i);
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
  }
  std::int64_t column_int(int i) override {
    std::string_view s = column_text(i);
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) v = static_cast<std::int64_t>(column_real(i));
    return v;
  }
  const Status& status() const override { return status_; }

 private:
  void set(int i, std::optional<std::string> v) {
    if (i >= 0 && static_cast<std::size_t>(i) < params_.size())
      params_[static_cast<std::size_t>(i)] = std::move(v);
  }
  bool valid(int i) const { return batch_ && i >= 0 && i < fields_ && row_ < rows_; }
  bool fail(PGconn* c, const PGresult* r) {
    status_ = result_error(c, r);
    failed_ = true;
    batch_.reset();
    rows_ = 0;
    return false;
  }
  // A new result: its shape, and the column types once per statement.
  void take(PGresult* r) {
    batch_.reset(r);
    row_ = 0;
    rows_ = PQntuples(r);
    fields_ = PQnfields(r);
    if (types_.size() != static_cast<std::size_t>(fields_)) {
      types_.resize(static_cast<std::size_t>(fields_));
      for (int i = 0; i < fields_; ++i) types_[static_cast<std::size_t>(i)] = type_of(PQftype(r, i));
    }
  }

  bool start() {
    std::vector<const char*> values;
    for (auto& p : params_) values.push_back(p ? p->c_str() : nullptr);
    const int n = static_cast<int>(values.size());
    PGconn* primary = owner_.primary();
    if (!query_) {
      mode_ = Mode::Whole;
      const bool idle = PQtransactionStatus(primary) == PQTRANS_IDLE;
      pg::StatementSavepoint guard(primary);
      Result r(run_whole(primary, values, idle));
      // Only a reading statement is sent again: a change may have been made before the loss.
      if (!command_ok(r.get()) && idle && pg::is_query(sql_) && PQstatus(primary) == CONNECTION_BAD &&
          owner_.revive(primary))
        r.reset(run_whole(primary, values, idle));
      if (!command_ok(r.get())) {
        guard.failed();
        return fail(primary, r.get());
      }
      take(r.release());
      exhausted_ = true;
      open_ = true;
      return true;
    }
    Status st;
    lane_ = owner_.take_lane(st);
    if (!st.ok()) {
      status_ = st;
      failed_ = true;
      return false;
    }
    if (lane_) {
      mode_ = Mode::Stream;
      lane_->busy = true;
      open_ = true;
      return send();
    }
    // A held cursor outlives the transaction it was made in, so a walk survives the commits that
    // happen inside it; the rows come in batches, never the whole result at once.
    mode_ = Mode::Held;
    std::string declare = "DECLARE " + name_ + " NO SCROLL CURSOR WITH HOLD FOR " + sql_;
    {
      pg::StatementSavepoint guard(primary);
      Result r(PQexecParams(primary, declare.c_str(), n, nullptr, values.data(), nullptr, nullptr, 0));
      if (!command_ok(r.get())) {
        guard.failed();
        return fail(primary, r.get());
      }
    }
    open_ = true;
    return fetch(kFirstBatch);
  }

  // A statement run again and again (a fetch by key, an insert) is prepared on its second run, so
  // the server parses and plans it once.
  PGresult* run_whole(PGconn* primary, const std::vector<const char*>& values, bool idle) {
    const int n = static_cast<int>(values.size());
    if (prepared_ == owner_.epoch())
      return PQexecPrepared(primary, name_.c_str(), n, values.data(), nullptr, nullptr, 0);
    if (++runs_ >= 2 && idle && preparable_) {
      Result p(PQprepare(primary, name_.c_str(), sql_.c_str(), n, nullptr));
      if (PQresultStatus(p.get()) == PGRES_COMMAND_OK) {
        prepared_ = owner_.epoch();
        return PQexecPrepared(primary, name_.c_str(), n, values.data(), nullptr, nullptr, 0);
      }
      preparable_ = false;
    }
    return PQexecParams(primary, sql_.c_str(), n, nullptr, values.data(), nullptr, nullptr, 0);
  }

  // The statement on the lane, in single-row mode.
  bool send() {
    std::vector<const char*> values;
    for (auto& p : params_) values.push_back(p ? p->c_str() : nullptr);
    if (!PQsendQueryParams(lane_->conn, sql_.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                           nullptr, nullptr, 0) ||
        !PQsetSingleRowMode(lane_->conn)) {
      fail(lane_->conn, nullptr);
      end_stream(false);
      return false;
    }
    return true;
  }

  Step next_streamed() {
    if (!lane_) return exhausted_ ? Step::End : Step::Error;
    Result r(PQgetResult(lane_->conn));
    ExecStatusType s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (s == PGRES_SINGLE_TUPLE) {
      delivered_ = true;
      take(r.release());
      return Step::Row;
    }
    if (s != PGRES_TUPLES_OK && !delivered_ && !retried_ && PQstatus(lane_->conn) == CONNECTION_BAD) {
      // Lost before its first row: once more on the same lane opened again.
      retried_ = true;
      r.reset();
      while (PGresult* rest = PQgetResult(lane_->conn)) PQclear(rest);
      if (owner_.revive(lane_->conn)) return send() ? next_streamed() : Step::Error;
    }
    if (s == PGRES_TUPLES_OK) {
      take(r.release());
      exhausted_ = true;
      end_stream(true);
      return Step::End;
    }
    fail(lane_->conn, r.get());
    end_stream(false);
    return Step::Error;
  }

  // The lane is free again once every result of its statement is read.
  void end_stream(bool finished) {
    if (!lane_) return;
    if (finished)
      while (PGresult* r = PQgetResult(lane_->conn)) PQclear(r);
    else
      pg::cancel_and_drain(lane_->conn);
    lane_->busy = false;
    lane_ = nullptr;
    open_ = false;
  }

  bool fetch(int rows) {
    PGconn* primary = owner_.primary();
    std::string sql = "FETCH FORWARD " + std::to_string(rows) + " FROM " + name_;
    pg::StatementSavepoint guard(primary);
    Result r(PQexec(primary, sql.c_str()));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
      guard.failed();
      return fail(primary, r.get());
    }
    take(r.release());
    if (rows_ < rows) exhausted_ = true;
    return true;
  }

  void close() {
    if (mode_ == Mode::Stream && lane_) {
      batch_.reset();
      end_stream(false);  // rows not read yet: the statement is stopped, the lane given back
    }
    PGconn* primary = owner_.primary();
    if (open_ && mode_ == Mode::Held && PQstatus(primary) == CONNECTION_OK) {
      std::string sql = "CLOSE " + name_;
      Result r(PQexec(primary, sql.c_str()));
    }
    open_ = false;
  }

  Sessions& owner_;
  std::string sql_;
  std::string name_;
  bool query_;
  Mode mode_ = Mode::Whole;
  Lane* lane_ = nullptr;
  std::uint64_t prepared_ = 0;  // the primary's epoch it is prepared in (0: not prepared)
  int runs_ = 0;
  bool preparable_ = true;
  std::vector<std::optional<std::string>> params_;
  std::vector<ValueType> types_;
  Result batch_;
  int row_ = 0, rows_ = 0, fields_ = 0;
  bool started_ = false, open_ = false, exhausted_ = false, failed_ = false;
  bool delivered_ = false, retried_ = false;  // a streamed row was given; the statement was sent again
  Status status_;
};

class PgConnection final : public Connection, public Sessions {
 public:
  PgConnection(PGconn* c, std::string schema) : conn_(c), schema_(rt::lower(schema)) {}
  ~PgConnection() override {
    for (auto& lane : lanes_) PQfinish(lane->conn);
    PQfinish(conn_);
  }

  Status setup(const Settings& s, bool create) {
    if (Status st = pg::start_session(conn_, schema_); !st.ok()) return st;
    if (Status st = ensure_schema(create); !st.ok()) return st;
    if (Status f = ensure_functions(); !f.ok()) return f;
    for (auto& a : s.attached) {
      // The schema is the name itself (statements say `name..TABLE`); a missing one is left out,
      // so only statements naming it fail.
      if (!is_plain_identifier(a.name)) continue;
      if (!a.path.empty() && !equal_nocase(a.path, a.name)) continue;
      std::string lower_name = rt::lower(a.name);
      const char* v[] = {lower_name.c_str()};
      Result r(PQexecParams(conn_, "SELECT 1 FROM pg_namespace WHERE nspname = $1", 1, nullptr, v, nullptr,
                            nullptr, 0));
      if (PQresultStatus(r.get()) == PGRES_TUPLES_OK && PQntuples(r.get()) == 1) attached_.push_back(a.name);
    }
    server_version_ = PQserverVersion(conn_);
    return Status::success();
  }

  // A connection that was lost is opened again once; one that cannot be gives its message.
  Status connected() {
    if (PQstatus(conn_) == CONNECTION_OK) return Status::success();
    PQreset(conn_);
    ++epoch_;
    if (PQstatus(conn_) != CONNECTION_OK) return result_error(conn_, nullptr);
    return pg::start_session(conn_, schema_);
  }

  PGconn* primary() override { return conn_; }

  bool revive(PGconn* c) override {
    PQreset(c);
    if (c == conn_) ++epoch_;
    return PQstatus(c) == CONNECTION_OK && pg::start_session(c, schema_).ok();
  }
  std::uint64_t epoch() const override { return epoch_; }

  Lane* take_lane(Status& st) override {
    st = Status::success();
    // Inside a transaction every statement must see its rows: the primary session only.
    PGTransactionStatusType t = PQtransactionStatus(conn_);
    if (t == PQTRANS_INTRANS || t == PQTRANS_INERROR || t == PQTRANS_ACTIVE) return nullptr;
    for (auto& lane : lanes_) {
      if (lane->busy) continue;
      if (PQstatus(lane->conn) != CONNECTION_OK) {
        PQreset(lane->conn);
        if (PQstatus(lane->conn) != CONNECTION_OK) {
          st = result_error(lane->conn, nullptr);
          return nullptr;
        }
        if (st = pg::start_session(lane->conn, schema_); !st.ok()) return nullptr;
      }
      return lane.get();
    }
    if (lanes_.size() >= kMaxLanes) return nullptr;
    // A server that takes no further session still serves the statement on the primary one.
    Status open;
    PGconn* c = pg::open_like(conn_, open);
    if (!c) return nullptr;
    if (!pg::start_session(c, schema_).ok()) {
      PQfinish(c);
      return nullptr;
    }
    lanes_.push_back(std::make_unique<Lane>(Lane{c, false}));
    return lanes_.back().get();
  }

  Kind kind() const override { return Kind::PostgreSQL; }

  std::unique_ptr<Cursor> prepare(std::string_view sql, Status& st) override {
    std::string text;
    int params = 0;
    st = pg::number_placeholders(sql, text, params);
    if (!st.ok()) return nullptr;
    st = connected();
    if (!st.ok()) return nullptr;
    // A statement of a few rows at most (a fetch by key) is read at once: one round trip, no cursor.
    long limit = pg::final_limit(text);
    bool query = pg::is_query(text) && !(limit >= 0 && limit <= kFirstBatch);
    auto cur = std::make_unique<PgCursor>(*this, std::move(text), params, query, ++cursors_);
    return cur;
  }

  Status exec(std::string_view sql) override {
    if (sql.find('\0') != std::string_view::npos)
      return Status::error(kInvalidStatement, "La sentencia contiene un carácter nulo");
    if (Status st = connected(); !st.ok()) return st;
    return run(sql);
  }

  Status run(std::string_view sql) {
    if (pg::is_transaction_control(sql)) return pg::run(conn_, sql);
    pg::StatementSavepoint guard(conn_);
    Status st = pg::run(conn_, sql);
    if (!st.ok()) guard.failed();
    return st;
  }

  // COPY in the text format: one round trip per megabyte instead of one per row.
  Status bulk_insert(std::string_view table, const std::vector<std::string>& columns,
                     const RowSource& next_row) override {
    if (Status st = connected(); !st.ok()) return st;
    pg::StatementSavepoint guard(conn_);
    Status st = copy_in(table, columns, next_row);
    if (!st.ok()) guard.failed();
    return st;
  }

  Status copy_in(std::string_view table, const std::vector<std::string>& columns, const RowSource& next_row) {
    std::string cols;
    bool names_ok = is_plain_identifier(table);
    for (const auto& c : columns) {
      names_ok = names_ok && is_plain_identifier(c);
      cols += (cols.empty() ? "" : ", ") + c;
    }
    if (!names_ok) return Status::error(kInvalidStatement, "Nombre de tabla o columna no válido");
    std::string sql = "COPY " + std::string(table) + " (" + cols + ") FROM STDIN";
    Result r(PQexec(conn_, sql.c_str()));
    if (PQresultStatus(r.get()) != PGRES_COPY_IN) return result_error(conn_, r.get());
    std::string buf, refused;
    std::vector<std::optional<std::string>> values;
    bool sent = true;
    auto flush = [&] {
      if (sent && !buf.empty()) sent = PQputCopyData(conn_, buf.data(), static_cast<int>(buf.size())) == 1;
      buf.clear();
    };
    while (sent && refused.empty() && next_row(values)) {
      for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) buf += '\t';
        if (i >= values.size() || !values[i]) {
          buf += "\\N";
          continue;
        }
        for (char ch : *values[i]) {
          switch (ch) {
            case '\\':
              buf += "\\\\";
              break;
            case '\t':
              buf += "\\t";
              break;
            case '\n':
              buf += "\\n";
              break;
            case '\r':
              buf += "\\r";
              break;
            case '\0':
              refused = "un valor contiene un carácter nulo";
              break;
            default:
              buf += ch;
          }
        }
      }
      buf += '\n';
      if (buf.size() >= (1u << 20)) flush();
    }
    if (refused.empty()) flush();
    PQputCopyEnd(conn_, refused.empty() && sent ? nullptr : "carga cancelada");
    Status out = Status::success();
    while (PGresult* raw = PQgetResult(conn_)) {
      Result res(raw);
      if (out.ok() && PQresultStatus(res.get()) != PGRES_COMMAND_OK) out = result_error(conn_, res.get());
    }
    if (!refused.empty()) return Status::error(kInvalidStatement, std::string(table) + ": " + refused);
    return out;
  }

  std::vector<std::string> table_columns(std::string_view table, Status& st) override {
    std::vector<std::string> out;
    if (!is_plain_identifier(table)) {
      st = Status::error(kInvalidStatement, "Nombre de tabla no válido: '" + std::string(table) + "'");
      return out;
    }
    std::string name(table);
    const char* v[] = {name.c_str()};
    Result r(PQexecParams(conn_,
                          "SELECT attname FROM pg_attribute WHERE attrelid = to_regclass($1) AND attnum > 0 "
                          "AND NOT attisdropped ORDER BY attnum",
                          1, nullptr, v, nullptr, nullptr, 0));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
      st = result_error(conn_, r.get());
      return out;
    }
    // Unquoted names are kept in lower case; the tables' own names are upper case.
    for (int i = 0; i < PQntuples(r.get()); ++i) {
      std::string c = PQgetvalue(r.get(), i, 0);
      for (char& ch : c)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
      out.push_back(std::move(c));
    }
    st = Status::success();
    return out;
  }

  bool has_database(std::string_view name) const override {
    for (auto& a : attached_)
      if (equal_nocase(a, name)) return true;
    return false;
  }

  std::string concat_operator() const override { return "||"; }
  std::string column_type_sql(ColumnKind kind, std::size_t) const override {
    switch (kind) {
      case ColumnKind::Real:
        return "DOUBLE PRECISION";
      case ColumnKind::Integer:
        return "BIGINT";
      case ColumnKind::Date:
        return "DATE";
      default:
        return "TEXT COLLATE \"C\"";  // texts and times compare byte-wise
    }
  }
  std::string zero_fill_sql(const std::string& expr, int width) const override {
    // The expression appears once: it may hold a placeholder.
    return "public.zelk_zero_fill(CAST(" + expr + " AS TEXT), " + std::to_string(width) + ")";
  }
  std::string driver_name() const override {
    return "PostgreSQL " + std::to_string(server_version_ / 10000) + "." +
           std::to_string(server_version_ % 10000);
  }

 private:
  // The connection's own schema must exist (a table made without it would land in `public`); the
  // writers make it.
  Status ensure_schema(bool create) {
    if (schema_.empty()) return Status::success();
    const char* v[] = {schema_.c_str()};
    Result r(PQexecParams(conn_, "SELECT 1 FROM pg_namespace WHERE nspname = $1", 1, nullptr, v, nullptr,
                          nullptr, 0));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) return result_error(conn_, r.get());
    if (PQntuples(r.get()) == 1) return Status::success();
    if (!create)
      return Status::error(kFileNotFound, "No existe el esquema '" + schema_ + "' en el servidor '" +
                                              server_name(conn_) + "'");
    return run("CREATE SCHEMA IF NOT EXISTS " + schema_);
  }

  Status ensure_functions() {
    const char* check =
        "SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE n.nspname = 'public' AND p.proname IN ('year', 'month', 'day', 'upper', 'lower', "
        "'zelk_zero_fill')";
    Result r(PQexec(conn_, check));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) return result_error(conn_, r.get());
    if (std::atoi(PQgetvalue(r.get(), 0, 0)) >= kFunctionCount) return Status::success();
    // Connections of several threads may get here at once: one makes them, the others wait.
    std::string sql = std::string("BEGIN; SELECT pg_advisory_xact_lock(7314101); ") + kFunctions + "COMMIT;";
    Status st = run(sql);
    if (!st.ok()) {
      run("ROLLBACK");
      return Status::error(st.code, "No se pueden crear las funciones de ZELK en '" + server_name(conn_) +
                                        "': " + st.driver_text);
    }
    return st;
  }

  PGconn* conn_;
  std::string schema_;
  std::vector<std::unique_ptr<Lane>> lanes_;
  std::uint64_t epoch_ = 1;
  std::vector<std::string> attached_;
  std::uint64_t cursors_ = 0;
  int server_version_ = 0;
};

}  // namespace

std::unique_ptr<Connection> open_postgres(const Settings& s, Status& st, bool create) {
  pg::ConnectionText ct;
  st = pg::split_connection_text(s.target, ct);
  if (!st.ok()) return nullptr;
  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(ct.conninfo.c_str(), &err);
  if (!opts) {
    st = Status::error(kInvalidStatement, "Cadena de conexión no válida: " + pg::clip_message(err));
    PQfreemem(err);
    return nullptr;
  }
  std::vector<std::string> keys, values;
  for (PQconninfoOption* o = opts; o->keyword; ++o) {
    if (!o->val) continue;
    keys.emplace_back(o->keyword);
    values.emplace_back(o->val);
  }
  PQconninfoFree(opts);
  if (!ct.password_file.empty()) {
    rt::SecretRead secret = rt::read_password_file(ct.password_file);
    if (!secret.ok) {
      st = Status::error(kAccessDenied, "Archivo de contraseña de la base de datos: " + secret.error);
      return nullptr;
    }
    keys.emplace_back("password");
    values.push_back(std::move(secret.value));
  }
  keys.emplace_back("fallback_application_name");
  values.emplace_back("zelk");
  std::vector<const char*> k, v;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    k.push_back(keys[i].c_str());
    v.push_back(values[i].c_str());
  }
  k.push_back(nullptr);
  v.push_back(nullptr);
  PGconn* c = PQconnectdbParams(k.data(), v.data(), 0);
  for (auto& value : values) std::fill(value.begin(), value.end(), '\0');
  if (!c) {
    st = Status::error(kFileSystemError, "Sin memoria para la conexión PostgreSQL");
    return nullptr;
  }
  if (PQstatus(c) != CONNECTION_OK) {
    st = Status::error(kFileNotFound, "No se puede conectar con el servidor PostgreSQL '" + server_name(c) +
                                          "': " + pg::clip_message(PQerrorMessage(c)));
    st.server_lost = true;
    PQfinish(c);
    return nullptr;
  }
  auto conn = std::make_unique<PgConnection>(c, ct.schema);
  st = conn->setup(s, create);
  if (!st.ok()) return nullptr;
  return conn;
}

}  // namespace rt::data
