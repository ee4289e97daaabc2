/*
 * Prepares libpq sessions, runs SQL without rows on them and turns libpq failures into Status
 * values. Commands pass through run, which start_session and the statement savepoint build on, and
 * a refused one gets its code and server_lost flag from result_error. open_like only connects: the
 * session settings come from start_session. A connection must be read until PQgetResult gives null
 * before it takes the next command, which run and cancel_and_drain both see to.
 */
#include "pg_session.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace rt::data::pg {

namespace {
// Replaces libpq's default processor, which would print the server's notices on stderr.
void ignore_notice(void*, const char*) {}
}  // namespace

// Without a port the colon goes too: host "db" and database "pay" give "db/pay".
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

// `r` may be null when a command could not be sent or the connection broke without a result; the
// text then comes from the connection. A broken connection is tested first, whatever the result
// says.
Status result_error(PGconn* c, const PGresult* r) {
  if (PQstatus(c) == CONNECTION_BAD) {
    Status st = Status::error(kFileSystemError, "Se perdió la conexión con el servidor PostgreSQL '" +
                                                    server_name(c) + "': " + clip_message(PQerrorMessage(c)));
    st.server_lost = true;
    return st;
  }
  std::string text = clip_message(r ? PQresultErrorMessage(r) : PQerrorMessage(c));
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  std::string_view code = state ? state : "";
  int rc = kFileSystemError;
  if (code == "42P01" || code == "3F000" || code == "3D000") rc = kFileNotFound;
  // Class 28 is matched by its first two characters, so 28000 and 28P01 both mean access denied.
  if (code == "42501" || code.rfind("28", 0) == 0) rc = kAccessDenied;
  // A server that is shutting down or was restarted: the message names it.
  bool lost = code.rfind("57P", 0) == 0;
  if (lost) text = "El servidor PostgreSQL '" + server_name(c) + "' no está disponible: " + text;
  Status st = Status::error(rc, std::move(text));
  st.server_lost = lost;
  return st;
}

bool command_ok(const PGresult* r) {
  auto s = PQresultStatus(r);
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

Status run(PGconn* c, std::string_view sql) {
  // PQsendQuery wants a terminated string, which a view does not promise.
  std::string s(sql);
  // Several statements: every result must be read, the first failure is the answer.
  if (!PQsendQuery(c, s.c_str())) return result_error(c, nullptr);
  Status out = Status::success();
  while (PGresult* raw = PQgetResult(c)) {
    Result r(raw);
    if (out.ok() && !command_ok(r.get())) out = result_error(c, r.get());
  }
  // A connection can break without leaving a failed result behind, so its state is checked once
  // more.
  if (out.ok() && PQstatus(c) != CONNECTION_OK) out = result_error(c, nullptr);
  return out;
}

Status start_session(PGconn* c, const std::string& schema) {
  PQsetNoticeProcessor(c, ignore_notice, nullptr);
  // Literals are pasted with their quotes doubled only: a backslash must mean itself.
  const char* scs = PQparameterStatus(c, "standard_conforming_strings");
  if (!scs || std::string_view(scs) != "on") {
    Status st = run(c, "SET standard_conforming_strings = on");
    // libpq keeps the value the server last reported, so reading it again shows whether the SET
    // took hold.
    scs = PQparameterStatus(c, "standard_conforming_strings");
    if (!st.ok() || !scs || std::string_view(scs) != "on")
      return Status::error(kFileSystemError, "El servidor PostgreSQL '" + server_name(c) +
                                                 "' no admite standard_conforming_strings");
  }
  // The payroll's own schema (a plain identifier) comes before `public`, where the functions are.
  std::string path = schema.empty() ? "public, pg_catalog" : schema + ", public, pg_catalog";
  // Sent as one string outside a transaction, the three settings stand or fall together. The
  // schema goes in unquoted, so the caller must have checked it.
  return run(c, "SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD'; SET search_path = " + path);
}

PGconn* open_like(PGconn* model, Status& st) {
  PQconninfoOption* opts = PQconninfo(model);
  if (!opts) {
    st = Status::error(kFileSystemError, "Sin memoria para la conexión PostgreSQL");
    return nullptr;
  }
  // These point into `opts`, which must therefore live until the connection attempt is over.
  std::vector<const char*> k, v;
  for (PQconninfoOption* o = opts; o->keyword; ++o)
    if (o->val && *o->val) {
      k.push_back(o->keyword);
      v.push_back(o->val);
    }
  k.push_back(nullptr);
  v.push_back(nullptr);
  // The final 0 keeps libpq from expanding a database name that looks like a connection string.
  PGconn* c = PQconnectdbParams(k.data(), v.data(), 0);
  for (PQconninfoOption* o = opts; o->keyword; ++o)
    if (o->val) std::memset(o->val, 0, std::strlen(o->val));
  PQconninfoFree(opts);
  if (!c) {
    st = Status::error(kFileSystemError, "Sin memoria para la conexión PostgreSQL");
    return nullptr;
  }
  if (PQstatus(c) != CONNECTION_OK) {
    st = Status::error(kFileNotFound, "No se puede conectar con el servidor PostgreSQL '" + server_name(c) +
                                          "': " + clip_message(PQerrorMessage(c)));
    st.server_lost = true;
    // A failed attempt still owns memory, and the message above had to be built before this frees
    // it.
    PQfinish(c);
    return nullptr;
  }
  st = Status::success();
  return c;
}

StatementSavepoint::StatementSavepoint(PGconn* c) : c_(c) {
  // Only a healthy open transaction gets a savepoint. If the SAVEPOINT itself is refused, active_
  // stays false and the destructor sends nothing.
  if (PQtransactionStatus(c) == PQTRANS_INTRANS) active_ = run(c, "SAVEPOINT zelk_statement").ok();
}

StatementSavepoint::~StatementSavepoint() {
  if (!active_ || PQstatus(c_) != CONNECTION_OK) return;
  // ROLLBACK TO leaves the savepoint defined, so the failure path releases it as well; otherwise
  // one would pile up per failed statement.
  run(c_, failed_ ? "ROLLBACK TO SAVEPOINT zelk_statement; RELEASE SAVEPOINT zelk_statement"
                  : "RELEASE SAVEPOINT zelk_statement");
}

bool is_transaction_control(std::string_view sql) {
  std::size_t i = 0;
  while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\t' || sql[i] == '\r' || sql[i] == '\n')) ++i;
  // The word ends at the first character that is not a letter, so "commit;" gives COMMIT and
  // matches.
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
  for (const char* w :
       {"BEGIN", "START", "COMMIT", "END", "ROLLBACK", "ABORT", "SAVEPOINT", "RELEASE", "PREPARE"})
    if (word == w) return true;
  return false;
}

void cancel_and_drain(PGconn* c) {
  // What has arrived already is read here; a cancel (a connection of its own) only when the server
  // is still sending: most statements left early have been sent whole.
  if (PQstatus(c) == CONNECTION_OK && PQconsumeInput(c)) {
    // While PQisBusy is false PQgetResult does not block; a null here means the statement is over
    // and needs no cancel.
    while (!PQisBusy(c)) {
      PGresult* r = PQgetResult(c);
      if (!r) return;
      PQclear(r);
    }
  }
  if (PQstatus(c) == CONNECTION_OK) {
    if (PGcancel* cancel = PQgetCancel(c)) {
      char err[256];
      // The outcome is not checked: the loop below reads to the end whether rows, a cancel error
      // or nothing follows.
      PQcancel(cancel, err, sizeof err);
      PQfreeCancel(cancel);
    }
  }
  while (PGresult* r = PQgetResult(c)) PQclear(r);
}

}  // namespace rt::data::pg
