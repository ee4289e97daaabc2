/*
 * Answers calls and name queries from the shared registry, limited to FOSKA's entries.
 */
#include "foska/foska.h"

#include "lists/registry.h"

RT_LIBRARY_ENTRY(foska, FOSKA)

namespace foska {

bool call(std::string_view name) {
  return lists::call_list(name, "FOSKA");
}

std::vector<std::string> procedures() {
  return lists::list_names("FOSKA");
}

}  // namespace foska
