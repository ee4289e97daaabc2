// What the average-salary calculation decides by itself: the window's checks and the days of an
// employee's range on either calendar.
#include "zelk/average_salary.h"

#include <gtest/gtest.h>

#include "rt/date.h"

namespace {

// When several checks fail the highest number wins, and 0 means all passed. With the value
// grouping and the last employee both blank the answer is 4, not 1; with everything blank it is 6.
TEST(AverageSalaryChecks, TheHighestFailingCheckIsTheOneTold) {
  const rt::LONG jan = rt::date_from_ymd(2024, 1, 1), feb = rt::date_from_ymd(2024, 2, 29);
  struct Case {
    zelk::AverageSalaryValues v;
    int failed;
  } cases[] = {
      {{"V1", "H1", "E001", "E009", 0, jan, feb}, 0},  // an hours grouping needs no denominator
      {{"V1", "", "E001", "E009", 30, jan, feb}, 0},
      {{"", "H1", "E001", "E009", 0, jan, feb}, 1},
      {{"V1", "", "E001", "E009", 0, jan, feb}, 2},
      {{"V1", "", "E001", "E009", -1, jan, feb}, 2},
      {{"V1", "H1", "", "E009", 0, jan, feb}, 3},
      {{"", "H1", "E001", "", 0, jan, feb}, 4},  // the last employee, not the grouping
      {{"V1", "H1", "E001", "E009", 0, 0, feb}, 5},
      {{"V1", "H1", "E001", "E009", 0, jan, -1}, 6},
      {{"", "", "", "", 0, 0, 0}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failed);
    EXPECT_EQ(zelk::ValidateAverageSalary(c.v), c.failed);
  }
}

// Both counts include the first and the last day. The commercial one is 30 for each month apart,
// plus the difference of the day numbers, plus 1: January 1 to February 28 gives 30 + 27 + 1 = 58,
// against 59 real days. January 31 to February 1 gives 30 - 30 + 1 = 1, against 2.
TEST(AverageDays, TheCommercialCalendarCountsThirtyDaysAMonthAndTheDaysAsTheyAre) {
  auto d = [](int y, int m, int day) { return rt::date_from_ymd(y, m, day); };
  struct Case {
    rt::LONG from, to;
    rt::LONG commercial, calendar;
  } cases[] = {
      {d(2024, 1, 1), d(2024, 1, 31), 31, 31}, {d(2024, 1, 1), d(2024, 2, 28), 58, 59},
      {d(2024, 1, 31), d(2024, 2, 1), 1, 2},   {d(2023, 12, 15), d(2024, 1, 15), 31, 32},
      {d(2024, 3, 5), d(2024, 3, 5), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commercial);
    EXPECT_EQ(zelk::AverageDays(c.from, c.to, true), c.commercial);
    EXPECT_EQ(zelk::AverageDays(c.from, c.to, false), c.calendar);
  }
}

}  // namespace
