// RUMDA: start-up and shut-down of the library, and its selection lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/library.h"

namespace rumda {

void RUMDA_INIT(rt::ErrorClass* errors, rt::INIClass* ini);
void RUMDA_KILL();
// The error and INI managers handed to RUMDA_INIT.
rt::LibraryServices& services();

// Selection lists: no parameters; the starting key in the record buffer, GLOBALREQUEST 4, and on
// GLOBALRESPONSE 1 the chosen row in the buffer (lists/selection_list.h).

// `RUMDA:SLCPLT`: the policies of the type named in GLO:TIPOPLT (every policy when it is
// blank) in policy order, from PLT:POLITICA on.
void RUMDA_SLCPLT();
// The library's lists by exact name ("RUMDA:SLCPLT"), without regard to case, run on the calling thread;
// false when the library has no list of that name.
bool call(std::string_view name);
// The names of the library's lists.
std::vector<std::string> procedures();

}  // namespace rumda
