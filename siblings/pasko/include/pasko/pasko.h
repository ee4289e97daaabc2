// PASKO, the calculation library: start-up and shut-down.
#pragma once

#include "rt/library.h"

namespace pasko {

void PASKO_INIT(rt::ErrorClass* errors, rt::INIClass* ini);
void PASKO_KILL();
rt::LibraryServices& services();

}  // namespace pasko
