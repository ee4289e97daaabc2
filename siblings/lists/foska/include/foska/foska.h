// FOSKA: start-up and shut-down of the library, and its selection lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/library.h"

namespace foska {

void FOSKA_INIT(rt::ErrorClass* errors, rt::INIClass* ini);
void FOSKA_KILL();
// The error and INI managers handed to FOSKA_INIT.
rt::LibraryServices& services();

// Selection lists: no parameters; the starting key in the record buffer, GLOBALREQUEST 4, and on
// GLOBALRESPONSE 1 the chosen row in the buffer (lists/selection_list.h).

// `FSK:SLCCPT`: concepts in CPT:CPTLLAVE order, from CPT:CONCEPTO on.
void FSK_SLCCPT();
// `FSK:SLCEMPN` and `FSK:SLCEMP`: employees in EMP:EMPLLAVE order with surname and names, from
// EMP:EMPLEADO on (the same list under two names and layouts).
void FSK_SLCEMPN();
void FSK_SLCEMP();
// `FSK:BRWAGC`: concept groupings in AGC:AGCLLAVE order, from AGC:AGRUPACION on.
void FSK_BRWAGC();
// The library's lists by exact name ("FSK:SLCCPT"), without regard to case, run on the calling thread;
// false when the library has no list of that name.
bool call(std::string_view name);
// The names of the library's lists.
std::vector<std::string> procedures();

}  // namespace foska
