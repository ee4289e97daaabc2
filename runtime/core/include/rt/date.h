// Dates are LONG day numbers: 0 = no date, day 1 = 1 January 1801. Times are LONG hundredths of a
// second after midnight plus one, so that 0 stays "no time": 1 = 00:00:00.00, 8640000 = 23:59:59.99
// (the value the payroll files store and write as a plain number).
#pragma once

#include <string>
#include <string_view>

#include "rt/text.h"

namespace rt {

struct Ymd {
  int year = 0;
  int month = 0;
  int day = 0;
};

struct Hms {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

inline constexpr LONG kNoDate = 0;
inline constexpr LONG kNoTime = 0;
// The last calendar date date_from_ymd makes: 31 December 9999.
inline constexpr int kMaxYear = 9999;
inline constexpr LONG kHundredthsPerDay = 8640000;

// 0 when the date is not a real calendar date or lies outside 1 January 1801 .. 31 December 9999.
LONG date_from_ymd(int year, int month, int day);
// {0,0,0} for 0 or a negative day number.
Ymd ymd_of(LONG date);
int year_of(LONG date);
int month_of(LONG date);
int day_of(LONG date);
// 0 = Sunday .. 6 = Saturday; -1 for no date.
int day_of_week(LONG date);

LONG today();      // local date
LONG clock_now();  // local time of day (a time value, never 0)
// 0 (no time) when a part is out of range.
LONG time_from_hms(int hours, int minutes, int seconds, int hundredths = 0);
// {0,0,0,0} for no time (0 or negative). Hours are not wrapped at 24.
Hms hms_of(LONG time);

// ISO text "YYYY-MM-DD" (the data layer's SQL form); empty for 0. Parse gives 0 for no date; a
// timestamp "YYYY-MM-DD HH:MM:SS" (or with "T") gives its date.
std::string date_to_iso(LONG date);
LONG date_from_iso(std::string_view iso);
// "HH:MM:SS", with ".cc" when there are hundredths; empty for 0. Parse reads "H:MM", "HH:MM:SS"
// and "HH:MM:SS.fraction" (the fraction cut to hundredths); 0 when it is no time of day.
std::string time_to_iso(LONG time);
LONG time_from_iso(std::string_view iso);

// Day, month and year as two, two and four digits joined by `separator` ("dd.mm.yyyy"); empty
// for 0.
std::string date_to_dmy(LONG date, char separator = '.');
// What a user types: day, month, four-digit year separated by ".", "/" or "-" ("5.3.2024",
// "05/03/2024"); surrounding blanks allowed. 0 when it is not a calendar date.
LONG date_from_dmy(std::string_view typed);

}  // namespace rt
