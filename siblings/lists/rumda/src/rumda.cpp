/*
 * Answers calls and name queries from the shared registry, limited to RUMDA's entries.
 */
#include "rumda/rumda.h"

#include "lists/registry.h"

RT_LIBRARY_ENTRY(rumda, RUMDA)

namespace rumda {

bool call(std::string_view name) {
  return lists::call_list(name, "RUMDA");
}

std::vector<std::string> procedures() {
  return lists::list_names("RUMDA");
}

}  // namespace rumda
