// RUMDA: start-up and shut-down of the library.
#pragma once

#include "rt/library.h"

namespace rumda {

void RUMDA_INIT(rt::ErrorClass* errors, rt::INIClass* ini);
void RUMDA_KILL();
// The error and INI managers handed to RUMDA_INIT.
rt::LibraryServices& services();

}  // namespace rumda
