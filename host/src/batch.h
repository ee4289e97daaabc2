// One procedure run on the headless Display: the destination dialog and the preview answered
// from the options, what was shown and written printed, and an exit code that says whether the
// procedure completed.
//
// What a batch run answers, by window and control name:
//   the destination dialog (procedure "O_GETDEV"): choose "?KEP:DESTINO" the radio
//     "?Destino:<dest>" (Pantalla unless --dest), type "?KEP:TMPFILE" with --tmpfile, press "?Aceptar"
//   the preview (procedure = the report's name): with --export, the command "Exportacion", then
//     the exporter (procedure "KEP55:WINEXPEXCEL"): choose "?Formato", press "?Exportar"; then
//     "print" with --print or --dest Disco, else close
// A --script file comes first: its scenes take the windows before these.
#pragma once

#include "module.h"
#include "options.h"
#include "rt/ui/headless.h"
#include "setup.h"

namespace host {

// Exit codes of the program.
inline constexpr int kExitDone = 0;
inline constexpr int kExitNotCompleted = 1;  // cancelled, no right, stopped, or the end was asked
inline constexpr int kExitUsage = 2;         // the command line, an unknown or internal name
inline constexpr int kExitNotBuilt = 3;      // the procedure is not in this build
inline constexpr int kExitSetup = 4;         // settings, database or library
inline constexpr int kExitWithErrors = 5;    // completed, but an output was not delivered or an error was told
inline constexpr int kExitSignal = 128;      // + the signal's number: stopped by SIGINT, SIGTERM or SIGHUP

// The cause of the stop asked when the time of a run is over (rt::request_stop).
inline constexpr int kTimeoutStop = -1;

// The script a batch run follows for `procedure`; `error` set when --script cannot be read.
rt::ui::Script batch_script(const Options& o, const Procedure& procedure, std::string& error);

int run_batch(const Options& o, ModuleLibrary& module, const Procedure& procedure, const Setup& setup);

}  // namespace host
