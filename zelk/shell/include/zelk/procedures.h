// The module's procedure table: every procedure under its exact name. The menu, other
// procedures and the host look procedures up here; each procedure's source file registers its
// entry once.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

enum class ProcKind { Menu, Window, SelectionList, Form, Report, Routine, EntryPoint };
enum class ArgKind { None, String, Managers };

struct ProcedureInfo {
  std::string_view name;    // "WEL:ACU610R"
  std::string_view key;     // ProcedureKey as stored: "wel:acu610r" (empty for the entry points)
  std::string_view module;  // layout module "ZELK008" (routines have no layout file)
  ProcKind kind;
  int subsystem;
  bool exported;
  ArgKind arg;
};

std::string_view kind_name(ProcKind k);
const std::vector<ProcedureInfo>& procedure_catalog();
// By exact name, without regard to case; nullptr when the module has no such procedure.
const ProcedureInfo* find_procedure(std::string_view name);

// The procedure's body; the argument is the STRING parameter of the two procedures that take
// one, empty for the others.
using ProcedureFn = std::function<void(std::string_view arg)>;

// Registers a built procedure. Names must be in the catalogue.
void register_procedure(std::string_view name, ProcedureFn fn);
struct ProcedureRegistration {
  ProcedureRegistration(const char* name, ProcedureFn fn) { register_procedure(name, std::move(fn)); }
};
bool is_built(std::string_view name);

enum class CallResult { Done, Unknown, NotBuilt, Stopped };
// Runs the procedure on the calling thread, as a window calls its report. A runtime stop inside
// it ends the procedure and is reported, never passed on.
CallResult call_procedure(std::string_view name, std::string_view arg = {});
// Starts the procedure on a new thread (stack of 25000 bytes asked) and does not wait. `prepare`,
// when given, runs first on the new thread: what the starter hands the procedure for that run.
CallResult start_procedure(std::string_view name, std::string_view arg = {},
                           std::function<void()> prepare = {});

// What the user is told when a procedure that the menu or a window names is not in this build.
std::string not_built_text(std::string_view name);
// Shows that text in a message box on the calling thread and waits for the answer.
void tell_not_built(std::string_view name);

// The DocumentKey: the ProcedureKey with every ":" replaced by "_".
std::string document_key(std::string_view procedure_key);

}  // namespace zelk
