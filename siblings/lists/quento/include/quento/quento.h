// QUENTO: start-up and shut-down of the library.
#pragma once

#include "rt/library.h"

namespace quento {

void QUENTO_INIT(rt::ErrorClass* errors, rt::INIClass* ini);
void QUENTO_KILL();
// The error and INI managers handed to QUENTO_INIT.
rt::LibraryServices& services();

}  // namespace quento
