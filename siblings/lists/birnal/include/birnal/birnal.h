// BIRNAL: start-up and shut-down of the library, and its selection lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/library.h"

namespace birnal {

void BIRNAL_INIT(rt::ErrorClass* errors, rt::INIClass* ini);
void BIRNAL_KILL();
// The error and INI managers handed to BIRNAL_INIT.
rt::LibraryServices& services();

// Selection lists: no parameters; the starting key in the record buffer, GLOBALREQUEST 4, and on
// GLOBALRESPONSE 1 the chosen row in the buffer (lists/selection_list.h).

// Code tables of the employee, each in its key's order from the code in the buffer on:
// `BIRN:BRWREL` labour relations (REL:REL_LABORAL), `BIRN:BRWRSI` union relations
// (RSI:REL_SINDICAL), `BIRN:BRWCCF` family compensation funds (CCF:CDG_CCF), `BIRN:BRWOFI`
// trades (OFI:OFICIO).
void BIRN_BRWREL();
void BIRN_BRWRSI();
void BIRN_BRWCCF();
void BIRN_BRWOFI();
// The library's lists by exact name ("BIRN:BRWREL"), without regard to case, run on the calling thread;
// false when the library has no list of that name.
bool call(std::string_view name);
// The names of the library's lists.
std::vector<std::string> procedures();

}  // namespace birnal
