// TELVIN: start-up and shut-down of the library.
#pragma once

#include "rt/library.h"

namespace telvin {

void TELVIN_INIT(rt::ErrorClass* errors, rt::INIClass* ini);
void TELVIN_KILL();
// The error and INI managers handed to TELVIN_INIT.
rt::LibraryServices& services();

}  // namespace telvin
