/*
 * Pins down how dates and times turn into numbers and texts and back. A date is a day count that
 * starts at 1 on the first of January 1801, and a time is a count of hundredths that starts at 1
 * at midnight, which leaves 0 free to mean no value in both. Input that is out of range or badly
 * written must give that 0, and 0 must give an empty text. The last test holds the runtime's clock
 * against the C library's.
 */
#include "rt/date.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TEST(Date, DayOneIsTheFirstOfJanuary1801) {
  EXPECT_EQ(rt::date_from_ymd(1801, 1, 1), 1);
  EXPECT_EQ(rt::date_from_ymd(1801, 1, 31), 31);
  EXPECT_EQ(rt::date_from_ymd(1801, 2, 1), 32);
  EXPECT_EQ(rt::date_from_ymd(1802, 1, 1), 366);  // 1801 is no leap year
  EXPECT_EQ(rt::date_to_iso(1), "1801-01-01");
  EXPECT_EQ(rt::day_of_week(1), 4);                              // a Thursday
  EXPECT_EQ(rt::day_of_week(rt::date_from_ymd(2024, 1, 1)), 1);  // a Monday
  EXPECT_EQ(rt::day_of_week(0), -1);
}

TEST(Date, RoundTripsAcrossLeapYears) {
  // Every day from 1801 to 2401 goes out to year, month and day and back, one day apart.
  rt::LONG prev = 0;
  for (int y = 1801; y <= 2401; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= 31; ++d) {
        rt::LONG n = rt::date_from_ymd(y, m, d);
        // The loops try 31 days in every month, so 0 marks a day that does not exist, such as 30
        // February, and is passed over.
        if (n == 0) continue;
        // Comparing with prev + 1 catches gaps and repeats: 28 February 1801 is day 59, so 1 March
        // has to be 60.
        ASSERT_EQ(n, prev + 1) << y << "-" << m << "-" << d;
        rt::Ymd back = rt::ymd_of(n);
        ASSERT_TRUE(back.year == y && back.month == m && back.day == d) << n;
        ASSERT_EQ(rt::date_from_iso(rt::date_to_iso(n)), n);
        ASSERT_EQ(rt::date_from_dmy(rt::date_to_dmy(n)), n);
        prev = n;
      }
    }
  }
  // A century year is a leap year only when 400 divides it, so 2000 has a 29 February while 1900
  // and 2100 do not.
  EXPECT_NE(rt::date_from_ymd(2024, 2, 29), 0);
  EXPECT_NE(rt::date_from_ymd(2000, 2, 29), 0);
  EXPECT_EQ(rt::date_from_ymd(1900, 2, 29), 0);
  EXPECT_EQ(rt::date_from_ymd(2100, 2, 29), 0);
  EXPECT_EQ(rt::date_from_ymd(2023, 2, 29), 0);
}

TEST(Date, InvalidDatesAreNoDate) {
  struct Case {
    int y, m, d;
  };
  // 1800-12-31 lies one day before the first valid date, and year 10000 is one past the last.
  for (Case c : {Case{1800, 12, 31}, Case{2024, 0, 1}, Case{2024, 13, 1}, Case{2024, 4, 31}, Case{2024, 1, 0},
                 Case{10000, 1, 1}, Case{-5, 1, 1}}) {
    EXPECT_EQ(rt::date_from_ymd(c.y, c.m, c.d), 0) << c.y << "-" << c.m << "-" << c.d;
  }
  rt::Ymd none = rt::ymd_of(0);
  EXPECT_EQ(none.year + none.month + none.day, 0);
  EXPECT_EQ(rt::ymd_of(-3).year, 0);
  EXPECT_EQ(rt::date_to_iso(0), "");
  EXPECT_EQ(rt::date_to_dmy(0), "");
}

TEST(Date, IsoAndTypedTexts) {
  rt::LONG d = rt::date_from_ymd(2024, 3, 5);
  EXPECT_EQ(rt::date_to_iso(d), "2024-03-05");
  EXPECT_EQ(rt::date_from_iso("2024-03-05"), d);
  EXPECT_EQ(rt::date_from_iso("2024-03-05 13:45:00"), d);
  EXPECT_EQ(rt::date_from_iso("2024-03-05T13:45:00"), d);
  // The ISO form wants full two-digit months and days with hyphens. A time may follow after a
  // blank or a T, but a stray letter may not.
  for (const char* bad :
       {"", "2024-3-5", "2024-02-30", "2024/03/05", "2024-03-05x", "1800-12-31", "abcd-ef-gh"}) {
    EXPECT_EQ(rt::date_from_iso(bad), 0) << bad;
  }
  EXPECT_EQ(rt::date_to_dmy(d), "05.03.2024");
  EXPECT_EQ(rt::date_to_dmy(d, '/'), "05/03/2024");
  const rt::LONG last = rt::date_from_ymd(9999, 12, 31);
  EXPECT_EQ(rt::date_to_dmy(last), "31.12.9999");
  EXPECT_EQ(rt::date_to_dmy(last + 1), "01.01.10000");  // a day number past the calendar keeps its digits
  // Typed dates may drop leading zeros and have blanks around them, but both separators must be
  // the same and the year needs four digits.
  for (const char* typed : {"5.3.2024", "05.03.2024", "05/03/2024", " 5-3-2024 "}) {
    EXPECT_EQ(rt::date_from_dmy(typed), d) << typed;
  }
  for (const char* bad : {"5.3.24", "5/3.2024", "31.04.2024", "5.3.20245", "5..2024", "", "hoy"}) {
    EXPECT_EQ(rt::date_from_dmy(bad), 0) << bad;
  }
}

TEST(Time, HundredthsAfterMidnightPlusOne) {
  EXPECT_EQ(rt::time_from_hms(0, 0, 0), 1);
  EXPECT_EQ(rt::time_from_hms(23, 59, 59, 99), rt::kHundredthsPerDay);
  rt::LONG t = rt::time_from_hms(14, 5, 9, 30);
  // 5040000 + 30000 + 900 + 30 + 1 = 5070931.
  EXPECT_EQ(t, 14 * 360000 + 5 * 6000 + 9 * 100 + 30 + 1);
  rt::Hms h = rt::hms_of(t);
  EXPECT_TRUE(h.hours == 14 && h.minutes == 5 && h.seconds == 9 && h.hundredths == 30);
  EXPECT_EQ(rt::hms_of(0).hours + rt::hms_of(0).minutes, 0);
  for (auto bad : {rt::time_from_hms(24, 0, 0), rt::time_from_hms(1, 60, 0), rt::time_from_hms(1, 0, 60),
                   rt::time_from_hms(-1, 0, 0), rt::time_from_hms(1, 0, 0, 100)}) {
    EXPECT_EQ(bad, 0);
  }
  EXPECT_EQ(rt::time_to_iso(t), "14:05:09.30");
  EXPECT_EQ(rt::time_to_iso(rt::time_from_hms(8, 0, 0)), "08:00:00");
  EXPECT_EQ(rt::time_to_iso(0), "");
  EXPECT_EQ(rt::time_from_iso("14:05:09.30"), t);
  // A third decimal is cut, not rounded: .305 stays at 30 hundredths.
  EXPECT_EQ(rt::time_from_iso("14:05:09.305"), t);
  EXPECT_EQ(rt::time_from_iso("8:00"), rt::time_from_hms(8, 0, 0));
  for (const char* bad : {"", "14", "14:5", "24:00", "14:05:", "14:05:09.", "14:05:09x", "14.05.09"}) {
    EXPECT_EQ(rt::time_from_iso(bad), 0) << bad;
  }
}

TEST(Clock, TodayAndNowAreTheLocalDateAndTime) {
  // The clock is read before and after, so the runtime's time must fall between the two. If
  // midnight passes in between, date and time may belong to different days, and the test is
  // skipped.
  std::time_t before = std::time(nullptr);
  rt::LONG d = rt::today();
  rt::LONG t = rt::clock_now();
  std::time_t after = std::time(nullptr);
  std::tm a{}, b{};
  localtime_r(&before, &a);
  localtime_r(&after, &b);
  if (a.tm_mday != b.tm_mday) GTEST_SKIP() << "ran across midnight";
  EXPECT_EQ(d, rt::date_from_ymd(a.tm_year + 1900, a.tm_mon + 1, a.tm_mday));
  rt::Hms h = rt::hms_of(t);
  int secs = h.hours * 3600 + h.minutes * 60 + h.seconds;
  EXPECT_GE(secs, a.tm_hour * 3600 + a.tm_min * 60 + a.tm_sec);
  EXPECT_LE(secs, b.tm_hour * 3600 + b.tm_min * 60 + b.tm_sec);
}

}  // namespace
