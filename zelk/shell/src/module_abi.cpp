/*
 * Exposes the library to a host through one constant table of C function pointers: version number,
 * start and stop, catalogue listing, and two ways to run a procedure. The functions here only
 * translate, turning C strings and null pointers into views, and enum results into integer codes.
 */
#include "zelk/module_abi.h"

#include "zelk/library.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

int to_c(CallResult r) {
  switch (r) {
    case CallResult::Done:
      return ZELK_CALL_DONE;
    case CallResult::Unknown:
      return ZELK_CALL_UNKNOWN;
    case CallResult::NotBuilt:
      return ZELK_CALL_NOT_BUILT;
    case CallResult::Stopped:
      return ZELK_CALL_STOPPED;
  }
  // Reached only by a value outside the four enumerators, which then counts as stopped.
  return ZELK_CALL_STOPPED;
}

// The catalogue's views are into string literals, so they end in a zero byte.
const char* c_text(std::string_view s) {
  // An empty view may hold a null pointer, so the host gets "" instead.
  return s.empty() ? "" : s.data();
}

std::size_t count() {
  return procedure_catalog().size();
}

int at(std::size_t index, ZelkProcedureEntry* out) {
  const auto& all = procedure_catalog();
  if (index >= all.size() || !out) return 0;
  const ProcedureInfo& p = all[index];
  out->name = c_text(p.name);
  out->key = c_text(p.key);
  out->module = c_text(p.module);
  out->kind = c_text(kind_name(p.kind));
  out->subsystem = p.subsystem;
  out->exported = p.exported ? 1 : 0;
  // Entry points count as built without asking the table of registered functions.
  out->built = (p.kind == ProcKind::EntryPoint || is_built(p.name)) ? 1 : 0;
  out->argument = p.arg == ArgKind::None ? 0 : p.arg == ArgKind::String ? 1 : 2;
  return 1;
}

int call(const char* name, const char* arg) {
  return to_c(call_procedure(name ? name : "", arg ? arg : ""));
}
int start(const char* name, const char* arg) {
  return to_c(start_procedure(name ? name : "", arg ? arg : ""));
}

const ZelkModule kModule{ZELK_MODULE_ABI, &ZELK_INIT, &ZELK_KILL, &count, &at, &call, &start};

}  // namespace
}  // namespace zelk

extern "C" const ZelkModule* zelk_module(void) {
  return &zelk::kModule;
}
