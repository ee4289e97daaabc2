// The ten reference listings as one table: each with a small fixture of its tables, the LineFile
// it writes for "Archivo" and the first line of its page list.
#pragma once

#include <string>
#include <vector>

#include "report_case.h"

namespace zelktest {

struct ListingCase {
  std::string procedure;
  std::vector<CaseTable> tables;
  std::vector<std::string> linefile;
  std::string pagelist;
};

const std::vector<ListingCase>& listing_cases();
const ListingCase& listing_case(const std::string& procedure);

}  // namespace zelktest
