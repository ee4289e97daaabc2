// PASKO, the calculation library: SQL literals, system and concept variables, the row
// visibility of the current user, the employee's salary history; and its start and end.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "rt/library.h"
#include "rt/text.h"

namespace pasko {

void PASKO_INIT(rt::ErrorClass* errors, rt::INIClass* ini);
void PASKO_KILL();
rt::LibraryServices& services();

// The value as a quoted literal of the active database, to be pasted into SQL text and view
// filters: trailing blanks removed (as every text is stored and compared), each quote doubled.
// No value can end the literal. A value holding a NUL cannot be written as a literal: the answer
// is then NULL, which no comparison matches, and the refusal is reported to PASKO's error manager.
std::string FNSQLFMT(std::string_view value);

// The value of the system variable `id` in VSV (the stored text, up to 255 characters). A
// variable that is missing is created with the description, type word and default given, and
// the default is the answer. The flag byte and the two further texts are taken and not used: the
// value is read from the database at every call. When the table cannot be read or written the
// default is the answer and the error goes to PASKO's error manager.
std::string LEERVSV(std::string_view id, rt::BYTE flag, std::string_view description, std::string_view type,
                    std::string_view default_value, std::string_view extra1 = {},
                    std::string_view extra2 = {});

// The concept's variable `variable` from CVR (CVR:DATO of the concept's row of that variable, the
// first in key order); blank when the concept has none. The two texts ("No", "No") and the byte
// are taken and not used.
std::string VARCPTGEN(std::string_view concept_code, std::string_view relation, std::string_view argument,
                      std::string_view variable, rt::BYTE flag = 0);

// VARCPTGEN's answers for one run: each concept's variable is read once, when first asked. A
// report keeps one for its run, over which the variables do not change; a read that failed is
// reported, answered blank and tried again at the next call.
class ConceptVariables {
 public:
  const std::string& get(std::string_view concept_code, std::string_view variable);
  void clear();

 private:
  std::unordered_map<std::string, const std::string*> asked_;  // as asked -> the answer
  std::unordered_map<std::string, std::string> answers_;       // clipped, upper-cased -> CVR:DATO
};

// 0 when the current user (KEP:USUARIO) may not see the row described in this thread's
// KEP:SELFSV, else 1. A slot with rules must hold a value inside one of its ranges; a slot without
// rules, or left blank, restricts nothing. The two bytes are taken and do not weaken the rules.
// When the rules cannot be read the row is not shown.
rt::BYTE O_VERSELFSV(rt::BYTE b1, rt::BYTE b2);
// Drops this thread's copy of the visibility rules: the next O_VERSELFSV reads them again.
void ForgetVisibilityRules();

// 0 when the salary history of the employee in this thread's EMP buffer was found: the HSL buffer
// then holds the entry in force today (the latest whose start date is not after today). 1 when
// the employee has none (the HSL buffer is left as it was), 2 when it cannot be read.
rt::BYTE O_CNSHSL();

}  // namespace pasko
