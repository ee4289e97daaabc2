/*
 * Looks up and runs selection lists through the shared registry, limited to BIRNAL's own.
 */
#include "birnal/birnal.h"

#include "lists/registry.h"

RT_LIBRARY_ENTRY(birnal, BIRNAL)

namespace birnal {

bool call(std::string_view name) {
  return lists::call_list(name, "BIRNAL");
}

std::vector<std::string> procedures() {
  return lists::list_names("BIRNAL");
}

}  // namespace birnal
