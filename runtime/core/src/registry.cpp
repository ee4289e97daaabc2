/*
 * Finds variables by name regardless of case, in a mutex-guarded table for the whole process and
 * in small Bindings lists that are searched before it. Both hold plain pointers and never delete
 * the variables.
 */
#include "rt/registry.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace rt {

struct Registry::Impl {
  mutable std::mutex m;
  // Upper-cased name to the spelling given to add, which names() returns, and the variable.
  std::unordered_map<std::string, std::pair<std::string, Variable*>> by_key;
};

Registry& Registry::global() {
  static Registry r;
  return r;
}

Registry::Impl& Registry::impl() const {
  // One static table, so every Registry object shares the same entries.
  static Impl i;
  return i;
}

void Registry::add(std::string_view name, Variable* v) {
  auto& i = impl();
  std::lock_guard lock(i.m);
  i.by_key[upper(name)] = {std::string(name), v};
}

void Registry::remove(std::string_view name, const Variable* v) {
  auto& i = impl();
  std::lock_guard lock(i.m);
  auto it = i.by_key.find(upper(name));
  // A later add under the same name replaces the pointer; comparing it keeps the earlier
  // variable's removal from dropping its successor.
  if (it != i.by_key.end() && it->second.second == v) i.by_key.erase(it);
}

Variable* Registry::find(std::string_view name) const {
  auto& i = impl();
  std::lock_guard lock(i.m);
  auto it = i.by_key.find(upper(clip(trim_left(name))));
  return it == i.by_key.end() ? nullptr : it->second.second;
}

std::vector<std::string> Registry::names() const {
  auto& i = impl();
  std::lock_guard lock(i.m);
  std::vector<std::string> out;
  for (auto& [k, v] : i.by_key) out.push_back(v.first);
  std::sort(out.begin(), out.end());
  return out;
}

void Bindings::bind(std::string_view name, Variable* v) {
  std::string key = upper(name);
  for (auto& e : entries_)
    if (e.first == key) {
      e.second = v;
      return;
    }
  entries_.emplace_back(std::move(key), v);
}

Variable* Bindings::find(std::string_view name) const {
  std::string key = upper(clip(trim_left(name)));
  for (auto& e : entries_)
    if (e.first == key) return e.second;
  return Registry::global().find(key);
}

}  // namespace rt
