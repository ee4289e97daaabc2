// Dates are LONG day numbers: 0 = no date, day 1 = 1 January 1801. Times are LONG hundredths of a
// second after midnight.
#pragma once

#include "rt/text.h"

namespace rt {

struct Ymd {
  int year = 0;
  int month = 0;
  int day = 0;
};

// 0 when the date is not a real calendar date or lies before 1 January 1801.
LONG date_from_ymd(int year, int month, int day);
// {0,0,0} for 0 or a negative day number.
Ymd ymd_of(LONG date);
int year_of(LONG date);
int month_of(LONG date);
int day_of(LONG date);
// 0 = Sunday .. 6 = Saturday; -1 for no date.
int day_of_week(LONG date);

LONG today();        // local date
LONG clock_now();    // local time of day, hundredths
LONG time_from_hms(int hours, int minutes, int seconds, int hundredths = 0);

// ISO text "YYYY-MM-DD" (the data layer's SQL form); empty for 0. Parse gives 0 for no date.
std::string date_to_iso(LONG date);
LONG date_from_iso(std::string_view iso);

}  // namespace rt
