#include "zelk/number_text.h"

#include <bit>
#include <cstdint>
#include <unordered_map>

#include "rt/number.h"

namespace zelk {

const std::string& plain_number_text(double v) {
  // By the value's bits: 0.0 and -0.0 are kept apart, as plain_number may write them apart.
  thread_local std::unordered_map<std::uint64_t, std::string> texts;
  const auto bits = std::bit_cast<std::uint64_t>(v);
  auto it = texts.find(bits);
  if (it == texts.end()) {
    if (texts.size() >= 4096) texts.clear();
    it = texts.emplace(bits, rt::plain_number(v)).first;
  }
  return it->second;
}

}  // namespace zelk
