// FOSKA: start-up and shut-down of the library.
#pragma once

#include "rt/library.h"

namespace foska {

void FOSKA_INIT(rt::ErrorClass* errors, rt::INIClass* ini);
void FOSKA_KILL();
// The error and INI managers handed to FOSKA_INIT.
rt::LibraryServices& services();

}  // namespace foska
