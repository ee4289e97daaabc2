// Reads and writes of the rights store. Every value is a bound parameter; names are compared in
// their kept form (store_key) against the upper-cased column, so rows written by hand in another
// case still match.
#include <cstdint>
#include <functional>
#include <memory>

#include "kep55/rights.h"
#include "rt/data/connection.h"

namespace kep55 {

using rt::data::Connection;
using rt::data::Cursor;
using rt::data::Status;
using rt::data::Step;

namespace {

// The implicit constructors let one braced list mix texts and numbers, as in `{u, rule.slot,
// from}`, while `is_int` records which kind `bind` must send.
struct Param {
  bool is_int = false;
  std::string text;
  std::int64_t number = 0;
  Param(std::string t) : text(std::move(t)) {}        // NOLINT(implicit)
  Param(const char* t) : text(t) {}                   // NOLINT(implicit)
  Param(std::int64_t n) : is_int(true), number(n) {}  // NOLINT(implicit)
  Param(int n) : is_int(true), number(n) {}           // NOLINT(implicit)
};

// Positions count from 0 and follow the order of the `?` marks, so a parameter list must be kept
// in step with its SQL text.
void bind(Cursor& cur, const std::vector<Param>& params) {
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (params[i].is_int)
      cur.bind_int(static_cast<int>(i), params[i].number);
    else
      cur.bind_text(static_cast<int>(i), params[i].text);
  }
}

// Runs a statement; `row` sees each row. Without `row` the statement is one without rows.
Status run(Connection& c, std::string_view sql, const std::vector<Param>& params,
           const std::function<void(Cursor&)>& row = {}) {
  Status st;
  auto cur = c.prepare(sql, st);
  if (!cur) return st;
  bind(*cur, params);
  for (;;) {
    Step s = cur->step();
    if (s == Step::End) return Status::success();
    if (s == Step::Error) return cur->status();
    if (row) row(*cur);
  }
}

// For the reads, which use the calling thread's connection. The writes take a connection from
// their caller instead.
Status run_here(std::string_view sql, const std::vector<Param>& params,
                const std::function<void(Cursor&)>& row) {
  Status st;
  std::shared_ptr<Connection> c = rt::data::thread_connection(st);
  if (!c) return st;
  return run(*c, sql, params, row);
}

std::string text_at(Cursor& cur, int i) {
  return rt::clip(std::string(cur.column_text(i)));
}
rt::BYTE flag_at(Cursor& cur, int i) {
  return cur.column_int(i) ? 1 : 0;
}

// Several statements as one: all of them, or none.
Status in_transaction(Connection& c, const std::function<Status()>& body) {
  // If BEGIN fails, the body does not run and there is nothing to undo.
  if (Status st = c.exec("BEGIN"); !st.ok()) return st;
  Status st = body();
  if (!st.ok()) {
    // The body's status is returned, not that of the ROLLBACK, so the caller learns the original
    // cause.
    c.exec("ROLLBACK");
    return st;
  }
  st = c.exec("COMMIT");
  // A failed COMMIT may leave the transaction open, which would catch later statements on the same
  // connection.
  if (!st.ok()) c.exec("ROLLBACK");
  return st;
}

}  // namespace

// The one form in which names are compared and written: " ventas" and "Ventas" both become
// "VENTAS". A query that skipped it would miss rows, because the columns are compared in upper
// case.
std::string store_key(std::string_view name) {
  return rt::upper(rt::clip(rt::trim_left(name)));
}

// Success means that the store could be read, not that the right exists; callers must also look at
// `out.granted`. An empty user or procedure gives success with nothing granted, and so does a user
// who has no row in KUS.
Status find_rights(std::string_view user, std::string_view application, std::string_view procedure,
                   Rights& out) {
  out = {};
  const std::string u = store_key(user), p = store_key(procedure);
  if (u.empty() || p.empty()) return Status::success();
  bool own = false;
  Status st = run_here(
      "SELECT KDE.PROCEDIMIENTO, KDE.A_ADI, KDE.A_MOD, KDE.A_BOR, KDE.A_VERONLY FROM KDE"
      " WHERE UPPER(KDE.USUARIO) = ? AND UPPER(KDE.APLICACION) = ?"
      " AND (UPPER(KDE.PROCEDIMIENTO) = ? OR KDE.PROCEDIMIENTO = '*')"
      " AND EXISTS (SELECT 1 FROM KUS WHERE UPPER(KUS.USUARIO) = ?)",
      {u, store_key(application), p, u}, [&](Cursor& cur) {
        bool this_own = text_at(cur, 0) != "*";
        // The query sets no order, so both cases are handled. If "*" comes first, `own` is false
        // and the procedure's row replaces it; if the procedure's row comes first, `own` is true
        // and "*" is skipped. The flags are not merged: a procedure row with A_BOR 0 wins over a
        // "*" row with 1.
        if (out.granted && (own || !this_own)) return;  // the procedure's own right wins over "*"
        out = {true, flag_at(cur, 1), flag_at(cur, 2), flag_at(cur, 3), flag_at(cur, 4)};
        own = this_own;
      });
  // The error may come after a row was already taken, so a partly read grant is withdrawn.
  if (!st.ok()) out = {};
  return st;
}

Status has_control_rules(std::string_view application, std::string_view procedure, bool& out) {
  out = false;
  return run_here("SELECT 1 FROM KSC WHERE UPPER(APLICACION) = ? AND UPPER(PROCEDIMIENTO) = ?",
                  {store_key(application), store_key(procedure)}, [&](Cursor&) { out = true; });
}

// `found` tells a missing rule from one with empty values. If several rows match, the first one
// read is kept.
Status find_control_rule(std::string_view application, std::string_view procedure, std::string_view control,
                         std::string_view group, ControlRule& out, bool& found) {
  found = false;
  out = {store_key(control), "", ""};
  return run_here(
      "SELECT SCCNOEJEC, SCCVER FROM KSC WHERE UPPER(APLICACION) = ? AND UPPER(PROCEDIMIENTO) = ?"
      " AND UPPER(CONTROL) = ? AND UPPER(GRUPO) = ?",
      {store_key(application), store_key(procedure), store_key(control), store_key(group)}, [&](Cursor& cur) {
        if (found) return;
        found = true;
        out.sccnoejec = text_at(cur, 0);
        out.sccver = text_at(cur, 1);
      });
}

Status control_rules(std::string_view application, std::string_view procedure, std::string_view group,
                     std::vector<ControlRule>& out) {
  out.clear();
  return run_here(
      "SELECT CONTROL, SCCNOEJEC, SCCVER FROM KSC WHERE UPPER(APLICACION) = ? AND UPPER(PROCEDIMIENTO) = ?"
      " AND UPPER(GRUPO) = ? ORDER BY CONTROL",
      {store_key(application), store_key(procedure), store_key(group)}, [&](Cursor& cur) {
        // Control names are returned as keys, which the editor relies on when it matches them to
        // its own list.
        out.push_back({store_key(text_at(cur, 0)), text_at(cur, 1), text_at(cur, 2)});
      });
}

namespace {

// An empty value and "0" both mean no restriction; such a rule is represented by having no row.
bool is_rule(const ControlRule& r) {
  std::string n = rt::clip(rt::trim_left(r.sccnoejec));
  return !n.empty() && n != "0";
}

// The arguments name the group before the control, while the SQL has the control first; the list
// below puts them in the order of the `?` marks.
Status delete_rule(Connection& c, const std::string& app, const std::string& proc, const std::string& group,
                   const std::string& control) {
  return run(c,
             "DELETE FROM KSC WHERE UPPER(APLICACION) = ? AND UPPER(PROCEDIMIENTO) = ? AND UPPER(CONTROL) = ?"
             " AND UPPER(GRUPO) = ?",
             {app, proc, control, group});
}

// The two values are trimmed before being cut to one character, since cutting " D" first would
// keep the space.
Status insert_rule(Connection& c, const std::string& app, const std::string& proc, const std::string& group,
                   const ControlRule& r) {
  return run(c,
             "INSERT INTO KSC (APLICACION, PROCEDIMIENTO, CONTROL, GRUPO, SCCNOEJEC, SCCVER)"
             " VALUES (?, ?, ?, ?, ?, ?)",
             {app, proc, store_key(r.control), group, rt::cut(rt::clip(rt::trim_left(r.sccnoejec)), 1),
              rt::cut(rt::upper(rt::clip(rt::trim_left(r.sccver))), 1)});
}

}  // namespace

// Each rule replaces its old row by a delete and then an insert, so repeated saves leave no
// duplicates. {X, "0", ""} just deletes the row for X. Controls absent from `rules` keep what they
// have, and a failure midway restores the group's earlier rules.
Status save_control_rules(Connection& c, std::string_view application, std::string_view procedure,
                          std::string_view group, const std::vector<ControlRule>& rules) {
  const std::string app = store_key(application), proc = store_key(procedure), grp = store_key(group);
  return in_transaction(c, [&]() {
    for (const ControlRule& r : rules) {
      if (Status st = delete_rule(c, app, proc, grp, store_key(r.control)); !st.ok()) return st;
      if (is_rule(r))
        if (Status st = insert_rule(c, app, proc, grp, r); !st.ok()) return st;
    }
    return Status::success();
  });
}

Status group_names(std::vector<std::string>& out) {
  out.clear();
  return run_here("SELECT GRUPO FROM KGR ORDER BY GRUPO", {},
                  [&](Cursor& cur) { out.push_back(store_key(text_at(cur, 0))); });
}

// An unknown user gives success with an empty `out`, so the status alone does not show whether the
// user exists.
Status user_group(std::string_view user, std::string& out) {
  out.clear();
  return run_here("SELECT GRUPO FROM KUS WHERE UPPER(USUARIO) = ?", {store_key(user)},
                  [&](Cursor& cur) { out = store_key(text_at(cur, 0)); });
}

Status visibility_rules(std::string_view user, std::vector<VisibilityRule>& out) {
  out.clear();
  return run_here("SELECT CASILLA, DESDE, HASTA FROM KVS WHERE UPPER(USUARIO) = ? ORDER BY CASILLA, DESDE",
                  {store_key(user)}, [&](Cursor& cur) {
                    out.push_back({static_cast<int>(cur.column_int(0)), rt::upper(text_at(cur, 1)),
                                   rt::upper(text_at(cur, 2))});
                  });
}

// The old row is deleted and a new one written in one transaction, so a failed insert does not
// lose the user. Name and group are both replaced, which means that the caller must pass the two
// of them.
Status put_user(Connection& c, std::string_view user, std::string_view name, std::string_view group) {
  const std::string u = store_key(user);
  return in_transaction(c, [&]() {
    if (Status st = run(c, "DELETE FROM KUS WHERE UPPER(USUARIO) = ?", {u}); !st.ok()) return st;
    return run(c, "INSERT INTO KUS (USUARIO, NOMBRE, GRUPO) VALUES (?, ?, ?)",
               {u, rt::cut(rt::clip(name), 60), store_key(group)});
  });
}

Status put_group(Connection& c, std::string_view group, std::string_view description) {
  const std::string g = store_key(group);
  return in_transaction(c, [&]() {
    if (Status st = run(c, "DELETE FROM KGR WHERE UPPER(GRUPO) = ?", {g}); !st.ok()) return st;
    return run(c, "INSERT INTO KGR (GRUPO, DESCRIPCION) VALUES (?, ?)",
               {g, rt::cut(rt::clip(description), 60)});
  });
}

Status put_rights(Connection& c, std::string_view user, std::string_view application,
                  std::string_view procedure, const Rights& r) {
  const std::string u = store_key(user), a = store_key(application), p = store_key(procedure);
  return in_transaction(c, [&]() {
    if (Status st = run(c,
                        "DELETE FROM KDE WHERE UPPER(USUARIO) = ? AND UPPER(APLICACION) = ?"
                        " AND UPPER(PROCEDIMIENTO) = ?",
                        {u, a, p});
        !st.ok())
      return st;
    // A right that is not granted is stored as no row at all, so passing `granted` as false
    // revokes an existing one.
    if (!r.granted) return Status::success();
    return run(c,
               "INSERT INTO KDE (USUARIO, APLICACION, PROCEDIMIENTO, A_ADI, A_MOD, A_BOR, A_VERONLY)"
               " VALUES (?, ?, ?, ?, ?, ?, ?)",
               {u, a, p, r.adi ? 1 : 0, r.mod ? 1 : 0, r.bor ? 1 : 0, r.veronly ? 1 : 0});
  });
}

Status put_control_rule(Connection& c, std::string_view application, std::string_view procedure,
                        std::string_view group, const ControlRule& rule) {
  return save_control_rules(c, application, procedure, group, {rule});
}

// User, slot and `from` together identify a rule, so one slot can hold several ranges. Saving the
// same start again replaces its end: slot 3 from A to F, then from A to M, leaves just A to M.
Status put_visibility_rule(Connection& c, std::string_view user, const VisibilityRule& rule) {
  if (rule.slot < 1 || rule.slot > 20)
    return Status::error(rt::data::kInvalidStatement, "casilla de visibilidad fuera de 1..20");
  // `from` is upper-cased and cut before the delete, so that the delete looks for the same value
  // the insert writes; with the uncut text, a long start would not find its own earlier row.
  const std::string u = store_key(user), from = rt::cut(rt::upper(rt::clip(rule.from)), 20);
  return in_transaction(c, [&]() {
    if (Status st = run(c, "DELETE FROM KVS WHERE UPPER(USUARIO) = ? AND CASILLA = ? AND DESDE = ?",
                        {u, rule.slot, from});
        !st.ok())
      return st;
    return run(c, "INSERT INTO KVS (USUARIO, CASILLA, DESDE, HASTA) VALUES (?, ?, ?, ?)",
               {u, rule.slot, from, rt::cut(rt::upper(rt::clip(rule.to)), 20)});
  });
}

}  // namespace kep55
