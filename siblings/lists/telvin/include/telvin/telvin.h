// TELVIN: start-up and shut-down of the library, and its selection lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/library.h"

namespace telvin {

void TELVIN_INIT(rt::ErrorClass* errors, rt::INIClass* ini);
void TELVIN_KILL();
// The error and INI managers handed to TELVIN_INIT.
rt::LibraryServices& services();

// Selection lists: no parameters; the starting key in the record buffer, GLOBALREQUEST 4, and on
// GLOBALRESPONSE 1 the chosen row in the buffer (lists/selection_list.h).

// `NOM:SLCNOM`: payrolls in NOM:NOMLLAVE order, from NOM:TIPO_NOM (and NOM:CLASE_NOM) on.
void NOM_SLCNOM();
// `NOM:SLCCPR1`: the periods of the payroll in CPR:TIPO_NOM and CPR:CLASE_NOM (of every payroll
// when both are blank) by year, month and period, from CPR:ANO (CPR:MES, CPR:PERIODO) on.
void NOM_SLCCPR1();
// The library's lists by exact name ("NOM:SLCNOM"), without regard to case, run on the calling thread;
// false when the library has no list of that name.
bool call(std::string_view name);
// The names of the library's lists.
std::vector<std::string> procedures();

}  // namespace telvin
