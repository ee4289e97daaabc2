// Progress along the text values of a key: where a value stands between the walk's first and last
// key values, estimated from its first characters as digits of a number in the base of the
// characters the stepper tells apart.
//
//   rt::StepStringClass stepper;
//   stepper.Init(5, 3);                   // letters and digits, case ignored; three characters
//   stepper.SetLimit("0100", "0900");     // the process does this when its walk starts
//   stepper.GetPercentile("0500");        // 50
#pragma once

#include <string_view>

#include "rt/text.h"

namespace rt {

class StepStringClass {
 public:
  // The characters the estimate tells apart, combined; any other character counts as the
  // nearest of them below it. None of the three: every byte.
  static constexpr BYTE kLetters = 1;        // A..Z (and a..z with kCaseSensitive)
  static constexpr BYTE kPunctuation = 2;    // the other printable ASCII characters, blank included
  static constexpr BYTE kDigits = 4;         // 0..9
  static constexpr BYTE kCaseSensitive = 8;  // a..z apart from A..Z
  static constexpr BYTE kMaxDepth = 8;

  // `chars`: what the estimate tells apart; `depth`: how many leading characters it uses (1..8;
  // 0 counts as 1, more as 8).
  void Init(BYTE chars = kLetters | kDigits, BYTE depth = 3);
  void Kill();
  bool inited() const { return inited_; }

  // The key values at the start and the end of the walk (either order).
  void SetLimit(std::string_view first, std::string_view last);
  void ClearLimit() { limited_ = false; }
  // Limits are set and tell a difference at the stepper's depth.
  bool HasRange() const;
  // 0 at the first key value, 100 at the last; 0 without a range.
  BYTE GetPercentile(std::string_view value) const;
  // The value as a fraction in [0, 1): the estimate before the limits are applied.
  double Position(std::string_view value) const;

 private:
  int rank(unsigned char c) const;

  bool inited_ = false;
  bool limited_ = false;
  BYTE chars_ = kLetters | kDigits;
  int depth_ = 3;
  int ranks_[256] = {};  // rank of each byte: characters of the set at or below it
  int base_ = 1;         // characters of the set, plus one for "no character"
  double first_ = 0, last_ = 0;
};

}  // namespace rt
