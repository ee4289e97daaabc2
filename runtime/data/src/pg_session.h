// Sessions of the PostgreSQL engine: what every connection to the server needs, its messages, and
// further sessions opened like the first. Used by pg_backend.cpp only.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <string_view>

#include "rt/data/status.h"

namespace rt::data::pg {

struct ResultFree {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// The server as the messages name it, "host:port/dbname" (never the password).
std::string server_name(PGconn* c);
std::string clip_message(const char* m);
// The status of a refused command: a lost connection names the server; a missing table (or
// schema or database) is kFileNotFound, no permission kAccessDenied, anything else
// kFileSystemError with the server's text.
Status result_error(PGconn* c, const PGresult* r);
bool command_ok(const PGresult* r);

// Runs statements without rows (several separated by ";"); the first failure is the answer.
Status run(PGconn* c, std::string_view sql);

// What every session needs, again after a reconnect: standard_conforming_strings on (refused
// when the server will not), UTF-8, ISO dates, and the search path (`schema`, then `public`).
Status start_session(PGconn* c, const std::string& schema);

// Another session with the parameters of `model` (its password included, wiped after use).
PGconn* open_like(PGconn* model, Status& st);

// Inside a transaction a refused statement must not end it (as on SQLite, where the transaction
// goes on): the statement runs under a savepoint of its own, rolled back when it failed. Outside a
// transaction it does nothing.
class StatementSavepoint {
 public:
  explicit StatementSavepoint(PGconn* c);
  ~StatementSavepoint();
  StatementSavepoint(const StatementSavepoint&) = delete;
  StatementSavepoint& operator=(const StatementSavepoint&) = delete;
  void failed() { failed_ = true; }

 private:
  PGconn* c_;
  bool active_ = false;
  bool failed_ = false;
};

// Whether a text starts with a transaction's own command (BEGIN, COMMIT, SAVEPOINT ...).
bool is_transaction_control(std::string_view sql);

// Stops the statement that `c` is streaming (one that has not yet given its last row) and reads
// what is left of its results.
void cancel_and_drain(PGconn* c);

}  // namespace rt::data::pg
