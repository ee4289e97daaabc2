// What the host finds in libzelk.so after dlopen: one C function, zelk_module(), answering a table
// of entry points. The host includes this header alone; it does not link the library.
#pragma once

#include <cstddef>

namespace rt {
class ErrorClass;
class INIClass;
}  // namespace rt

extern "C" {

// Raised whenever a member changes meaning; the host refuses a library of another version.
#define ZELK_MODULE_ABI 1

// One row of the procedure table. The texts live as long as the library is loaded.
struct ZelkProcedureEntry {
  const char* name;    // "WEL:ACU610R"
  const char* key;     // ProcedureKey as stored, "" for the entry points
  const char* module;  // layout module, "" when none
  const char* kind;    // "report", "window", "menu", ...
  int subsystem;
  int exported;  // 0: internal
  int built;     // 0: not in this build
  int argument;  // 0 none, 1 one STRING, 2 the two managers of ZELK:INIT
};

// Outcomes of call and start.
enum ZelkCallResult {
  ZELK_CALL_DONE = 0,
  ZELK_CALL_UNKNOWN = 1,
  ZELK_CALL_NOT_BUILT = 2,
  ZELK_CALL_STOPPED = 3
};

struct ZelkModule {
  int abi;                                                  // ZELK_MODULE_ABI
  void (*init)(rt::ErrorClass* errors, rt::INIClass* ini);  // ZELK:INIT
  void (*kill)();                                           // ZELK:KILL
  std::size_t (*procedure_count)();
  // Row `index` (0-based) into `out`; 0 when there is no such row.
  int (*procedure_at)(std::size_t index, ZelkProcedureEntry* out);
  // Runs a procedure by name on the calling thread and returns when it ends.
  int (*call)(const char* name, const char* argument);
  // Starts a procedure by name on a new thread and does not wait.
  int (*start)(const char* name, const char* argument);
};

const ZelkModule* zelk_module(void);
typedef const ZelkModule* (*ZelkModuleFunction)(void);

}  // extern "C"
