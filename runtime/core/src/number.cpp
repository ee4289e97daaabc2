#include "rt/number.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rt {

std::string plain_number(double v) {
  if (!std::isfinite(v)) return "0";
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.10f", v);
  std::string s(buf);
  std::size_t dot = s.find('.');
  if (dot != std::string::npos) {
    std::size_t end = s.size();
    while (end > dot + 1 && s[end - 1] == '0') --end;
    if (end == dot + 1) end = dot;
    s.resize(end);
  }
  if (s == "-0") s = "0";
  return s;
}

std::optional<double> parse_number(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  if (b == e) return std::nullopt;
  std::size_t i = b;
  if (s[i] == '-' || s[i] == '+') ++i;
  std::size_t digits = 0;
  while (i < e && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < e && s[i] == '.') {
    ++i;
    while (i < e && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (i != e || digits == 0) return std::nullopt;
  std::string text(s.substr(b, e - b));
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace rt
