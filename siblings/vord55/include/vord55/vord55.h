// VORD55, the payroll data library: its tables, globals and queues, and its start and end.
#pragma once

#include "rt/error.h"
#include "rt/ini.h"
#include "vord55/files.h"
#include "vord55/globals.h"
#include "vord55/schema.h"
#include "vord55/tables_payroll.h"
#include "vord55/tables_reference.h"
#include "vord55/tables_work.h"

namespace vord55 {

// VORD55:INIT: the error manager (may be null) goes to every file manager of the calling thread
// and becomes the one of file managers made later on other threads. Only the first call acts
// until VORD55_KILL. The INI manager is not used by the data library.
void VORD55_INIT(rt::ErrorClass* errors, rt::INIClass* ini);
// VORD55:KILL: closes the calling thread's files and its connection, forgets the error manager.
void VORD55_KILL();

}  // namespace vord55
