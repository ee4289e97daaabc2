// The layouts that the libraries compiled in. Each library registers its own when it is loaded;
// entries are never removed, so a pointer into a registered layout stays valid.
#include <fmt/format.h>

#include <mutex>

#include "rt/text.h"
#include "rt/ui/layout.h"

namespace rt::ui {

namespace {

struct Store {
  std::mutex m;
  std::vector<std::shared_ptr<const LayoutModule>> layouts;
  std::vector<std::string> errors;
};

Store& store() {
  static Store* s = new Store;  // used by static initialisers of other libraries and at exit
  return *s;
}

}  // namespace

void register_layout(std::string_view origin, std::string_view json_text) {
  ParsedLayout parsed = parse_layout(json_text, origin);
  auto& s = store();
  std::lock_guard lock(s.m);
  if (!parsed.layout) {
    s.errors.insert(s.errors.end(), parsed.errors.begin(), parsed.errors.end());
    return;
  }
  for (auto& l : s.layouts)
    if (equal_nocase(l->module, parsed.layout->module)) {
      s.errors.push_back(fmt::format("{}: module {} is already registered from {}", origin,
                                     parsed.layout->module, l->origin));
      return;
    }
  s.layouts.push_back(std::move(parsed.layout));
}

std::shared_ptr<const LayoutModule> find_layout(std::string_view module) {
  auto& s = store();
  std::lock_guard lock(s.m);
  std::string key = clip(trim_left(module));
  for (auto& l : s.layouts)
    if (equal_nocase(l->module, key)) return l;
  return nullptr;
}

const WindowDef* find_window(std::string_view module, std::string_view structure) {
  auto l = find_layout(module);
  return l ? l->window(structure) : nullptr;
}

const nlohmann::json* find_structure(std::string_view module, std::string_view structure) {
  auto l = find_layout(module);
  return l ? l->structure(structure) : nullptr;
}

std::vector<std::string> registered_layouts() {
  auto& s = store();
  std::lock_guard lock(s.m);
  std::vector<std::string> out;
  for (auto& l : s.layouts) out.push_back(l->module);
  return out;
}

std::vector<std::string> layout_errors() {
  auto& s = store();
  std::lock_guard lock(s.m);
  return s.errors;
}

}  // namespace rt::ui
