#include "rt/picture.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "rt/date.h"
#include "rt/text.h"

namespace rt {

namespace {

constexpr int kMaxDecimals = 30;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
char lower_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Up to three digits at s[i..] (every width and style is below 1000); -1 when there are none.
int read_small(std::string_view s, std::size_t& i) {
  int v = 0, n = 0;
  while (i < s.size() && is_digit(s[i])) {
    if (++n > 3) return -1;
    v = v * 10 + (s[i++] - '0');
  }
  return n == 0 ? -1 : v;
}

// The whole number a value rounds to, when it is a LONG.
std::optional<LONG> whole_long(const NumberDigits& d) {
  NumberDigits r = round_half_away(d, 0);
  if (r.whole.size() > 10) return std::nullopt;
  long long v = std::stoll(r.whole);
  if (r.negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<LONG>(v);
}

// "yyyy/mm/dd" with any of ". / -" between the parts, or "yyyymmdd" when `separated` is false.
LONG date_from_ymd_text(std::string_view s, bool separated) {
  s = trim(s);
  std::size_t i = 0;
  auto part = [&](std::size_t digits) {
    int v = 0;
    for (std::size_t n = 0; n < digits; ++n, ++i) {
      if (i >= s.size() || !is_digit(s[i])) return -1;
      v = v * 10 + (s[i] - '0');
    }
    return v;
  };
  int y = part(4);
  if (separated && (i >= s.size() || (s[i] != '.' && s[i] != '/' && s[i] != '-'))) return kNoDate;
  char sep = separated ? s[i++] : 0;
  int m = part(2);
  if (separated && (i >= s.size() || s[i++] != sep)) return kNoDate;
  int d = part(2);
  if (y < 0 || m < 0 || d < 0 || i != s.size()) return kNoDate;
  return date_from_ymd(y, m, d);
}

}  // namespace

Picture Picture::parse(std::string_view text) {
  Picture p;
  p.text_ = std::string(text);
  std::string_view s = trim(text);
  if (!s.empty() && s.front() == '@') s.remove_prefix(1);
  if (s.empty()) return p;
  const char letter = lower_ascii(s.front());
  std::string_view rest = s.substr(1);
  std::size_t i = 0;
  Picture none = p;

  switch (letter) {
    case 's': {
      int w = read_small(rest, i);
      if (w < 1 || w > kMaxWidth || i != rest.size()) return none;
      p.kind_ = Kind::Text;
      p.width_ = w;
      return p;
    }
    case 'n': {
      if (i < rest.size() && rest[i] == '-') p.sign_ = true, ++i;
      if (i + 1 < rest.size() && (rest[i] == '0' || rest[i] == '_' || rest[i] == '*') &&
          is_digit(rest[i + 1])) {
        p.fill_ = rest[i] == '_' ? ' ' : rest[i];
        ++i;
      }
      int w = read_small(rest, i);
      if (w < 1 || w > kMaxWidth) return none;
      if (i < rest.size() && rest[i] == '.') {
        ++i;
        int d = read_small(rest, i);
        // Decimals that leave no place for a digit and the point: no value could ever fit.
        if (d < 0 || d > kMaxDecimals || (d > 0 && d + 2 > w)) return none;
        p.decimals_ = d;
      }
      if (i < rest.size() && lower_ascii(rest[i]) == 'b') p.blank_zero_ = true, ++i;
      if (i != rest.size()) return none;
      p.kind_ = Kind::Number;
      p.width_ = w;
      return p;
    }
    case 'd': {
      int style = read_small(rest, i);
      if (style != 6 && style != 10 && style != 12) return none;
      if (i < rest.size()) {
        char c = rest[i++];
        if (c != '.' && c != '/' && c != '-' && c != '_') return none;
        p.date_separator_ = c == '_' ? ' ' : c;
      }
      if (i != rest.size()) return none;
      p.kind_ = Kind::Date;
      p.date_style_ = style;
      p.width_ = style == 12 ? 8 : 10;
      return p;
    }
    case 't': {
      int style = read_small(rest, i);
      if (style != 1 && style != 4) return none;
      // A trailing separator letter is accepted; times always show ":" (see docs/pictures.md).
      if (i < rest.size()) {
        char c = rest[i++];
        if (c != '.' && c != ':' && c != '-' && c != '_') return none;
      }
      if (i != rest.size()) return none;
      p.kind_ = Kind::Time;
      p.time_style_ = style;
      p.width_ = style == 1 ? 5 : 8;
      return p;
    }
    case 'p': {
      if (rest.empty() || lower_ascii(rest.back()) != 'p') return none;
      p.pattern_ = std::string(rest.substr(0, rest.size() - 1));
      int w = static_cast<int>(char_count(p.pattern_));
      if (w > kMaxWidth) return none;
      p.kind_ = Kind::Pattern;
      p.width_ = w;
      return p;
    }
    default:
      return none;
  }
}

std::string Picture::format_digits(NumberDigits d) const {
  NumberDigits r = round_half_away(std::move(d), decimals_);
  if (blank_zero_ && r.is_zero()) return std::string(static_cast<std::size_t>(width_), ' ');
  return lay_out_number(r.negative, r.whole, r.fraction, 0);
}

// A rounded number under a number picture: `fraction` has the picture's decimals but for
// `zeros` more zeros after it.
std::string Picture::lay_out_number(bool negative, std::string_view whole, std::string_view fraction,
                                    std::size_t zeros) const {
  // The minus is shown under every picture and every digit is kept: a wide or negative amount
  // comes out wider than the picture rather than wrong. Zeros fill after the minus, others before.
  const std::size_t len =
      (negative ? 1 : 0) + whole.size() + (decimals_ > 0 ? 1 + fraction.size() + zeros : 0);
  const std::size_t w = static_cast<std::size_t>(width_);
  const std::size_t fill = len < w ? w - len : 0;
  std::string out;
  out.reserve(len + fill);
  if (fill_ != '0') out.append(fill, fill_);
  if (negative) out += '-';
  if (fill_ == '0') out.append(fill, '0');
  out += whole;
  if (decimals_ > 0) {
    out += '.';
    out += fraction;
    out.append(zeros, '0');
  }
  return out;
}

// A fixed-point value under a number picture, rounded on its units; nullopt beyond 18 digits.
std::optional<std::string> Picture::format_units_number(decimal_detail::Units u, int scale) const {
  constexpr std::uint64_t kLimit = 1000000000000000000ULL;  // 10^18
  if (u <= -static_cast<decimal_detail::Units>(kLimit) || u >= static_cast<decimal_detail::Units>(kLimit) ||
      scale < 0 || scale > 18)
    return std::nullopt;
  const bool negative = u < 0;
  std::uint64_t q = static_cast<std::uint64_t>(negative ? -u : u);
  // Half away from zero: the dropped part is at least half of one kept unit.
  const int keep = std::min(scale, decimals_);
  if (keep < scale) {
    std::uint64_t unit = 1;
    for (int i = keep; i < scale; ++i) unit *= 10;
    const std::uint64_t rest = q % unit;
    q /= unit;
    if (rest >= unit / 2) ++q;
  }
  if (blank_zero_ && q == 0) return std::string(static_cast<std::size_t>(width_), ' ');
  char buf[24];
  char* const end = buf + sizeof buf;
  char* first = end;
  int n = 0;
  do {
    *--first = static_cast<char>('0' + q % 10);
    q /= 10;
    ++n;
  } while (q != 0);
  for (; n <= keep; ++n) *--first = '0';
  const char* point = end - keep;
  const bool shown_negative = negative && std::string_view(first, end).find_first_not_of('0') != std::string_view::npos;
  return lay_out_number(shown_negative, std::string_view(first, static_cast<std::size_t>(point - first)),
                        std::string_view(point, static_cast<std::size_t>(keep)),
                        static_cast<std::size_t>(decimals_ - keep));
}

std::string Picture::format_date(LONG date) const {
  if (date <= 0) return {};
  if (date_style_ == 6) return date_to_dmy(date, date_separator_);
  std::string iso = date_to_iso(date);
  std::string out;
  for (char c : iso) {
    if (c != '-') {
      out += c;
    } else if (date_style_ == 10) {
      out += date_separator_;
    }
  }
  return out;
}

std::string Picture::format_time(LONG time) const {
  if (time <= 0) return {};
  Hms t = hms_of(time);
  auto two = [](int v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); };
  std::string out = two(t.hours) + ":" + two(t.minutes);
  if (time_style_ == 4) out += ":" + two(t.seconds);
  return out;
}

std::string Picture::format_pattern(const NumberDigits& d) const {
  NumberDigits r = round_half_away(d, 0);
  // Digits fill the places from the right; an unused "<" is a blank, an unused "#" a zero.
  std::string digits = r.whole == "0" ? "" : r.whole;
  std::string out = pattern_;
  std::size_t k = digits.size();
  std::size_t first_place = std::string::npos, first_shown = std::string::npos;
  bool shown_zero = false;  // the leftmost place shown is an unused "#"
  for (std::size_t i = out.size(); i-- > 0;) {
    char c = out[i];
    if (c != '<' && c != '#') continue;
    first_place = i;
    const bool used = k > 0;
    if (used) {
      out[i] = digits[--k];
    } else {
      out[i] = c == '#' ? '0' : ' ';
    }
    if (out[i] != ' ') {
      first_shown = i;
      shown_zero = !used;
    }
  }
  if (first_place == std::string::npos) return out;
  // Digits beyond the places go in front of them, never lost.
  if (k > 0) {
    out.insert(first_place, digits.substr(0, k));
    first_shown = first_place;
  }
  if (r.negative && first_shown != std::string::npos) {
    if (first_shown > first_place && out[first_shown - 1] == ' ') {
      out[first_shown - 1] = '-';
    } else if (shown_zero && k == 0) {
      out[first_shown] = '-';  // as under a zero-filled number, the minus takes a zero's place
    } else {
      out.insert(first_shown, "-");
    }
  }
  return out;
}

std::string Picture::format(double v) const {
  switch (kind_) {
    case Kind::Text:
      return plain_number(v);
    case Kind::Number:
      return format_digits(number_digits(v));
    case Kind::Pattern:
      return format_pattern(number_digits(v));
    case Kind::Date:
    case Kind::Time: {
      // Day numbers and times are whole: only another REAL needs its digits rounded.
      auto n = v == std::trunc(v) && v >= INT32_MIN && v <= INT32_MAX ? std::optional<LONG>(static_cast<LONG>(v))
                                                                     : whole_long(number_digits(v));
      if (!n) return plain_number(v);
      return kind_ == Kind::Date ? format_date(*n) : format_time(*n);
    }
    case Kind::None:
      break;
  }
  return plain_number(v);
}

std::string Picture::format(std::string_view text) const {
  if (kind_ == Kind::Text)
    return text.size() <= static_cast<std::size_t>(width_) ? std::string(text) : cut(text, static_cast<std::size_t>(width_));
  if (kind_ == Kind::None) return std::string(text);
  auto d = number_digits(text);
  if (!d) {
    if (!trim(text).empty()) return std::string(text);
    d = NumberDigits{};
  }
  switch (kind_) {
    case Kind::Number:
      return format_digits(*d);
    case Kind::Pattern:
      return format_pattern(*d);
    default: {
      auto n = whole_long(*d);
      if (!n) return *normalize_number(d->text());
      return kind_ == Kind::Date ? format_date(*n) : format_time(*n);
    }
  }
}

std::string Picture::format_number_text(const std::string& plain) const {
  if (kind_ == Kind::Text) return plain;
  return format(std::string_view(plain));
}

std::string Picture::format_units(decimal_detail::Units u, int scale) const {
  if (kind_ == Kind::Text || kind_ == Kind::None) return decimal_detail::to_text(u, scale, false);
  if (kind_ == Kind::Number)
    if (auto fast = format_units_number(u, scale)) return std::move(*fast);
  NumberDigits d = decimal_detail::digits(u, scale);
  switch (kind_) {
    case Kind::Number:
      return format_digits(std::move(d));
    case Kind::Pattern:
      return format_pattern(d);
    default: {
      auto n = whole_long(d);
      if (!n) return decimal_detail::to_text(u, scale, false);
      return kind_ == Kind::Date ? format_date(*n) : format_time(*n);
    }
  }
}

std::string Picture::format(const Variable& v) const {
  VarInfo info = v.info();
  if (info.is_text()) {
    std::string t = v.text();
    // No more bytes than the picture's characters: the text as it stands.
    if ((kind_ == Kind::Text && t.size() <= static_cast<std::size_t>(width_)) || kind_ == Kind::None) return t;
    return format(std::string_view(t));
  }
  // Decimals go by their exact digits so that no digit is lost to a REAL.
  if (info.type == VarType::Decimal) {
    if (auto u = v.decimal_units()) return format_units(*u, info.scale);
    return format_number_text(v.text());
  }
  return format(v.real());
}

std::optional<std::string> Picture::parse_input(std::string_view typed) const {
  switch (kind_) {
    case Kind::Text:
      return cut(typed, static_cast<std::size_t>(width_));
    case Kind::None:
      return std::string(typed);
    case Kind::Number:
    case Kind::Pattern: {
      // What the entry shows reads back: a "*" fill in front of the number counts as blanks.
      std::string shown(typed);
      for (std::size_t i = 0; fill_ == '*' && i < shown.size() && (shown[i] == '*' || shown[i] == ' '); ++i)
        shown[i] = ' ';
      typed = shown;
      if (trim(typed).empty()) return "0";
      auto d = number_digits(typed);
      if (!d) return std::nullopt;
      NumberDigits r = round_half_away(*d, kind_ == Kind::Number ? decimals_ : 0);
      if (r.negative && (kind_ == Kind::Pattern || !sign_)) return std::nullopt;
      if (kind_ == Kind::Number && r.text().size() > static_cast<std::size_t>(width_)) return std::nullopt;
      if (kind_ == Kind::Pattern) {
        std::size_t places = 0;
        for (char c : pattern_) places += c == '<' || c == '#';
        if (r.whole.size() > places) return std::nullopt;
      }
      return normalize_number(r.text());
    }
    case Kind::Date: {
      if (trim(typed).empty()) return "0";
      // A picture that separates with blanks reads back the blanks it shows.
      std::string parts(trim(typed));
      if (date_separator_ == ' ')
        for (char& c : parts)
          if (c == ' ') c = '/';
      typed = parts;
      LONG date = date_style_ == 6 ? date_from_dmy(typed) : date_from_ymd_text(typed, date_style_ == 10);
      if (date == kNoDate) return std::nullopt;
      return std::to_string(date);
    }
    case Kind::Time: {
      if (trim(typed).empty()) return "0";
      LONG time = time_from_iso(typed);
      if (time == kNoTime) return std::nullopt;
      return std::to_string(time);
    }
  }
  return std::nullopt;
}

// An entry never filled holds "", which reads as the default picture.
const Picture& parsed_picture(std::string_view picture) {
  struct Recent {
    std::string text;
    Picture p;
  };
  thread_local std::array<Recent, 16> recent;
  thread_local std::size_t next = 0;
  for (const Recent& r : recent)
    if (r.text == picture) return r.p;
  Recent& r = recent[next];
  next = (next + 1) % recent.size();
  r.p = Picture::parse(picture);
  r.text = std::string(picture);
  return r.p;
}

std::string format_picture(std::string_view picture, double v) {
  return parsed_picture(picture).format(v);
}

std::string format_picture(std::string_view picture, std::string_view text) {
  return parsed_picture(picture).format(text);
}

std::string format_picture(std::string_view picture, const Variable& v) {
  return parsed_picture(picture).format(v);
}

}  // namespace rt
