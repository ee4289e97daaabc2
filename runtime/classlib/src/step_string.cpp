/*
 * Maps strings to fractions so that a value's place between two limits can be told as a
 * percentage. Init ranks the characters, Position reads a string as digits after the point in base
 * base_, and GetPercentile interpolates between the positions SetLimit stored. Limits set before
 * Init give no range.
 */
#include "rt/step_string.h"

#include <algorithm>
#include <cmath>

namespace rt {

void StepStringClass::Init(BYTE chars, BYTE depth) {
  chars_ = chars;
  depth_ = std::clamp<int>(depth, 1, kMaxDepth);
  const bool all = (chars & (kLetters | kPunctuation | kDigits)) == 0;
  const bool cased = (chars & kCaseSensitive) != 0;
  auto in_set = [&](int c) {
    if (all) return c > 0;
    if (c >= '0' && c <= '9') return (chars & kDigits) != 0;
    if (c >= 'A' && c <= 'Z') return (chars & kLetters) != 0;
    if (c >= 'a' && c <= 'z') return (chars & kLetters) != 0 && cased;
    return c >= 0x20 && c < 0x7F && (chars & kPunctuation) != 0;
  };
  int count = 0;
  for (int c = 0; c < 256; ++c) {
    if (in_set(c)) ++count;
    // A character outside the set shares the rank of the nearest member below it. With digits
    // alone, '0' ranks 1, '9' and ':' rank 10, and a blank ranks 0.
    ranks_[c] = count;
  }
  base_ = count + 1;
  // Stored limits are positions under the old ranks, so they must be set again.
  limited_ = false;
  inited_ = true;
}

void StepStringClass::Kill() {
  inited_ = false;
  limited_ = false;
}

int StepStringClass::rank(unsigned char c) const {
  if (!(chars_ & kCaseSensitive) && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  return ranks_[c];
}

double StepStringClass::Position(std::string_view value) const {
  if (!inited_) return 0;
  double v = 0, scale = 1;
  for (int i = 0; i < depth_; ++i) {
    scale /= base_;
    // A missing character adds 0. With digits alone base_ is 11, and "5" gives 6/11, about 0.545.
    if (static_cast<std::size_t>(i) < value.size()) v += rank(static_cast<unsigned char>(value[i])) * scale;
  }
  return v;
}

void StepStringClass::SetLimit(std::string_view first, std::string_view last) {
  first_ = Position(first);
  last_ = Position(last);
  limited_ = inited_;
}

bool StepStringClass::HasRange() const {
  return limited_ && first_ != last_;
}

BYTE StepStringClass::GetPercentile(std::string_view value) const {
  if (!HasRange()) return 0;
  // Descending limits work too, as both differences change sign.
  double f = (Position(value) - first_) / (last_ - first_);
  return static_cast<BYTE>(std::lround(std::clamp(f, 0.0, 1.0) * 100));
}

}  // namespace rt
