/*
 * Keeps one process-wide database setting and gives each thread its own connection, opened on
 * first need. configure stores the settings and raises a generation number; thread_connection
 * compares that number with the one saved beside the thread's connection and reopens when they
 * differ. Two process-wide callbacks, for a lost server and for statements, live here too, as do
 * the default forms of some Connection operations.
 */
#include "rt/data/connection.h"

#include <atomic>
#include <mutex>

#include "pg_backend.h"
#include "rt/text.h"

namespace rt::data {

namespace {
std::mutex g_mutex;
Settings g_settings;
// Guarded by g_mutex. It starts at 1 while a thread's record starts at 0.
std::uint64_t g_generation = 1;

struct ThreadConnection {
  std::shared_ptr<Connection> conn;
  std::uint64_t generation = 0;
};
thread_local ThreadConnection t_conn;

std::mutex g_lost_mutex;
ServerLostHandler g_lost;
}  // namespace

void set_server_lost_handler(ServerLostHandler handler) {
  std::lock_guard lock(g_lost_mutex);
  g_lost = std::move(handler);
}

void notice_server_lost(const Status& st) {
  if (!st.server_lost) return;
  // The handler is copied under the lock and called after its release, so it may itself call
  // set_server_lost_handler without blocking on a mutex its thread already holds.
  ServerLostHandler h;
  {
    std::lock_guard lock(g_lost_mutex);
    h = g_lost;
  }
  if (h) h(st);
}

namespace {
std::mutex g_observer_mutex;
StatementObserver g_observer;
std::atomic<bool> g_observed{false};
}  // namespace

void set_statement_observer(StatementObserver observer) {
  std::lock_guard lock(g_observer_mutex);
  g_observed = static_cast<bool>(observer);
  g_observer = std::move(observer);
}

void notice_statement(std::string_view statement) {
  // The atomic flag spares each statement the mutex while no observer is set. The copy is tested
  // again below because the observer can be cleared between this check and the lock.
  if (!g_observed) return;
  StatementObserver o;
  {
    std::lock_guard lock(g_observer_mutex);
    o = g_observer;
  }
  if (o) o(statement);
}

bool is_plain_identifier(std::string_view s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

Status configure(Kind kind, std::string target, std::vector<AttachedDatabase> attached) {
  for (auto& a : attached) {
    if (!is_plain_identifier(a.name) || equal_nocase(a.name, "main") || equal_nocase(a.name, "temp"))
      return Status::error(kInvalidStatement, "Nombre de base de datos no válido: '" + a.name + "'");
  }
  std::lock_guard lock(g_mutex);
  g_settings = Settings{kind, std::move(target), std::move(attached)};
  // Connections already open are not closed here; each thread replaces its own at its next
  // thread_connection call.
  ++g_generation;
  return Status::success();
}

Settings current_settings() {
  std::lock_guard lock(g_mutex);
  return g_settings;
}

std::unique_ptr<Cursor> Connection::prepare_read_ahead(std::string_view, Status&) {
  return nullptr;
}

std::unique_ptr<Prefetch> Connection::prefetch(std::string_view) {
  return nullptr;
}

Status Connection::bulk_insert(std::string_view table, const std::vector<std::string>& columns,
                               const RowSource& next_row) {
  if (!is_plain_identifier(table))
    return Status::error(kInvalidStatement, "Nombre de tabla no válido: '" + std::string(table) + "'");
  std::string cols, params;
  for (const auto& c : columns) {
    if (!is_plain_identifier(c))
      return Status::error(kInvalidStatement, "Nombre de columna no válido: '" + c + "'");
    cols += (cols.empty() ? "" : ", ") + c;
    params += params.empty() ? "?" : ", ?";
  }
  Status st;
  auto cur = prepare("INSERT INTO " + std::string(table) + " (" + cols + ") VALUES (" + params + ")", st);
  if (!cur) return st;
  std::vector<std::optional<std::string>> values;
  while (next_row(values)) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // A row shorter than the column list gets NULL for the rest, and surplus values are ignored.
      // Parameters count from 0.
      if (i < values.size() && values[i])
        cur->bind_text(static_cast<int>(i), *values[i]);
      else
        cur->bind_null(static_cast<int>(i));
    }
    if (cur->step() == Step::Error) return cur->status();
    cur->reset();
  }
  return Status::success();
}

std::unique_ptr<Connection> open_connection(const Settings& s, Status& st, bool create) {
  switch (s.kind) {
    case Kind::SQLite:
      return open_sqlite(s, st, create);
    case Kind::PostgreSQL:
      return open_postgres(s, st, create);
  }
  st = Status::error(kFileSystemError, "tipo de base de datos desconocido");
  return nullptr;
}

std::shared_ptr<Connection> thread_connection(Status& st) {
  Settings s;
  std::uint64_t gen;
  {
    std::lock_guard lock(g_mutex);
    // The number and the settings are read under one lock, so a configure that runs during the
    // open leaves this connection marked with the old number, and the next call reopens.
    gen = g_generation;
    if (t_conn.conn && t_conn.generation == gen) {
      st = Status::success();
      return t_conn.conn;
    }
    s = g_settings;
  }
  // Dropped before the open, so a failed open leaves the thread without a connection and the next
  // call tries again.
  t_conn.conn.reset();
  if (s.target.empty()) {
    st = Status::error(kFileNotFound, "No hay base de datos configurada");
    return nullptr;
  }
  std::shared_ptr<Connection> c = open_connection(s, st, false);
  if (!c) {
    notice_server_lost(st);
    return nullptr;
  }
  t_conn.conn = std::move(c);
  t_conn.generation = gen;
  st = Status::success();
  return t_conn.conn;
}

void close_thread_connection() {
  t_conn.conn.reset();
}

}  // namespace rt::data
