/*
 * Answers calls and name queries from the shared registry, limited to QUENTO's entries.
 */
#include "quento/quento.h"

#include "lists/registry.h"

RT_LIBRARY_ENTRY(quento, QUENTO)

namespace quento {

bool call(std::string_view name) {
  return lists::call_list(name, "QUENTO");
}

std::vector<std::string> procedures() {
  return lists::list_names("QUENTO");
}

}  // namespace quento
