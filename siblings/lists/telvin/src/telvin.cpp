/*
 * Answers calls and name queries from the shared registry, limited to TELVIN's entries.
 */
#include "telvin/telvin.h"

#include "lists/registry.h"

RT_LIBRARY_ENTRY(telvin, TELVIN)

namespace telvin {

bool call(std::string_view name) {
  return lists::call_list(name, "TELVIN");
}

std::vector<std::string> procedures() {
  return lists::list_names("TELVIN");
}

}  // namespace telvin
