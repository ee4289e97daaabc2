/*
 * Converts text between UTF-8 and code page 1252, the encoding of the page files. Going in,
 * printable ASCII is copied as it stands and anything else is decoded by hand and looked up in
 * kHigh; going out, the same table is read by index. Neither direction can fail: a character
 * without a counterpart becomes '?'.
 */
#include <cstdint>

#include "rt/report/wmf.h"

namespace rt::report {

namespace {

// Code points of the bytes 0x80..0x9F; 0 where the code page leaves the byte unused.
constexpr char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Code points 0x80..0x9F also give '?', since those bytes stand for other characters here: 0x20AC
// is found at index 0 and gives 0x80.
char byte_for(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F) return '?';
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(static_cast<unsigned char>(cp));
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] != 0 && kHigh[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

// Three bytes reach 0xFFFF, and the largest value in kHigh is 0x2122.
void put_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

bool same_in_cp1252(std::string_view s) {
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7F) return false;
  }
  return true;
}

std::string to_cp1252(std::string_view s) {
  if (same_in_cp1252(s)) return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += byte_for(c);
      ++i;
      continue;
    }
    const int extra = c >= 0xC2 && c <= 0xDF   ? 1
                      : c >= 0xE0 && c <= 0xEF ? 2
                      : c >= 0xF0 && c <= 0xF4 ? 3
                                               : -1;
    // A byte that cannot start a sequence, or a sequence cut off by the end, costs one '?' and one
    // byte, so decoding resumes at the very next byte.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
      out += '?';
      ++i;
      continue;
    }
    // The mask keeps the lead byte's own bits: 0x1F, 0x0F or 0x07 for one, two or three bytes to
    // follow.
    char32_t cp = c & (0x3F >> extra);
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      const auto t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((t & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (t & 0x3F);
    }
    if (!valid || cp < 0x80) {
      out += '?';
      ++i;
      continue;
    }
    out += byte_for(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::string from_cp1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    // Control bytes pass through unchanged, where to_cp1252 would write '?'.
    if (c < 0x80)
      out += ch;
    else if (c < 0xA0)
      put_utf8(out, kHigh[c - 0x80] ? kHigh[c - 0x80] : U'?');
    else
      put_utf8(out, c);
  }
  return out;
}

}  // namespace rt::report
