// QUENTO: start-up and shut-down of the library, and its selection lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/library.h"

namespace quento {

void QUENTO_INIT(rt::ErrorClass* errors, rt::INIClass* ini);
void QUENTO_KILL();
// The error and INI managers handed to QUENTO_INIT.
rt::LibraryServices& services();

// Selection lists: no parameters; the starting key in the record buffer, GLOBALREQUEST 4, and on
// GLOBALRESPONSE 1 the chosen row in the buffer (lists/selection_list.h).

// `QUENTO:BRWDTS`: the elements of the shared code table DTS:INDICE, from DTS:CODIGO on.
void QUENTO_BRWDTS();
// `QUENTO:BRWDTX`: the elements of code table DTX:INDICE of company DTX:CIA, from DTX:CODIGO on.
void QUENTO_BRWDTX();
// The library's lists by exact name ("QUENTO:BRWDTS"), without regard to case, run on the calling thread;
// false when the library has no list of that name.
bool call(std::string_view name);
// The names of the library's lists.
std::vector<std::string> procedures();

}  // namespace quento
