// BIRNAL: start-up and shut-down of the library.
#pragma once

#include "rt/library.h"

namespace birnal {

void BIRNAL_INIT(rt::ErrorClass* errors, rt::INIClass* ini);
void BIRNAL_KILL();
// The error and INI managers handed to BIRNAL_INIT.
rt::LibraryServices& services();

}  // namespace birnal
