/*
 * Keeps one process-wide table of selection lists, each a library, a name and a procedure, behind
 * a mutex. Libraries add their lists while they initialise; callers then look them up by name
 * without regard to case, and a blank library matches every library.
 */
#include "lists/registry.h"

#include <mutex>

#include "rt/text.h"
#include "rt/thread.h"

namespace lists {

namespace {

struct Entry {
  std::string library, name;
  ListProc proc;
};

struct Table {
  std::mutex m;
  std::vector<Entry> entries;
};

// Built on first use, so registration works whatever order the static initialisers run in.
Table& table() {
  static Table* t = new Table;  // filled by static initialisers of the libraries, used until exit
  return *t;
}

}  // namespace

bool register_list(std::string_view library, std::string_view name, ListProc proc) {
  std::string key = rt::clip(name);
  if (key.empty() || !proc) return false;
  Table& t = table();
  std::lock_guard lock(t.m);
  // A name is unique across all libraries, and the first registration wins.
  for (const Entry& e : t.entries)
    if (rt::equal_nocase(e.name, key)) return false;
  t.entries.push_back({rt::upper(rt::clip(library)), std::move(key), proc});
  return true;
}

ListProc find_list(std::string_view name, std::string_view library) {
  std::string key = rt::clip(name);
  Table& t = table();
  std::lock_guard lock(t.m);
  for (const Entry& e : t.entries)
    if (rt::equal_nocase(e.name, key) && (library.empty() || rt::equal_nocase(e.library, library)))
      return e.proc;
  return nullptr;
}

bool call_list(std::string_view name, std::string_view library) {
  ListProc proc = find_list(name, library);
  if (!proc) {
    rt::GLOBALREQUEST = rt::RequestNone;
    rt::GLOBALRESPONSE = rt::RequestCancelled;
    return false;
  }
  // The lock was released when find_list returned, so the list may itself use the registry.
  proc();
  return true;
}

std::vector<std::string> list_names(std::string_view library) {
  Table& t = table();
  std::lock_guard lock(t.m);
  std::vector<std::string> out;
  for (const Entry& e : t.entries)
    if (library.empty() || rt::equal_nocase(e.library, library)) out.push_back(e.name);
  return out;
}

}  // namespace lists
