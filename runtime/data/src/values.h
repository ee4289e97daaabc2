// Stored forms of values: clipped texts, ISO dates and times.
#pragma once

#include <string>
#include <string_view>

#include "rt/date.h"
#include "rt/text.h"

namespace rt::data {

inline std::string_view clip_view(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

inline LONG date_from_text(std::string_view s) {
  return s.empty() ? 0 : date_from_iso(s.substr(0, 10));
}
inline std::string date_text(LONG d) {
  return date_to_iso(d);
}

// "HH:MM:SS[.cc]" <-> time values (0 is no time, stored as NULL).
inline LONG time_from_text(std::string_view s) {
  return time_from_iso(s);
}
inline std::string time_text(LONG t) {
  return time_to_iso(t);
}

}  // namespace rt::data
