// The PostgreSQL engine behind the data layer's seam. The only file that calls libpq.
#include "pg_backend.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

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
)SQL";
constexpr int kFunctionCount = 8;

void ignore_notice(void*, const char*) {}

struct ResultFree {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// The server as the messages name it (never the password: it is not in the text).
std::string server_name(PGconn* c) {
  std::string host = PQhost(c) ? PQhost(c) : "";
  std::string port = PQport(c) ? PQport(c) : "";
  std::string db = PQdb(c) ? PQdb(c) : "";
  return host + (port.empty() ? "" : ":" + port) + "/" + db;
}

std::string clip_message(const char* m) {
  std::string s = m ? m : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

Status result_error(PGconn* c, const PGresult* r) {
  if (PQstatus(c) == CONNECTION_BAD)
    return Status::error(kFileSystemError, "Se perdió la conexión con el servidor PostgreSQL '" +
                                               server_name(c) + "': " + clip_message(PQerrorMessage(c)));
  std::string text = clip_message(r ? PQresultErrorMessage(r) : PQerrorMessage(c));
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  std::string_view code = state ? state : "";
  int rc = kFileSystemError;
  if (code == "42P01" || code == "3F000" || code == "3D000") rc = kFileNotFound;
  if (code == "42501" || code.rfind("28", 0) == 0) rc = kAccessDenied;
  return Status::error(rc, std::move(text));
}

bool command_ok(const PGresult* r) {
  auto s = PQresultStatus(r);
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

std::string number_text(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

class PgCursor final : public Cursor {
 public:
  PgCursor(PGconn* c, std::string sql, int params, bool query, std::uint64_t id)
      : conn_(c), sql_(std::move(sql)), query_(query), params_(static_cast<std::size_t>(params)) {
    name_ = "zelk_c" + std::to_string(id);
  }
  ~PgCursor() override { close(); }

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
    } else {
      ++row_;
    }
    while (row_ >= PQntuples(batch_.get())) {
      if (!open_ || exhausted_) return Step::End;
      if (!fetch(kBatch)) return Step::Error;
    }
    return Step::Row;
  }

  void reset() override {
    close();
    batch_.reset();
    started_ = failed_ = exhausted_ = false;
    row_ = 0;
    status_ = Status::success();
  }

  int column_count() const override { return batch_ ? PQnfields(batch_.get()) : 0; }
  ValueType column_type(int i) override {
    if (!valid(i) || PQgetisnull(batch_.get(), row_, i)) return ValueType::Null;
    switch (PQftype(batch_.get(), i)) {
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
  std::string_view column_text(int i) override {
    if (!valid(i) || PQgetisnull(batch_.get(), row_, i)) return {};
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
  bool valid(int i) const {
    return batch_ && i >= 0 && i < PQnfields(batch_.get()) && row_ < PQntuples(batch_.get());
  }
  bool fail(const PGresult* r) {
    status_ = result_error(conn_, r);
    failed_ = true;
    batch_.reset();
    return false;
  }

  bool start() {
    std::vector<const char*> values;
    for (auto& p : params_) values.push_back(p ? p->c_str() : nullptr);
    if (!query_) {
      // Statements without a cursor (inserts, updates, a few rows): read whole.
      batch_.reset(PQexecParams(conn_, sql_.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                nullptr, nullptr, 0));
      if (!command_ok(batch_.get())) return fail(batch_.get());
      exhausted_ = true;
      open_ = true;
      return true;
    }
    // A held cursor outlives the transaction it was made in, so a walk survives the commits that
    // happen inside it; the rows come in batches, never the whole result at once.
    std::string declare = "DECLARE " + name_ + " NO SCROLL CURSOR WITH HOLD FOR " + sql_;
    Result r(PQexecParams(conn_, declare.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                          nullptr, nullptr, 0));
    if (!command_ok(r.get())) return fail(r.get());
    open_ = true;
    return fetch(kFirstBatch);
  }

  bool fetch(int rows) {
    std::string sql = "FETCH FORWARD " + std::to_string(rows) + " FROM " + name_;
    batch_.reset(PQexec(conn_, sql.c_str()));
    if (PQresultStatus(batch_.get()) != PGRES_TUPLES_OK) return fail(batch_.get());
    row_ = 0;
    if (PQntuples(batch_.get()) < rows) exhausted_ = true;
    return true;
  }

  void close() {
    if (open_ && query_ && PQstatus(conn_) == CONNECTION_OK) {
      std::string sql = "CLOSE " + name_;
      Result r(PQexec(conn_, sql.c_str()));
    }
    open_ = false;
  }

  PGconn* conn_;
  std::string sql_;
  std::string name_;
  bool query_;
  std::vector<std::optional<std::string>> params_;
  Result batch_;
  int row_ = 0;
  bool started_ = false, open_ = false, exhausted_ = false, failed_ = false;
  Status status_;
};

class PgConnection final : public Connection {
 public:
  explicit PgConnection(PGconn* c) : conn_(c) {}
  ~PgConnection() override { PQfinish(conn_); }

  Status setup(const Settings& s) {
    if (Status st = session(); !st.ok()) return st;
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

  // What every session needs, again after a reconnect.
  Status session() {
    PQsetNoticeProcessor(conn_, ignore_notice, nullptr);
    // Literals are pasted with their quotes doubled only: a backslash must mean itself.
    const char* scs = PQparameterStatus(conn_, "standard_conforming_strings");
    if (!scs || std::string_view(scs) != "on") {
      Status st = run("SET standard_conforming_strings = on");
      scs = PQparameterStatus(conn_, "standard_conforming_strings");
      if (!st.ok() || !scs || std::string_view(scs) != "on")
        return Status::error(kFileSystemError, "El servidor PostgreSQL '" + server_name(conn_) +
                                                   "' no admite standard_conforming_strings");
    }
    return run(
        "SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD'; SET search_path = public, pg_catalog");
  }

  // A connection that was lost is opened again once; one that cannot be gives its message.
  Status connected() {
    if (PQstatus(conn_) == CONNECTION_OK) return Status::success();
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) return result_error(conn_, nullptr);
    return session();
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
    auto cur = std::make_unique<PgCursor>(conn_, std::move(text), params, query, ++cursors_);
    return cur;
  }

  Status exec(std::string_view sql) override {
    if (sql.find('\0') != std::string_view::npos)
      return Status::error(kInvalidStatement, "La sentencia contiene un carácter nulo");
    if (Status st = connected(); !st.ok()) return st;
    return run(sql);
  }

  Status run(std::string_view sql) {
    std::string s(sql);
    // Several statements: every result must be read, the first failure is the answer.
    if (!PQsendQuery(conn_, s.c_str())) return result_error(conn_, nullptr);
    Status out = Status::success();
    while (PGresult* raw = PQgetResult(conn_)) {
      Result r(raw);
      if (out.ok() && !command_ok(r.get())) out = result_error(conn_, r.get());
    }
    if (out.ok() && PQstatus(conn_) != CONNECTION_OK) out = result_error(conn_, nullptr);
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
    // Like printf's %0Nd: truncated to an integer, never cut when longer than the width.
    std::string v = "CAST(CAST(trunc(CAST(" + expr + " AS DOUBLE PRECISION)) AS BIGINT) AS TEXT)";
    std::string w = std::to_string(width);
    return "(CASE WHEN length(" + v + ") >= " + w + " THEN " + v + " ELSE lpad(" + v + ", " + w +
           ", '0') END)";
  }
  std::string driver_name() const override {
    return "PostgreSQL " + std::to_string(server_version_ / 10000) + "." +
           std::to_string(server_version_ % 10000);
  }

 private:
  Status ensure_functions() {
    const char* check =
        "SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE n.nspname = 'public' AND p.proname IN ('year', 'month', 'day', 'upper', 'lower')";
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
  std::vector<std::string> attached_;
  std::uint64_t cursors_ = 0;
  int server_version_ = 0;
};

}  // namespace

std::unique_ptr<Connection> open_postgres(const Settings& s, Status& st, bool) {
  pg::ConnectionText ct;
  st = pg::split_connection_text(s.target, ct);
  if (!st.ok()) return nullptr;
  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(ct.conninfo.c_str(), &err);
  if (!opts) {
    st = Status::error(kInvalidStatement, "Cadena de conexión no válida: " + clip_message(err));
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
                                          "': " + clip_message(PQerrorMessage(c)));
    PQfinish(c);
    return nullptr;
  }
  auto conn = std::make_unique<PgConnection>(c);
  st = conn->setup(s);
  if (!st.ok()) return nullptr;
  return conn;
}

}  // namespace rt::data
