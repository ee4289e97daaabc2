/*
 * Connects the fixed catalogue of procedure names with the functions registered for them at run
 * time. A name missing from the catalogue is unknown, while a catalogued name with no function is
 * not built, and callers get a different result for each. A procedure runs either on the caller's
 * thread or on a new one, and both ways end in call_procedure, which turns exceptions into a
 * reported stop.
 */
#include "zelk/procedures.h"

#include <map>
#include <mutex>
#include <stdexcept>

#include "rt/text.h"
#include "rt/thread.h"
#include "rt/ui/display.h"

namespace zelk {
namespace {

struct Table {
  std::mutex m;
  std::map<std::string, ProcedureFn> built;  // by upper-cased name
};

// A function-local static is made on first use, so registrations run by other files' static
// initialisers find it ready.
Table& table() {
  static Table t;
  return t;
}

// Returns a copy, so the lock is already released when the procedure runs and that procedure may
// look up or start others.
ProcedureFn lookup(std::string_view name) {
  auto& t = table();
  std::lock_guard lock(t.m);
  auto it = t.built.find(rt::upper(name));
  return it == t.built.end() ? ProcedureFn{} : it->second;
}

}  // namespace

std::string_view kind_name(ProcKind k) {
  switch (k) {
    case ProcKind::Menu:
      return "menu";
    case ProcKind::Window:
      return "window";
    case ProcKind::SelectionList:
      return "selection list";
    case ProcKind::Form:
      return "form";
    case ProcKind::Report:
      return "report";
    case ProcKind::Routine:
      return "no-window routine";
    case ProcKind::EntryPoint:
      return "entry point";
  }
  return "?";
}

const ProcedureInfo* find_procedure(std::string_view name) {
  // Only the wanted name is upper-cased, so a catalogue name must be in upper case to be found.
  std::string key = rt::upper(rt::clip(rt::trim_left(name)));
  for (auto& p : procedure_catalog())
    if (p.name == key) return &p;
  return nullptr;
}

void register_procedure(std::string_view name, ProcedureFn fn) {
  if (!find_procedure(name)) throw std::logic_error("procedure not in the catalogue: " + std::string(name));
  auto& t = table();
  std::lock_guard lock(t.m);
  // Registering a name again replaces its earlier function.
  t.built[rt::upper(name)] = std::move(fn);
}

bool is_built(std::string_view name) {
  return static_cast<bool>(lookup(name));
}

CallResult call_procedure(std::string_view name, std::string_view arg) {
  if (!find_procedure(name)) return CallResult::Unknown;
  ProcedureFn fn = lookup(name);
  if (!fn) return CallResult::NotBuilt;
  try {
    fn(arg);
  } catch (const rt::RuntimeStop& e) {
    rt::report_stop(e.code(), e.what());
    return CallResult::Stopped;
  } catch (const std::exception& e) {
    rt::report_stop(0, e.what());
    return CallResult::Stopped;
  }
  return CallResult::Done;
}

CallResult start_procedure(std::string_view name, std::string_view arg, std::function<void()> prepare) {
  if (!find_procedure(name)) return CallResult::Unknown;
  if (!is_built(name)) return CallResult::NotBuilt;
  // The views may point to text that is gone once the caller returns, so the new thread gets its
  // own strings.
  std::string n(name), a(arg);
  auto body = [n, a, prepare = std::move(prepare)] {
    if (prepare) prepare();
    // The result is dropped here: Done from start_procedure means that the thread started, not
    // that the procedure succeeded.
    call_procedure(n, a);
  };
  if (!rt::start_thread(std::move(body), 25000)) return CallResult::Stopped;
  return CallResult::Done;
}

std::string not_built_text(std::string_view name) {
  const ProcedureInfo* p = find_procedure(name);
  std::string shown = p ? std::string(p->name) : rt::clip(name);
  return shown + " no está disponible: este procedimiento aún no forma parte de esta versión de ZELK.";
}

void tell_not_built(std::string_view name) {
  rt::ui::message(not_built_text(name), "ZELK", rt::ui::Icon::Exclamation, rt::ui::ButtonOk);
}

// Turns "welk:Mnu" into "welk_Mnu"; letter case is kept.
std::string document_key(std::string_view procedure_key) {
  std::string s(procedure_key);
  for (char& c : s)
    if (c == ':') c = '_';
  return s;
}

}  // namespace zelk
