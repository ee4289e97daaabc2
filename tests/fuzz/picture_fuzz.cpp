// The picture parser and formatter on any picture and value: "picture\nvalue". What must hold:
// a value comes out exactly as wide as its picture, or, when its digits need more places than
// the picture has (docs/pictures.md: digits are never cut), as exactly those characters and no
// padding; a text under a text picture never passes its width; the digits shown are the value's
// rounded digits; what an entry accepts formats back to the picture's width and reads back the
// same.
#include <algorithm>
#include <cstdlib>

#include "fuzz_check.h"
#include "rt/date.h"
#include "rt/number.h"
#include "rt/picture.h"
#include "rt/text.h"

namespace {

using rt::NumberDigits;
using rt::Picture;

std::size_t width_of(const Picture& p) {
  return static_cast<std::size_t>(p.width());
}

// The value's own characters under a number picture: sign, whole digits, point and decimals.
std::string needed(const Picture& p, const NumberDigits& d) {
  return rt::round_half_away(d, p.decimals()).text();
}

// The digits a formatted number shows, read back without its fill.
NumberDigits shown_digits(const std::string& out, const std::string& context) {
  std::string plain;
  for (char c : out)
    if (c != ' ' && c != '*') plain += c;
  auto d = rt::number_digits(plain);
  if (!d) fuzz::broken("a formatted number does not read back", context + "\n" + out);
  return *d;
}

void check_number(const Picture& p, const NumberDigits& d, const std::string& out,
                  const std::string& context) {
  const NumberDigits r = rt::round_half_away(d, p.decimals());
  if (p.blank_when_zero() && r.is_zero()) {
    fuzz::expect(out == std::string(width_of(p), ' '), "a zero under \"b\" is not the picture's blanks",
                 context + "\n[" + out + "]");
    return;
  }
  const std::string own = needed(p, d);
  fuzz::expect(out.size() == std::max(width_of(p), own.size()),
               "a number is not as wide as its picture, nor exactly its own characters",
               context + "\n[" + out + "]");
  fuzz::expect(shown_digits(out, context).text() == r.text(), "a number shows other digits",
               context + "\n[" + out + "] " + r.text());
}

void check_pattern(const Picture& p, const NumberDigits& d, const std::string& out,
                   const std::string& context) {
  const NumberDigits r = rt::round_half_away(d, 0);
  std::size_t places = 0, runs = 0;
  for (std::size_t i = 0; i < p.text().size(); ++i) {
    const bool place = p.text()[i] == '<' || p.text()[i] == '#';
    places += place;
    runs += place && (i == 0 || (p.text()[i - 1] != '<' && p.text()[i - 1] != '#'));
  }
  const std::size_t digits = r.is_zero() ? 0 : r.whole.size();
  const std::size_t shown = rt::char_count(out);
  if (places == 0) {
    fuzz::expect(shown == width_of(p), "a pattern without places changed its width", context + "\n" + out);
  } else if (digits + (r.negative ? 1 : 0) <= places) {
    // Places that stand apart keep a minus next to the digits, in front of the text between.
    fuzz::expect(shown == width_of(p) || (runs > 1 && r.negative && shown == width_of(p) + 1),
                 "a number that fits its pattern changed its width", context + "\n" + out);
  } else {
    fuzz::expect(shown <= width_of(p) + digits + 1, "a pattern grew past its number's digits",
                 context + "\n" + out);
  }
  // The places may stand apart ("<<.<<"): every digit of the number is somewhere among them.
  if (digits > 0 && places > 0)
    for (char d = '0'; d <= '9'; ++d)
      fuzz::expect(std::count(out.begin(), out.end(), d) >= std::count(r.whole.begin(), r.whole.end(), d),
                   "a pattern lost a digit", context + "\n" + out);
}

// A day number or time value that `text` holds, when it is a whole number.
std::optional<long long> whole_value(const std::optional<NumberDigits>& d) {
  if (!d) return std::nullopt;
  NumberDigits r = rt::round_half_away(*d, 0);
  if (r.whole.size() > 10) return std::nullopt;
  long long v = std::stoll(r.whole);
  return r.negative ? -v : v;
}

void check_date(const Picture& p, long long day, const std::string& out, const std::string& context) {
  static const rt::LONG last = rt::date_from_ymd(rt::kMaxYear, 12, 31);
  if (day <= 0 || day > INT32_MAX) return;
  if (day > last) {
    // Past the year 9999: the year's digits are kept, never cut.
    fuzz::expect(out.size() > width_of(p) && out.size() <= width_of(p) + 3, "a late date lost digits",
                 context + "\n" + out);
    return;
  }
  fuzz::expect(out.size() == width_of(p), "a date is not as wide as its picture", context + "\n" + out);
  auto back = p.parse_input(out);
  fuzz::expect(back && *back == std::to_string(day), "a date shown does not read back", context + "\n" + out);
}

void check_time(const Picture& p, long long time, const std::string& out, const std::string& context) {
  if (time <= 0 || time > INT32_MAX) return;
  const rt::Hms t = rt::hms_of(static_cast<rt::LONG>(time));
  const std::size_t hour_digits = t.hours < 100 ? 2 : std::to_string(t.hours).size();
  fuzz::expect(out.size() == width_of(p) + hour_digits - 2, "a time is not as wide as its picture",
               context + "\n" + out);
  if (t.hours >= 24) return;
  auto back = p.parse_input(out);
  const long long whole = p.width() == 5 ? (time - 1) / 6000 * 6000 + 1 : (time - 1) / 100 * 100 + 1;
  fuzz::expect(back && *back == std::to_string(whole), "a time shown does not read back",
               context + "\n" + out);
}

// What formatting `text` (or the REAL it reads as) must give.
void check_format(const Picture& p, const std::string& text) {
  const std::string context = "picture [" + p.text() + "] value [" + text + "]";
  const std::string out = p.format(std::string_view(text));
  auto digits = rt::number_digits(text);
  if (!digits && rt::clip(rt::trim_left(text)).empty()) digits = NumberDigits{};
  switch (p.kind()) {
    case Picture::Kind::None:
      fuzz::expect(out == text, "an unknown picture changed a text", context);
      return;
    case Picture::Kind::Text:
      fuzz::expect(rt::char_count(out) <= width_of(p), "a text passes its picture's width",
                   context + "\n" + out);
      fuzz::expect(text.compare(0, out.size(), out) == 0, "a text picture changed the text", context);
      return;
    default:
      break;
  }
  if (!digits) {
    fuzz::expect(out == text, "a text that is no number is not shown as it stands", context);
    return;
  }
  switch (p.kind()) {
    case Picture::Kind::Number:
      check_number(p, *digits, out, context);
      break;
    case Picture::Kind::Pattern:
      check_pattern(p, *digits, out, context);
      break;
    case Picture::Kind::Date:
      if (auto day = whole_value(digits)) check_date(p, *day, out, context);
      break;
    case Picture::Kind::Time:
      if (auto time = whole_value(digits)) check_time(p, *time, out, context);
      break;
    default:
      break;
  }
  // The same number as a REAL, by its shortest digits.
  if (auto v = rt::parse_number(text); v && p.kind() == Picture::Kind::Number)
    check_number(p, rt::number_digits(*v), p.format(*v), context + " as a REAL");
}

// What an entry accepts is stored so that it shows again within the picture and reads back.
void check_input(const Picture& p, const std::string& typed) {
  auto stored = p.parse_input(typed);
  if (!stored) return;
  const std::string context = "picture [" + p.text() + "] typed [" + typed + "] stored [" + *stored + "]";
  const std::string shown = p.format(std::string_view(*stored));
  switch (p.kind()) {
    case Picture::Kind::Text:
      fuzz::expect(rt::char_count(*stored) <= width_of(p), "an entry keeps more than its picture holds",
                   context);
      break;
    case Picture::Kind::Number:
      fuzz::expect(shown.size() == width_of(p), "an accepted number does not fit its picture",
                   context + "\n" + shown);
      fuzz::expect(p.parse_input(shown) == stored, "an accepted number does not read back",
                   context + "\n" + shown);
      break;
    case Picture::Kind::Date:
    case Picture::Kind::Time:
      if (*stored == "0") break;
      fuzz::expect(shown.size() == width_of(p), "an accepted date or time does not fit its picture",
                   context + "\n" + shown);
      if (p.kind() == Picture::Kind::Date)
        fuzz::expect(p.parse_input(shown) == stored, "an accepted date does not read back",
                     context + "\n" + shown);
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [picture, value] = fuzz::first_line(fuzz::text_of(data, size));
  const Picture p = Picture::parse(picture);
  fuzz::expect(p.width() >= 0 && p.width() <= Picture::kMaxWidth, "a picture's width is out of range",
               picture);
  fuzz::expect(p.decimals() >= 0 && (p.kind() != Picture::Kind::Number || p.decimals() <= 30),
               "a picture's decimals are out of range", picture);
  check_format(p, value);
  check_input(p, value);
  return 0;
}
