// Months as the payroll tables keep them, and the calendar dates of a range of months.
#pragma once

#include <string>
#include <string_view>

#include "rt/number.h"
#include "zelk/report_sql.h"

namespace zelk {

// A month as the tables store it: two digits with a leading zero (" 1", "1" and "01" give "01").
// Anything that is not one or two digits is kept as typed, without blanks around it.
std::string two_digit_month(std::string_view mes);

// The first day of the earliest period of any payroll in the first month, and the last day of the
// latest period of any payroll in the last month; 0 where a month has no calendar rows.
struct MonthRangeDates {
  rt::LONG first_day = 0;
  rt::LONG last_day = 0;
};
// Reads the calendar CPR of both months (years and months as the window holds them; the month
// written as two digits) with the statements of the month range, `p` being the database's
// concatenation operator. A refused statement shows the stop box in the form `refused` asks;
// false when the user chose to go on.
bool month_range_dates(std::string_view ano_d, std::string_view mes_d, std::string_view ano_h,
                       std::string_view mes_h, const std::string& p, MonthRangeDates& out,
                       const SqlOptions& refused = {});

// "Desde <first day> Hasta <last day>" ("d6."; a missing day is blank): the header line of a
// report over a range of months.
std::string month_range_text(const MonthRangeDates& d);

}  // namespace zelk
