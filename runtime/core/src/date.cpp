/*
 * Turns calendar dates and clock times into single whole numbers and back, and reads and writes
 * them as text. A time counts hundredths of a second from midnight starting at 1, so in both
 * scales zero and below mean no value. Dates travel through a second scale, days since 1970:
 * kEpoch is added to a date to reach it and subtracted to return. The text readers pick out digits
 * and separators, then leave the range checks to date_from_ymd and time_from_hms.
 */
#include "rt/date.h"

#include <ctime>

namespace rt {

namespace {

// Days since 1 January 1970 of a proleptic Gregorian date (H. Hinnant's civil algorithm).
constexpr long long days_from_civil(long long y, int m, int d) {
  // The year is made to start in March, so a leap day falls at its end: 1 March gives doy 0 and 29
  // February gives 365.
  y -= m <= 2;
  // Division truncates toward zero, so a negative year is shifted first to land in the era below.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

constexpr Ymd civil_from_days(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  // The corrections take out leap days before dividing by 365. The last day of an era, doe 146096,
  // becomes 145999 and so year 399, not 400.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year before, hence the added 1.
  return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

// Day 1 is 1 January 1801.
constexpr long long kEpoch = days_from_civil(1801, 1, 1) - 1;

bool leap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int days_in_month(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Reads between min and max digits at s[i..]; -1 when there are fewer than min.
int read_digits(std::string_view s, std::size_t& i, int min, int max) {
  int v = 0, n = 0;
  while (i < s.size() && n < max && is_digit(s[i])) v = v * 10 + (s[i++] - '0'), ++n;
  // On failure `i` may already have moved past the digits found.
  return n < min ? -1 : v;
}

void two_digits(std::string& out, int v) {
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

void four_digits(std::string& out, int v) {
  // A year above 9999 keeps its leading digits: 12345 is written as "1", "23", "45".
  if (v > 9999) out += std::to_string(v / 10000);
  two_digits(out, v / 100 % 100);
  two_digits(out, v % 100);
}

}  // namespace

LONG date_from_ymd(int year, int month, int day) {
  // The month must be checked before days_in_month, which uses it as an array index.
  if (year < 1801 || year > kMaxYear || month < 1 || month > 12) return kNoDate;
  if (day < 1 || day > days_in_month(year, month)) return kNoDate;
  return static_cast<LONG>(days_from_civil(year, month, day) - kEpoch);
}

Ymd ymd_of(LONG date) {
  if (date <= 0) return {};
  return civil_from_days(date + kEpoch);
}

int year_of(LONG date) {
  return ymd_of(date).year;
}
int month_of(LONG date) {
  return ymd_of(date).month;
}
int day_of(LONG date) {
  return ymd_of(date).day;
}

int day_of_week(LONG date) {
  if (date <= 0) return -1;
  // 1 January 1970 was a Thursday.
  long long z = date + kEpoch;
  // The remainder of a negative day count is negative, so 7 is added first. Sunday is 0: z = 0
  // gives 4, z = -1 gives 3.
  return static_cast<int>(((z % 7) + 7 + 4) % 7);
}

LONG today() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return date_from_ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

LONG clock_now() {
  // One clock reading supplies both the seconds and the hundredths, so they belong to the same
  // instant.
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  int seconds = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second
  return time_from_hms(tm.tm_hour, tm.tm_min, seconds, static_cast<int>(ts.tv_nsec / 10000000));
}

LONG time_from_hms(int hours, int minutes, int seconds, int hundredths) {
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 ||
      hundredths < 0 || hundredths > 99) {
    return kNoTime;
  }
  // Midnight is 1 and 23:59:59.99 is 8640000.
  return hours * 360000 + minutes * 6000 + seconds * 100 + hundredths + 1;
}

Hms hms_of(LONG time) {
  if (time <= 0) return {};
  LONG v = time - 1;
  return {static_cast<int>(v / 360000), static_cast<int>(v / 6000 % 60), static_cast<int>(v / 100 % 60),
          static_cast<int>(v % 100)};
}

std::string date_to_iso(LONG date) {
  if (date <= 0) return {};
  Ymd d = ymd_of(date);
  std::string s;
  four_digits(s, d.year);
  s += '-';
  two_digits(s, d.month);
  s += '-';
  two_digits(s, d.day);
  return s;
}

LONG date_from_iso(std::string_view iso) {
  std::string_view s = trim(iso);
  // A time part may follow the ten date characters after a blank or "T"; it is not read or
  // checked.
  if (s.size() > 10 && s[10] != ' ' && s[10] != 'T') return kNoDate;
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return kNoDate;
  std::size_t i = 0;
  int y = read_digits(s, i, 4, 4);
  i = 5;
  int m = read_digits(s, i, 2, 2);
  i = 8;
  int d = read_digits(s, i, 2, 2);
  if (y < 0 || m < 0 || d < 0) return kNoDate;
  return date_from_ymd(y, m, d);
}

std::string time_to_iso(LONG time) {
  if (time <= 0) return {};
  Hms t = hms_of(time);
  std::string s;
  two_digits(s, t.hours);
  s += ':';
  two_digits(s, t.minutes);
  s += ':';
  two_digits(s, t.seconds);
  if (t.hundredths != 0) {
    s += '.';
    two_digits(s, t.hundredths);
  }
  return s;
}

LONG time_from_iso(std::string_view iso) {
  std::string_view s = trim(iso);
  std::size_t i = 0;
  int h = read_digits(s, i, 1, 2);
  if (h < 0 || i >= s.size() || s[i++] != ':') return kNoTime;
  int m = read_digits(s, i, 2, 2);
  int sec = 0, hundredths = 0;
  // Seconds are optional, so "8:05" is accepted. A failed minute or second skips the inner steps
  // and is refused by the final check.
  if (m >= 0 && i < s.size()) {
    if (s[i++] != ':') return kNoTime;
    sec = read_digits(s, i, 2, 2);
    if (sec >= 0 && i < s.size()) {
      if (s[i++] != '.') return kNoTime;
      std::size_t frac_begin = i;
      while (i < s.size() && is_digit(s[i])) ++i;
      if (i != s.size() || i == frac_begin) return kNoTime;
      // Two decimals count and the rest are cut, not rounded: ".5" gives 50, ".129" gives 12.
      hundredths = (s[frac_begin] - '0') * 10 + (i > frac_begin + 1 ? s[frac_begin + 1] - '0' : 0);
    }
  }
  if (m < 0 || sec < 0 || i != s.size()) return kNoTime;
  return time_from_hms(h, m, sec, hundredths);
}

std::string date_to_dmy(LONG date, char separator) {
  if (date <= 0) return {};
  Ymd d = ymd_of(date);
  if (d.year <= 9999) {
    // Every date a report shows: its ten characters at once.
    auto digit = [](int v) { return static_cast<char>('0' + v % 10); };
    const char text[10] = {
        digit(d.day / 10), digit(d.day),         separator,           digit(d.month / 10), digit(d.month),
        separator,         digit(d.year / 1000), digit(d.year / 100), digit(d.year / 10),  digit(d.year)};
    // The length is passed because the array has no terminating zero.
    return std::string(text, sizeof text);
  }
  std::string s;
  two_digits(s, d.day);
  s += separator;
  two_digits(s, d.month);
  s += separator;
  four_digits(s, d.year);
  return s;
}

LONG date_from_dmy(std::string_view typed) {
  std::string_view s = trim(typed);
  std::size_t i = 0;
  int d = read_digits(s, i, 1, 2);
  if (d < 0 || i >= s.size()) return kNoDate;
  char sep = s[i++];
  if (sep != '.' && sep != '/' && sep != '-') return kNoDate;
  int m = read_digits(s, i, 1, 2);
  // Both separators must match: "1/2/2024" is read as 1 February, "1/2-2024" is refused.
  if (m < 0 || i >= s.size() || s[i++] != sep) return kNoDate;
  int y = read_digits(s, i, 4, 4);
  if (y < 0 || i != s.size()) return kNoDate;
  return date_from_ymd(y, m, d);
}

}  // namespace rt
