#include "zelk/built_selection.h"

#include <deque>
#include <mutex>
#include <string>

#include "rt/text.h"

namespace zelk {

namespace {

// The latest texts: a builder's text stays known while the window that built it can still use it.
constexpr std::size_t kKept = 256;

struct Known {
  std::mutex m;
  std::deque<std::string> texts;
};

Known& known() {
  static Known* k = new Known;  // asked from procedure threads until the process ends
  return *k;
}

}  // namespace

void RememberBuiltSelection(std::string_view condition) {
  std::string text = rt::clip(condition);
  if (text.empty()) return;
  Known& k = known();
  std::lock_guard lock(k.m);
  for (auto it = k.texts.begin(); it != k.texts.end(); ++it)
    if (*it == text) {
      k.texts.erase(it);
      break;
    }
  k.texts.push_back(std::move(text));
  if (k.texts.size() > kKept) k.texts.pop_front();
}

bool IsBuiltSelection(std::string_view condition) {
  const std::string text = rt::clip(condition);
  Known& k = known();
  std::lock_guard lock(k.m);
  for (const std::string& t : k.texts)
    if (t == text) return true;
  return false;
}

}  // namespace zelk
