// The SQLite engine behind the data layer's seam. The only file that calls the SQLite library.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "rt/data/backend.h"
#include "rt/data/connection.h"
#include "prefetch.h"
#include "read_ahead.h"
#include "rt/text.h"
#include "sqlite_functions.h"

namespace rt::data {

namespace {

Status driver_error(sqlite3* db, int rc, std::string_view context = {}) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (!context.empty()) text += std::string(": ") + std::string(context);
  int code = kFileSystemError;
  int primary = rc & 0xFF;
  if (primary == SQLITE_CANTOPEN || text.rfind("no such table", 0) == 0) code = kFileNotFound;
  if (primary == SQLITE_PERM || primary == SQLITE_READONLY || primary == SQLITE_AUTH) code = kAccessDenied;
  return Status::error(code, std::move(text));
}

// What a statement that writes (or opens a transaction) calls before each step, for as long as its
// connection is there.
struct WriteHook {
  std::function<void()> before_write;
};

class SqliteCursor final : public Cursor {
 public:
  SqliteCursor(sqlite3* db, sqlite3_stmt* st, std::shared_ptr<WriteHook> writes = nullptr)
      : db_(db), st_(st), columns_(sqlite3_column_count(st)), writes_(std::move(writes)) {}
  ~SqliteCursor() override { sqlite3_finalize(st_); }

  void bind_null(int i) override { sqlite3_bind_null(st_, i + 1); }
  void bind_text(int i, std::string_view v) override {
    sqlite3_bind_text(st_, i + 1, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void bind_real(int i, double v) override { sqlite3_bind_double(st_, i + 1, v); }
  void bind_int(int i, std::int64_t v) override { sqlite3_bind_int64(st_, i + 1, v); }
  int parameter_count() const override { return sqlite3_bind_parameter_count(st_); }

  Step step() override {
    if (writes_ && writes_->before_write) writes_->before_write();
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return Step::Row;
    if (rc == SQLITE_DONE) return Step::End;
    status_ = driver_error(db_, rc);
    return Step::Error;
  }
  void reset() override {
    sqlite3_reset(st_);
    status_ = Status::success();
  }
  int column_count() const override { return columns_; }
  static ValueType value_type(int sqlite_type) {
    switch (sqlite_type) {
      case SQLITE_INTEGER:
        return ValueType::Integer;
      case SQLITE_FLOAT:
        return ValueType::Real;
      case SQLITE_NULL:
        return ValueType::Null;
      default:
        return ValueType::Text;
    }
  }
  ValueType column_type(int i) override { return value_type(sqlite3_column_type(st_, i)); }
  std::string_view column_text(int i) override {
    const unsigned char* p = sqlite3_column_text(st_, i);
    if (!p) return {};
    return {reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st_, i))};
  }
  // The connection is opened without a mutex, so the column's value can be read as it is.
  ValueType column_value(int i, std::string_view& text) override {
    sqlite3_value* v = sqlite3_column_value(st_, i);
    const ValueType t = value_type(sqlite3_value_type(v));
    if (t != ValueType::Text) return t;
    const unsigned char* p = sqlite3_value_text(v);
    text = p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_value_bytes(v)))
             : std::string_view();
    return ValueType::Text;
  }
  double column_real(int i) override { return sqlite3_column_double(st_, i); }
  std::int64_t column_int(int i) override { return sqlite3_column_int64(st_, i); }
  const Status& status() const override { return status_; }

 private:
  sqlite3* db_;
  sqlite3_stmt* st_;
  int columns_;
  std::shared_ptr<WriteHook> writes_;
  Status status_;
};

// The same setup for every connection: busy timeout, functions, attached databases (`attached`
// gets the names that could be attached).
Status setup_sqlite(sqlite3* db, const Settings& s, std::vector<std::string>* attached) {
  sqlite3_busy_timeout(db, 5000);
  sqlite3_extended_result_codes(db, 1);
  if (int rc = detail::register_sqlite_functions(db); rc != SQLITE_OK) return driver_error(db, rc);
  // A file that is no database fails here, not on the first report's statement.
  int rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return driver_error(db, rc, s.target);
  for (auto& a : s.attached) {
    // A missing attached database is left out: only statements naming it fail, with the
    // driver's "no such table".
    std::error_code ec;
    if (!is_plain_identifier(a.name) || !std::filesystem::exists(a.path, ec)) continue;
    std::string sql = "ATTACH DATABASE ? AS " + a.name;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) continue;
    sqlite3_bind_text(st, 1, a.path.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_DONE) attached->push_back(a.name);
    sqlite3_finalize(st);
  }
  return Status::success();
}

constexpr int kMoreThanOne = -1;

// One statement of `sql` prepared on `db`: SQLITE_OK with a statement, or the driver's code
// (SQLITE_OK and no statement: empty; kMoreThanOne: something follows the statement).
int prepare_one(sqlite3* db, std::string_view sql, sqlite3_stmt** out) {
  const char* tail = nullptr;
  *out = nullptr;
  int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), 0, out, &tail);
  if (rc != SQLITE_OK || !*out) return rc;
  for (const char* p = tail; p && p < sql.data() + sql.size(); ++p) {
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') {
      sqlite3_finalize(*out);
      *out = nullptr;
      return kMoreThanOne;
    }
  }
  return SQLITE_OK;
}

// A further connection that statements read ahead or started ahead run on, lent to one of them at
// a time. Its worker alone uses it while it steps; it is given back after the worker is joined.
struct Sibling {
  sqlite3* db = nullptr;
  sqlite3_stmt* clear = nullptr;  // stepped to clear an interrupt left with no statement running
  bool lent = false;
  bool interrupted = false;
  std::atomic<bool> stop{false};  // a statement started ahead is given up: its steps end
  Cursor* borrower = nullptr;     // the read-ahead walk it is lent to, and its statement
  std::string sql;
  ~Sibling() {
    sqlite3_finalize(clear);
    sqlite3_close_v2(db);
  }

  void interrupt() {
    interrupted = true;
    sqlite3_interrupt(db);
  }
  void give_back() {
    if (interrupted) {
      sqlite3_step(clear);
      sqlite3_reset(clear);
      interrupted = false;
    }
    stop.store(false);
    lent = false;
    borrower = nullptr;
  }
};

// A read-ahead walk of the driver's rows, the walk of the current one, and the statements of the
// next two started ahead.
constexpr std::size_t kMaxSiblings = 4;

std::shared_ptr<Sibling> open_sibling(const std::string& path, const Settings& s) {
  auto sib = std::make_shared<Sibling>();
  if (sqlite3_open_v2(path.c_str(), &sib->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
    return nullptr;
  std::vector<std::string> attached;
  if (!setup_sqlite(sib->db, s, &attached).ok()) return nullptr;
  if (sqlite3_prepare_v2(sib->db, "SELECT 0", -1, &sib->clear, nullptr) != SQLITE_OK) return nullptr;
  // An interrupt that comes before a step starts is lost; this ends the step all the same.
  sqlite3_progress_handler(
      sib->db, 1000, [](void* stop) { return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0; },
      &sib->stop);
  return sib;
}

// A statement the sibling may run in this connection's place: it reads and gives rows.
bool reads_rows(sqlite3_stmt* st) {
  return sqlite3_stmt_readonly(st) && sqlite3_column_count(st) > 0;
}

// The read-ahead cursor over a statement on the sibling, which it gives back when it goes.
std::unique_ptr<Cursor> read_ahead_on(const std::shared_ptr<Sibling>& sib, sqlite3_stmt* stmt) {
  detail::ReadAheadHooks hooks;
  hooks.interrupt = [sib] { sib->interrupt(); };
  hooks.release = [sib] { sib->give_back(); };
  return detail::make_read_ahead(std::make_unique<SqliteCursor>(sib->db, stmt), std::move(hooks));
}

class SqliteConnection;

// A statement started ahead on a sibling; taken by set_sql of its text, given up otherwise.
class SqlitePrefetch final : public Prefetch {
 public:
  SqlitePrefetch(std::shared_ptr<detail::PrefetchJob> job, std::shared_ptr<Sibling> sib,
                 std::shared_ptr<SqliteConnection*> owner)
      : job_(std::move(job)), sib_(std::move(sib)), owner_(std::move(owner)) {}
  ~SqlitePrefetch() override { job_->cancel(); }
  std::unique_ptr<Cursor> take(std::string_view sql, Step& first) override;

 private:
  std::shared_ptr<detail::PrefetchJob> job_;
  std::shared_ptr<Sibling> sib_;
  std::shared_ptr<SqliteConnection*> owner_;  // null once the connection is gone
};

class SqliteConnection final : public Connection {
 public:
  explicit SqliteConnection(sqlite3* db) : db_(db) {
    writes_->before_write = [this] { before_write(); };
  }
  ~SqliteConnection() override {
    give_up_prefetch();
    *owner_ = nullptr;
    writes_->before_write = nullptr;
    sqlite3_finalize(temp_probe_);
    sqlite3_close_v2(db_);
  }

  Status setup(const Settings& s) {
    settings_ = s;
    return setup_sqlite(db_, s, &attached_);
  }

  Kind kind() const override { return Kind::SQLite; }

  std::unique_ptr<Cursor> prepare(std::string_view sql, Status& st) override {
    sqlite3_stmt* stmt = nullptr;
    int rc = prepare_one(db_, sql, &stmt);
    if (rc == kMoreThanOne) {
      st = Status::error(kInvalidStatement, "Solo se admite una sentencia a la vez");
      return nullptr;
    }
    if (rc != SQLITE_OK) {
      st = driver_error(db_, rc);
      return nullptr;
    }
    if (!stmt) {
      st = Status::error(kInvalidStatement, "La sentencia está vacía");
      return nullptr;
    }
    st = Status::success();
    if (reads_rows(stmt)) return std::make_unique<SqliteCursor>(db_, stmt);
    // A write (or a transaction's start or end) waits for every other connection's read to end,
    // and what was started ahead would not see it: both are settled first, and again before each
    // of its steps.
    before_write();
    return std::make_unique<SqliteCursor>(db_, stmt, writes_);
  }

  // Read ahead on a sibling only where it sees what this connection would, and one walk at a time.
  std::unique_ptr<Cursor> prepare_read_ahead(std::string_view sql, Status& st) override {
    if (!sees_the_file()) return nullptr;
    for (const auto& sib : siblings_)
      if (sib->borrower) return nullptr;
    std::shared_ptr<Sibling> sib = free_sibling();
    if (!sib) return nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (prepare_one(sib->db, sql, &stmt) != SQLITE_OK || !stmt) return nullptr;
    if (!reads_rows(stmt)) {
      sqlite3_finalize(stmt);
      return nullptr;
    }
    st = Status::success();
    sib->lent = true;
    auto cursor = read_ahead_on(sib, stmt);
    lend(*sib, cursor.get(), sql);
    return cursor;
  }

  std::unique_ptr<Prefetch> prefetch(std::string_view sql) override {
    std::erase_if(prefetches_, [](const Started& p) { return !p.job->active(); });
    if (!sees_the_file()) return nullptr;
    std::shared_ptr<Sibling> sib = free_sibling();
    if (!sib) return nullptr;
    sib->lent = true;
    detail::PrefetchHooks hooks;
    hooks.open = [sib, text = std::string(sql)]() -> std::unique_ptr<Cursor> {
      sqlite3_stmt* stmt = nullptr;
      if (prepare_one(sib->db, text, &stmt) != SQLITE_OK || !stmt) return nullptr;
      if (!reads_rows(stmt)) {
        sqlite3_finalize(stmt);
        return nullptr;
      }
      return read_ahead_on(sib, stmt);
    };
    hooks.interrupt = [sib] {
      sib->stop.store(true);
      sib->interrupt();
    };
    hooks.release = [sib] { sib->give_back(); };
    auto job = std::make_shared<detail::PrefetchJob>(std::string(sql), std::move(hooks));
    prefetches_.push_back({job, sqlite3_total_changes64(db_)});
    return std::make_unique<SqlitePrefetch>(std::move(job), sib, owner_);
  }

  bool prefetches() const override { return !no_read_ahead_ && has_file(); }

  // The job started ahead, still one of this connection's, and nothing since that would make the
  // sibling see another database: no write, no transaction open, no TEMP object.
  bool still_sees(const detail::PrefetchJob& job) {
    auto p = std::find_if(prefetches_.begin(), prefetches_.end(),
                          [&](const Started& s) { return s.job.get() == &job; });
    return p != prefetches_.end() && sqlite3_total_changes64(db_) == p->changes &&
           sqlite3_get_autocommit(db_) && !has_temp_objects();
  }
  // A statement started ahead is walked now: a write moves it here like any read-ahead walk. Read
  // ahead on a worker only as prepare_read_ahead would, one walk at a time.
  void adopt(Sibling& sib, Cursor* walk, std::string_view sql) {
    if (std::any_of(siblings_.begin(), siblings_.end(), [](const auto& other) { return other->borrower; }))
      detail::read_ahead_directly(*walk);
    lend(sib, walk, sql);
  }
  void lend(Sibling& sib, Cursor* walk, std::string_view sql) {
    sib.borrower = walk;
    sib.sql = std::string(sql);
  }

  Status exec(std::string_view sql) override {
    before_write();
    std::string s(sql);
    char* err = nullptr;
    int rc = sqlite3_exec(db_, s.c_str(), nullptr, nullptr, &err);
    if (rc == SQLITE_OK) return Status::success();
    std::string text = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    return Status::error(kFileSystemError, text);
  }

  std::vector<std::string> table_columns(std::string_view table, Status& st) override {
    std::vector<std::string> out;
    if (!is_plain_identifier(table)) {
      st = Status::error(kInvalidStatement, "Nombre de tabla no válido: '" + std::string(table) + "'");
      return out;
    }
    std::string sql = "PRAGMA main.table_info(" + std::string(table) + ")";
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
      st = driver_error(db_, rc);
      return out;
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
      out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    st = rc == SQLITE_DONE ? Status::success() : driver_error(db_, rc);
    sqlite3_finalize(stmt);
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
        return "REAL";
      case ColumnKind::Integer:
        return "INTEGER";
      default:
        return "TEXT";  // texts, ISO dates and times: compared byte-wise (BINARY)
    }
  }
  std::string zero_fill_sql(const std::string& expr, int width) const override {
    return "printf('%0" + std::to_string(width) + "d', CAST(" + expr + " AS INTEGER))";
  }
  std::string driver_name() const override { return std::string("SQLite ") + sqlite3_libversion(); }
  void interrupt() override { sqlite3_interrupt(db_); }

 private:
  bool has_file() const {
    const char* file = sqlite3_db_filename(db_, "main");
    return file && *file;
  }

  // A sibling sees what this connection sees: no transaction of this connection open, no TEMP
  // table of it, a database file.
  bool sees_the_file() {
    return !no_read_ahead_ && sqlite3_get_autocommit(db_) && !has_temp_objects();
  }

  // A sibling not lent, opened when every one is and there may be more; null when none is to be had.
  std::shared_ptr<Sibling> free_sibling() {
    for (const auto& sib : siblings_)
      if (!sib->lent) return sib;
    if (siblings_.size() >= kMaxSiblings) return nullptr;
    std::shared_ptr<Sibling> sib;
    if (has_file()) sib = open_sibling(sqlite3_db_filename(db_, "main"), settings_);
    if (!sib) {
      no_read_ahead_ = true;
      return nullptr;
    }
    siblings_.push_back(sib);
    return sib;
  }

  void give_up_prefetch() {
    for (const Started& p : prefetches_) p.job->cancel();
    prefetches_.clear();
  }

  // Before a write: the statements started ahead are given up, and every walk read ahead on a
  // sibling goes on here, past the rows it has read, so that no sibling holds a read.
  void before_write() {
    give_up_prefetch();
    for (const auto& sib : siblings_) {
      if (!sib->borrower) continue;
      Status st;
      auto here = prepare(sib->sql, st);
      if (here) detail::move_read_ahead(*sib->borrower, std::move(here));
    }
  }

  // Whether this connection holds a TEMP table, view or index (the sibling would not see it).
  bool has_temp_objects() {
    if (!temp_probe_ &&
        sqlite3_prepare_v2(db_, "SELECT 1 FROM temp.sqlite_master LIMIT 1", -1, &temp_probe_, nullptr) != SQLITE_OK)
      return true;
    const bool any = sqlite3_step(temp_probe_) != SQLITE_DONE;
    sqlite3_reset(temp_probe_);
    return any;
  }

  sqlite3* db_;
  Settings settings_;
  std::vector<std::string> attached_;
  std::vector<std::shared_ptr<Sibling>> siblings_;  // opened as read-ahead and prefetch need them
  bool no_read_ahead_ = false;                      // no database file, or a sibling did not open
  sqlite3_stmt* temp_probe_ = nullptr;
  std::shared_ptr<WriteHook> writes_ = std::make_shared<WriteHook>();
  std::shared_ptr<SqliteConnection*> owner_ = std::make_shared<SqliteConnection*>(this);
  struct Started {
    std::shared_ptr<detail::PrefetchJob> job;
    sqlite3_int64 changes;  // this connection's changes when it started
  };
  std::vector<Started> prefetches_;  // the statements started ahead, not yet taken nor given up
};

std::unique_ptr<Cursor> SqlitePrefetch::take(std::string_view sql, Step& first) {
  SqliteConnection* conn = *owner_;
  if (!job_->active()) return nullptr;
  if (!conn || sql != job_->sql() || !conn->still_sees(*job_)) {
    job_->cancel();
    return nullptr;
  }
  auto cursor = job_->take(first);
  if (cursor) conn->adopt(*sib_, cursor.get(), sql);
  return cursor;
}

}  // namespace

std::unique_ptr<Connection> open_sqlite(const Settings& s, Status& st, bool create) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(s.target.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    st = driver_error(nullptr, rc, s.target);
    if (st.code == kFileSystemError) st = Status::error(kFileNotFound, st.driver_text);
    sqlite3_close_v2(db);
    return nullptr;
  }
  auto conn = std::make_unique<SqliteConnection>(db);
  st = conn->setup(s);
  if (!st.ok()) return nullptr;
  return conn;
}

}  // namespace rt::data
