/*
 * Checks the conversions between doubles and plain decimal text: writing without padding,
 * normalising text, strict parsing and rounding to fixed decimals. Parsing answers nullopt for
 * input it refuses, while writing turns values without digits, such as NaN, into "0".
 */
#include "rt/number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

TEST(PlainNumber, WrittenWithoutPaddingAndWithTheFractionOnlyWhenThereIsOne) {
  struct Case {
    double v;
    const char* text;
  };
  // The rows round at the tenth decimal: 0.00000000005 goes up to 0.0000000001, while -1e-12
  // becomes zero and loses its minus.
  const Case cases[] = {
      {12, "12"},
      {-3.5, "-3.5"},
      {0.1 + 0.2, "0.3"},
      {1234567.89, "1234567.89"},
      {2.675, "2.675"},
      {-0.0, "0"},
      {-1e-12, "0"},
      {0.00000000005, "0.0000000001"},
      {1e20, "100000000000000000000"},
      {123456789012.34, "123456789012.34"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::plain_number(c.v), c.text) << c.v;
}

TEST(PlainNumber, TextIsNormalisedExactly) {
  EXPECT_EQ(rt::normalize_number("  +012.50 "), "12.5");
  EXPECT_EQ(rt::normalize_number("-0.000"), "0");
  EXPECT_EQ(rt::normalize_number(".5"), "0.5");
  // These 21 digits exceed a double's precision, so the text must be handled without passing
  // through one.
  EXPECT_EQ(rt::normalize_number("1234567890123456789.25"), "1234567890123456789.25");
  EXPECT_EQ(rt::normalize_number("12,5"), std::nullopt);
}

TEST(ParseNumber, AcceptsOnlyPlainDecimalNumbers) {
  EXPECT_EQ(rt::parse_number(" 12.5 "), 12.5);
  EXPECT_EQ(rt::parse_number("-7"), -7.0);
  EXPECT_EQ(rt::parse_number("+.25"), 0.25);
  EXPECT_EQ(rt::parse_number("3."), 3.0);
  for (const char* bad : {"", "   ", ".", "-", "1e5", "12,5", "1.2.3", "0x10", "12 3", "abc", "nan", "inf"}) {
    EXPECT_EQ(rt::parse_number(bad), std::nullopt) << bad;
  }
  // Too large for a REAL is no number rather than infinity.
  EXPECT_EQ(rt::parse_number("1" + std::string(400, '0')), std::nullopt);
}

TEST(ParseNumber, ReadsAPointWhateverTheLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because later setlocale calls may overwrite the returned text.
  std::string saved = old ? old : "C";
  bool comma = false;
  for (const char* loc : {"es_CO.UTF-8", "es_ES.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
    // setlocale returns null for a locale that is not installed, so the next name is tried.
    if (std::setlocale(LC_NUMERIC, loc) && std::string(std::localeconv()->decimal_point) == ",") {
      comma = true;
      break;
    }
  }
  if (!comma) {
    std::setlocale(LC_NUMERIC, saved.c_str());
    GTEST_SKIP() << "no locale with a decimal comma installed";
  }
  EXPECT_EQ(rt::parse_number("1234.5"), 1234.5);
  EXPECT_EQ(rt::plain_number(1234.5), "1234.5");
  // The locale belongs to the process, so both ways out restore it for later tests.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(NumberDigits, RoundsHalfAwayFromZeroOnTheShortestDigits) {
  struct Case {
    double v;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {2.675, 2, "2.68"},     {-2.675, 2, "-2.68"}, {1.005, 2, "1.01"},  {0.125, 2, "0.13"},
      {2.5, 0, "3"},          {-2.5, 0, "-3"},      {2.4999, 0, "2"},    {-0.004, 2, "0.00"},
      {9.995, 2, "10.00"},    {-999.5, 0, "-1000"}, {12, 3, "12.000"},   {0.1 + 0.2, 2, "0.30"},
      {1234.5678, 0, "1235"}, {0.5, 0, "1"},        {99.99, 1, "100.0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rt::fixed_number(c.v, c.decimals), c.text) << c.v << " " << c.decimals;
}

}  // namespace
