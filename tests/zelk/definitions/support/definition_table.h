// The eleven definition listings as one table over one small fixture: what each writes for
// "Archivo" and the first line of its page list.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "report_case.h"

namespace zelktest {

struct DefinitionCase {
  std::string procedure;
  std::vector<std::string> linefile;
  std::string pagelist;
};

// Two concepts, a grouping, an account with two destinations, a parameter, a cost centre and a
// variable; the one-pass row "Rpt:Logo".
const std::vector<CaseTable>& definition_fixture();
// The ranges the reports read: concepts 0001 to 0100, the grouping SBAS.
const std::vector<std::pair<std::string, std::string>>& definition_globals();
const std::vector<DefinitionCase>& definition_cases();

}  // namespace zelktest
