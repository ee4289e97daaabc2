// System variables (VSV) and concept variables (CVR), read through the calling thread's
// connection with every value bound.
#include <memory>
#include <mutex>
#include <set>

#include "pasko/pasko.h"
#include "report.h"
#include "rt/data/connection.h"
#include "vord55/tables_payroll.h"
#include "vord55/tables_reference.h"

namespace pasko {

namespace {

using rt::data::Status;
using rt::data::Step;

// Ids whose creation failed: reported once, not tried again at every call.
struct Refused {
  // Guards the ids, which every thread shares and which are kept until the process ends.
  std::mutex m;
  std::set<std::string> ids;
};
Refused& refused() {
  static Refused r;
  return r;
}

// Matches without regard to case but prefers the exact spelling: looking for "TOPE" among "Tope"
// and "TOPE", the first value is held only until the exact row turns up. Success with `found`
// false means there is no such row.
Status read_variable(const std::string& id, std::string& value, bool& found) {
  found = false;
  Status st;
  auto c = rt::data::thread_connection(st);
  if (!c) return st;
  auto cur = c->prepare("SELECT IDVARIABLE, VALOR FROM VSV WHERE UPPER(IDVARIABLE) = ?", st);
  if (!cur) return st;
  cur->bind_text(0, rt::upper(id));
  for (;;) {
    Step s = cur->step();
    if (s == Step::End) return Status::success();
    if (s == Step::Error) return cur->status();
    bool exact = rt::clip(std::string(cur->column_text(0))) == id;
    if (!found || exact) value = rt::clip(std::string(cur->column_text(1)));
    found = true;
    if (exact) return Status::success();
  }
}

Status create_variable(const std::string& id, std::string_view description, std::string_view type,
                       std::string_view value) {
  Status st;
  auto c = rt::data::thread_connection(st);
  if (!c) return st;
  auto cur = c->prepare("INSERT INTO VSV (IDVARIABLE, DESCRIPCION, TIPO, VALOR) VALUES (?, ?, ?, ?)", st);
  if (!cur) return st;
  // The sizes are taken by position, so the table definition must keep its columns in the order of
  // this INSERT. The id is not cut here because LEERVSV has already done it.
  const auto& cols = vord55::VSV_Record::table().columns();
  cur->bind_text(0, id);
  cur->bind_text(1, rt::cut(rt::clip(description), cols[1].size));
  cur->bind_text(2, rt::cut(rt::clip(type), cols[2].size));
  cur->bind_text(3, rt::cut(rt::clip(value), cols[3].size));
  if (cur->step() == Step::Error) return cur->status();
  return Status::success();
}

}  // namespace

// Returns the stored value, or creates the missing variable with the default and returns that. A
// failed read or creation also gives the default, so the caller cannot tell these cases apart from
// the result.
std::string LEERVSV(std::string_view id, rt::BYTE, std::string_view description, std::string_view type,
                    std::string_view default_value, std::string_view, std::string_view) {
  // Cut to the column's size before both the lookup and the insert, so that a long id finds the
  // row it was stored under.
  const std::string key = rt::cut(rt::clip(rt::trim_left(id)), vord55::VSV_Record::table().columns()[0].size);
  // Cut like the stored value, so the call that creates the variable returns the same text as
  // later calls that read it.
  const std::string fallback =
      rt::cut(rt::clip(default_value), vord55::VSV_Record::table().columns()[3].size);
  if (key.empty()) return fallback;
  std::string value;
  bool found = false;
  if (Status st = read_variable(key, value, found); !st.ok()) {
    detail::report(st.code, "No se pudo leer la variable del sistema " + key + ": " + st.message(), "VSV");
    return fallback;
  }
  if (found) return value;
  {
    // The lock covers only the lookup and is released before the insert. As the table was read
    // first, a refused id that has since been created elsewhere is still found.
    Refused& r = refused();
    std::lock_guard lock(r.m);
    if (r.ids.count(key)) return fallback;
  }
  if (Status st = create_variable(key, description, type, fallback); !st.ok()) {
    // Another thread may have made it in between.
    if (read_variable(key, value, found).ok() && found) return value;
    {
      Refused& r = refused();
      std::lock_guard lock(r.m);
      r.ids.insert(key);
    }
    detail::report(st.code, "No se pudo crear la variable del sistema " + key + ": " + st.message(), "VSV");
  }
  return fallback;
}

namespace {

// CVR:DATO of the concept's variable (codes already clipped); false when CVR cannot be read, with
// the failure reported.
bool read_concept_variable(const std::string& code, const std::string& name, std::string& value) {
  value.clear();
  Status st;
  auto c = rt::data::thread_connection(st);
  std::unique_ptr<rt::data::Cursor> cur;
  if (c)
    cur = c->prepare(
        "SELECT DATO FROM CVR WHERE UPPER(CONCEPTO) = ? AND UPPER(VARIABLE_) = ? ORDER BY RELACION, "
        "ARGUMENTO",
        st);
  if (cur) {
    cur->bind_text(0, rt::upper(code));
    cur->bind_text(1, rt::upper(name));
    // Only the first row in RELACION, ARGUMENTO order counts. No row at all leaves the value empty
    // and still returns true, since a missing variable is an answer and not a failure.
    Step s = cur->step();
    if (s == Step::Row) value = rt::clip(std::string(cur->column_text(0)));
    if (s != Step::Error) return true;
    // Without a cursor, `st` already holds the connection or prepare failure; a failed step has to
    // be fetched from the cursor.
    st = cur->status();
  }
  detail::report(
      st.code, "No se pudo leer la variable " + name + " del concepto " + code + ": " + st.message(), "CVR");
  return false;
}

}  // namespace

// Reads the database at each call, unlike ConceptVariables, and returns an empty text both for a
// missing variable and for a failed read.
std::string VARCPTGEN(std::string_view concept_code, std::string_view, std::string_view,
                      std::string_view variable, rt::BYTE) {
  const std::string code = rt::clip(rt::trim_left(concept_code)), name = rt::clip(rt::trim_left(variable));
  if (code.empty() || name.empty()) return {};
  std::string value;
  read_concept_variable(code, name, value);
  return value;
}

// The separator keeps different pairs apart: without it "A" with "BC" and "AB" with "C" would be
// the same question.
std::string ConceptVariables::question(std::string_view concept_code, std::string_view variable) {
  std::string asked;
  asked.reserve(concept_code.size() + variable.size() + 1);
  asked.append(concept_code).push_back('\x1f');
  asked.append(variable);
  return asked;
}

// True only after get has recorded an answer for these exact texts; blank codes and failed reads
// stay unsettled.
bool ConceptVariables::settled(std::string_view concept_code, std::string_view variable) const {
  return asked_.contains(question(concept_code, variable));
}

// Looks first for the texts as given, which saves trimming and upper-casing on repeated questions,
// then for their normalised form in answers_. Only when both miss is CVR read.
const std::string& ConceptVariables::get(std::string_view concept_code, std::string_view variable) {
  std::string asked = question(concept_code, variable);
  if (auto it = asked_.find(asked); it != asked_.end()) return *it->second;
  // Static because a reference to it is returned and must outlive the call.
  static const std::string blank;
  const std::string code = rt::clip(rt::trim_left(concept_code)), name = rt::clip(rt::trim_left(variable));
  if (code.empty() || name.empty()) return blank;
  // Codes that differ only in case or blanks are one row of CVR: read once.
  const std::string key = rt::upper(code) + '\x1f' + rt::upper(name);
  auto known = answers_.find(key);
  if (known == answers_.end()) {
    std::string value;
    if (!read_concept_variable(code, name, value)) return blank;  // asked again next time
    known = answers_.emplace(key, std::move(value)).first;
  }
  // Stores a pointer into answers_, so an entry there must keep its address for as long as asked_
  // refers to it.
  asked_.emplace(std::move(asked), &known->second);
  return known->second;
}

// Both go together because asked_ points into answers_; references that get returned from answers_
// must not be used afterwards.
void ConceptVariables::clear() {
  asked_.clear();
  answers_.clear();
}

}  // namespace pasko
