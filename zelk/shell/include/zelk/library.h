// The library's entry into the host process: its service objects, the managers in use, ZELK:INIT
// and ZELK:KILL, and what happens when the library is loaded and unloaded.
#pragma once

#include "rt/error.h"
#include "rt/ini.h"
#include "rt/translator.h"

namespace zelk {

// One copy each for the whole process, made when the library is loaded.
rt::ErrorClass& OwnErrors();
rt::INIClass& OwnIni();
rt::TranslatorClass& ModuleTranslator();

// The error manager and INI manager in use; null before loading and after unloading.
rt::ErrorClass* CurrentErrors();
rt::INIClass* CurrentIni();

// The calling thread's error status: made when a thread starts, destroyed when it ends.
rt::ErrorStatusClass& ThreadErrorStatus();

// ZELK:INIT: only the first call acts, also after ZELK:KILL. A given manager becomes current; the
// calling thread's file managers report to CurrentErrors; then VORD55, BIRNAL, TELVIN, FOSKA,
// PASKO and RUMDA are started with the two arguments as given (null included).
void ZELK_INIT(rt::ErrorClass* errors, rt::INIClass* ini);
// ZELK:KILL: only the first call acts; stops the same six libraries in the same order. The
// library's own objects, globals and queues stay.
void ZELK_KILL();

// Run once when the library is loaded and unloaded (the library does this itself).
void DllGlobalInit();
void DllGlobalTerm();

}  // namespace zelk
