/*
 * Handles UTF-8 text by characters, not bytes. Counting takes each byte that is not a continuation
 * byte as one character; char_offset turns a number of characters into a byte position, and
 * cutting, substrings, padding and justifying are built on those two. Case mapping and sanitizing
 * instead take code points apart with decode and put them together with encode. Trimming and
 * padding know only the space, not tabs.
 */
#include "rt/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace rt {
namespace {

bool is_cont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one code point at s[i]; advances i. Invalid bytes give U+FFFD and advance by one.
char32_t decode(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  // n is the number of continuation bytes the lead byte announces; -1 marks a byte that cannot
  // lead, such as a stray continuation byte.
  int n = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (n < 0 || s.size() - i < static_cast<std::size_t>(n) + 1) {
    ++i;
    return 0xFFFD;
  }
  // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for n of 1, 2 or 3. C3
  // B1 gives 3, then (3 << 6) | 0x31 = 0xF1, "ñ".
  char32_t cp = c & (0x3F >> n);
  for (int k = 1; k <= n; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if (!is_cont(d)) {
      // Skips only the lead byte, so the byte that broke the sequence is read again by itself: C3
      // 41 gives U+FFFD and then "A".
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (d & 0x3F);
  }
  i += n + 1;
  return cp;
}

void encode(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Latin-1 Supplement and Latin Extended-A letters cover every Spanish letter.
char32_t to_upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // 0xF7 is the division sign, which has no case; 0xDF, "ß", lies below the range and stays as it
  // is.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  if (c == 0xFF) return 0x178;
  // The excluded code points have no partner of the other case right beside them.
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    // Case pairs are neighbours, mostly with the capital on the even number (0x100, 0x101). In
    // these two ranges it is on the odd one: 0x13A is even and becomes 0x139.
    bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (odd_upper ? (c % 2 == 0) : (c % 2 == 1)) return c - 1;
  }
  return c;
}

char32_t to_lower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  // Must come before the parity rule, which would turn 0x178 into 0x179.
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (odd_upper ? (c % 2 == 1) : (c % 2 == 0)) return c + 1;
  }
  return c;
}

// How many bytes at the start of s[0, limit) are ASCII, eight at a time.
std::size_t ascii_prefix(std::string_view s, std::size_t limit) {
  std::size_t i = 0;
  for (std::uint64_t w; i + 8 <= limit; i += 8) {
    std::memcpy(&w, s.data() + i, 8);
    // Tests the top bit of all eight bytes at once; the loop below then finds the exact byte. The
    // caller's limit must not exceed s.size().
    if (w & 0x8080808080808080ULL) break;
  }
  while (i < limit && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

// ASCII letters in place (the codes, numbers and most names of a report); others decoded.
template <bool Up>
std::string map_case(std::string_view s) {
  constexpr char from = Up ? 'a' : 'A', to = Up ? 'z' : 'Z';
  if (ascii_prefix(s, s.size()) == s.size()) {
    std::string out(s);
    for (char& c : out)
      if (c >= from && c <= to) c = static_cast<char>(Up ? c - 32 : c + 32);
    return out;
  }
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c >= from && c <= to ? static_cast<char>(Up ? c - 32 : c + 32) : c;
      ++i;
    } else {
      encode(out, Up ? to_upper(decode(s, i)) : to_lower(decode(s, i)));
    }
  }
  return out;
}

}  // namespace

// Stray continuation bytes add nothing to the count, although decode would give a U+FFFD for each.
std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if (!is_cont(c)) ++n;
  return n;
}

// Byte position just after the first `chars` characters, or s.size() when there are fewer.
std::size_t char_offset(std::string_view s, std::size_t chars) {
  // ASCII, the common case: a byte is a character, unless continuation bytes follow it.
  const std::size_t n = std::min(chars, s.size());
  const std::size_t ascii = ascii_prefix(s, n);
  // When the first n bytes are ASCII and the next one starts a character, bytes and characters
  // agree and the position is n itself.
  if (ascii == n && (n == s.size() || !is_cont(static_cast<unsigned char>(s[n])))) return n;
  // Character by character from the last ASCII byte on (continuation bytes may follow it).
  std::size_t i = ascii > 0 ? ascii - 1 : 0;
  // The i bytes skipped are i characters. For "añb" and 2 characters, ascii is 1 and i starts at
  // 0; "a" moves it to 1 and "ñ" to 3.
  chars -= i;
  while (i < s.size() && chars > 0) {
    ++i;
    while (i < s.size() && is_cont(static_cast<unsigned char>(s[i]))) ++i;
    --chars;
  }
  return i;
}

std::string cut(std::string_view s, std::size_t chars) { return std::string(s.substr(0, char_offset(s, chars))); }

std::string clip(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

std::string trim_left(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}

std::string upper(std::string_view s) { return map_case<true>(s); }
std::string lower(std::string_view s) { return map_case<false>(s); }

// Positions count from 1. The part of the range before 1 is taken off the length: start -1 and len
// 4 leave len 2 from position 1.
std::string sub(std::string_view s, long start, long len) {
  if (len <= 0) return {};
  if (start < 1) {
    len += start - 1;
    start = 1;
    if (len <= 0) return {};
  }
  std::size_t b = char_offset(s, static_cast<std::size_t>(start - 1));
  std::string_view rest = s.substr(b);
  return std::string(rest.substr(0, char_offset(rest, static_cast<std::size_t>(len))));
}

// The result has exactly `width` characters: longer text loses its end, shorter text gains spaces.
std::string pad_right(std::string_view s, std::size_t width) {
  std::string out = cut(s, width);
  std::size_t n = char_count(out);
  if (n < width) out.append(width - n, ' ');
  return out;
}

std::string pad_left(std::string_view s, std::size_t width) {
  std::size_t n = char_count(s);
  if (n >= width) return cut(s, width);
  return std::string(width - n, ' ') + std::string(s);
}

// Keeps the width of the text: leading spaces move to the end.
std::string left_justify(std::string_view s) { return pad_right(trim_left(s), char_count(s)); }

std::string right_justify(std::string_view s) { return pad_left(clip(s), char_count(s)); }

std::string center(std::string_view s) {
  std::size_t width = char_count(s);
  std::string core = clip(trim_left(s));
  std::size_t n = char_count(core);
  // core is s without some spaces, so n cannot exceed width. An odd space goes to the right: width
  // 5 and n 2 give 1 on the left and 2 on the right.
  std::size_t left = (width - n) / 2;
  return pad_right(std::string(left, ' ') + core, width);
}

// Trailing spaces do not count, so "ab " equals "ab". The rest is compared as unsigned bytes, and
// a text that begins another sorts before it.
int compare_padded(std::string_view a, std::string_view b) {
  std::size_t na = a.size(), nb = b.size();
  while (na > 0 && a[na - 1] == ' ') --na;
  while (nb > 0 && b[nb - 1] == ' ') --nb;
  std::size_t n = na < nb ? na : nb;
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c < 0 ? -1 : 1;
  return na < nb ? -1 : (na > nb ? 1 : 0);
}

bool equal_nocase(std::string_view a, std::string_view b) { return upper(a) == upper(b); }

std::string sanitize_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // An overlong form also changes here: C1 81 decodes to "A" and is written as one byte.
  for (std::size_t i = 0; i < s.size();) encode(out, decode(s, i));
  return out;
}

}  // namespace rt
