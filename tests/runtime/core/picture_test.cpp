/*
 * Checks the pictures that lay out numbers, texts, dates, times and page numbers for display, and
 * that turn typed text back into stored values. A picture is parsed once into a Picture or passed
 * as text to format_picture; either way the value may come as a double, as text or through a typed
 * variable. Tables pair a picture and a value with the exact result, blanks included. Text that is
 * no known picture shows the value plainly instead of failing, while typed input that does not
 * suit a picture is refused with nullopt.
 */
#include "rt/picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "rt/date.h"
#include "rt/decimal.h"

namespace {

using rt::Picture;

std::string blanks(std::size_t n) {
  return std::string(n, ' ');
}

double day(int y, int m, int d) {
  return rt::date_from_ymd(y, m, d);
}

struct NumberCase {
  const char* picture;
  double value;
  // A std::string rather than a literal, so that rows can compute runs of blanks.
  std::string shown;
};

TEST(Picture, FormatsNumbers) {
  // The 99 hundredths check that a shown time is cut, not rounded: the result stays 14:05:09.
  const double page_time = rt::time_from_hms(14, 5, 9, 99);
  // In these rows a leading "@" and the letter case change nothing. A "-" after the letter
  // reserves a sign place, "0", "_" or "*" chooses the fill, the digits after the point give the
  // decimals, and a final "b" blanks a zero. For example, "n015" with -1234.56 rounds to 1235,
  // puts the minus in the first of 15 places and fills with zeros: -00000000001235. In a "p"
  // pattern "#" shows a leading zero and "<" a blank, so 1234 under "p###-##p" gives 012-34, and
  // surplus digits are kept.
  const std::vector<NumberCase> cases = {
      // Whole amounts: "n-11" drops the decimals, rounding half away from zero.
      {"n-11", 1234.5, "       1235"},
      {"n-11", -1234.5, "      -1235"},
      {"n-11", 1234.49, "       1234"},
      {"n-11", 0, "          0"},
      {"n-11", -0.4, "          0"},
      {"@n-11", 1234567890, " 1234567890"},
      {"n-11", 123456789012.0, "123456789012"},  // too wide: every digit kept
      {"n-11", 1e20, "100000000000000000000"},
      {"n-16", -98765432.1, "       -98765432"},
      {"n-14.0", 12.5, "            13"},
      // Decimals.
      {"n-9.2", 1234.567, "  1234.57"},
      {"n-9.2", 2.675, "     2.68"},
      {"n-9.2", -0.005, "    -0.01"},
      {"n-9.2", -0.004, "     0.00"},
      {"n-9.2", -123456.78, "-123456.78"},
      {"@n-9.2", 0.1 + 0.2, "     0.30"},
      {"n10.2", 1234.5, "   1234.50"},
      {"n10.2", -3.25, "     -3.25"},  // negative under a picture without a sign place
      {"n12.2", 9.995, "       10.00"},
      {"@n-15.2", 1234567.891, "     1234567.89"},
      {"n12.4", 1.23456, "      1.2346"},
      // Blank when zero, after rounding.
      {"n-15b", 0, blanks(15)},
      {"n-15b", 0.4, blanks(15)},
      {"@n-15b", -1500.5, "          -1501"},
      {"n6.2b", 0.004, blanks(6)},
      {"n6.2b", 12.5, " 12.50"},
      {"@N-11.2B", 0, blanks(11)},
      {"@n13B", 7, "            7"},
      // Zero-filled: the minus comes first, the width stays.
      {"n015", 1234.56, "000000000001235"},
      {"n015", -1234.56, "-00000000001235"},
      {"n015", 0, "000000000000000"},
      {"@n-015", -7, "-00000000000007"},
      {"n015.2", 12.5, "000000000012.50"},
      {"n015.2", -12.5, "-00000000012.50"},
      {"N012", 5, "000000000005"},
      {"N08.2", 3.14159, "00003.14"},
      {"n03", 7, "007"},
      {"n03", 1234, "1234"},
      {"@N02", 3, "03"},
      {"@n04", 2024, "2024"},
      // Blank fill and plain widths.
      {"@n_2", 3, " 3"},
      {"n2", 3, " 3"},
      {"N4", 2024, "2024"},
      {"@n1", 5, "5"},
      {"n*8.2", 12.5, "***12.50"},
      // Text pictures show the plain number, never cut.
      {"s4", 12.5, "12.5"},
      {"s2", 12.5, "12.5"},
      // Dates and times; 0 is no date and no time.
      {"d6.", day(2024, 3, 5), "05.03.2024"},
      {"D6.", day(2024, 3, 5), "05.03.2024"},
      {"@d6.", day(1801, 1, 1), "01.01.1801"},
      {"@D6.", day(2000, 2, 29), "29.02.2000"},
      {"d6.", 0, ""},
      {"@d6.", -5, ""},
      {"d6", day(2024, 12, 31), "31/12/2024"},
      {"d6-", day(2024, 12, 31), "31-12-2024"},
      {"@D12", day(2024, 3, 5), "20240305"},
      {"@D10", day(2024, 3, 5), "2024/03/05"},
      {"t4.", page_time, "14:05:09"},
      {"@t4.", 1, "00:00:00"},
      {"@T01", page_time, "14:05"},
      {"t4.", 0, ""},
      // The page number.
      {"pPagina <<<#p", 1, "Pagina    1"},
      {"pPagina <<<#p", 12, "Pagina   12"},
      {"pPagina <<<#p", 1234, "Pagina 1234"},
      {"pPagina <<<#p", 12345, "Pagina 12345"},
      {"pPagina <<<#p", 0, "Pagina    0"},
      {"pPagina <<<#p", -3, "Pagina   -3"},
      {"p###-##p", 1234, "012-34"},
      {"p#<p", -5, "-5"},  // the minus takes the place of a "#" zero, as under "n02"
      {"p##<p", -5, "-05"},
      {"p#<p", -15, "-15"},
      {"PNo. <<P", 5.6, "No.  6"},
      // Unknown pictures show the plain number.
      {"x12", 12.5, "12.5"},
      {"", -3.5, "-3.5"},
      {"n", 7, "7"},
      {"s", 7, "7"},
      {"n-1.2.3", 7, "7"},
      {"d5.", 12, "12"},
      {"n999", 7, "7"},
      {"s1000", 7, "7"},
      {"n015q", 7, "7"},
  };
  // Time 1 shows as 00:00:00 because counting starts at one; 0 is kept for "no time" and shows as
  // nothing.
  for (const NumberCase& c : cases) {
    EXPECT_EQ(rt::format_picture(c.picture, c.value), c.shown) << c.picture << " " << c.value;
  }
}

struct TextCase {
  const char* picture;
  const char* value;
  std::string shown;
};

TEST(Picture, FormatsTexts) {
  // The table holds a plain pointer into this string, so it must outlive the loops below.
  const std::string some_day = std::to_string(rt::date_from_ymd(2024, 3, 5));
  // An "s" picture cuts to its width but does not pad: "ab" under "s4" stays two characters. Empty
  // text counts as zero under a numeric picture and gives "   0" for "N4", while under a date
  // picture it shows nothing.
  const std::vector<TextCase> cases = {
      {"s20", "Empresa de Prueba S.A.", "Empresa de Prueba S."},
      {"s4", "ab", "ab"},
      {"@s4", "ACU1", "ACU1"},
      {"S35", "Pérez Gómez José", "Pérez Gómez José"},
      {"@S20", "Núñez Ibáñez María Begoña", "Núñez Ibáñez María B"},  // characters, not bytes
      {" @s2 ", "ABC", "AB"},                                         // pictures from STRING fields
      {"s60", "", ""},
      // Numeric pictures on text fields read the text as a number.
      {"N4", "2024", "2024"},
      {"n2", "03", " 3"},
      {"n2", " 3", " 3"},
      {"@N02", "3", "03"},
      {"@N02", " 3", "03"},
      {"@N2", "12", "12"},
      {"N4", "", "   0"},
      {"n2", "ab", "ab"},  // no number: shown as it stands
      {"n-11", "1234.50", "       1235"},
      // Exact digits from text, beyond what a REAL holds.
      {"n-20", "1234567890123456789.5", " 1234567890123456790"},
      {"n-9.2", "-0.005", "    -0.01"},
      {"d6.", some_day.c_str(), "05.03.2024"},
      {"@D6.", "0", ""},
      {"d6.", "", ""},
      {"d6.", "hoy", "hoy"},
      {"pPagina <<<#p", "7", "Pagina    7"},
      {"zz", "as is ", "as is "},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(rt::format_picture(c.picture, std::string_view(c.value)), c.shown)
        << c.picture << " " << c.value;
    rt::CString<64> field(c.value);  // the same text held by a text field
    // A variable takes another overload than plain text, and both must agree on every row.
    EXPECT_EQ(rt::format_picture(c.picture, rt::VarRef<rt::CString<64>>(field)), c.shown) << c.picture << " " << c.value;
  }
}

TEST(Picture, DescribesItself) {
  Picture p = Picture::parse("@n-15.2b");
  EXPECT_EQ(p.kind(), Picture::Kind::Number);
  EXPECT_EQ(p.width(), 15);
  EXPECT_EQ(p.decimals(), 2);
  EXPECT_TRUE(p.blank_when_zero());
  EXPECT_EQ(p.text(), "@n-15.2b");
  EXPECT_EQ(Picture::parse("S35").kind(), Picture::Kind::Text);
  EXPECT_EQ(Picture::parse("S35").width(), 35);
  EXPECT_EQ(Picture::parse("D6.").kind(), Picture::Kind::Date);
  // Width counts places on screen: 05.03.2024 takes ten, 14:05:09 takes eight.
  EXPECT_EQ(Picture::parse("D6.").width(), 10);
  EXPECT_EQ(Picture::parse("t4.").kind(), Picture::Kind::Time);
  EXPECT_EQ(Picture::parse("t4.").width(), 8);
  EXPECT_EQ(Picture::parse("pPagina <<<#p").kind(), Picture::Kind::Pattern);
  // Seven literal characters, "Pagina " with its blank, plus four digit places make eleven.
  EXPECT_EQ(Picture::parse("pPagina <<<#p").width(), 11);
  // Text that looks like a printf format is no picture and gets no special meaning.
  EXPECT_EQ(Picture::parse("%s%n").kind(), Picture::Kind::None);
  // Decimals that leave no place for a digit and the point fit no value: not a picture.
  EXPECT_EQ(Picture::parse("n-9.20").kind(), Picture::Kind::None);
  // Two decimals and the point fill all three places, leaving none for a digit before it; "n4.2"
  // has one, enough for 1.25.
  EXPECT_EQ(Picture::parse("n3.2").kind(), Picture::Kind::None);
  EXPECT_EQ(Picture::parse("n4.2").kind(), Picture::Kind::Number);
}

TEST(Picture, FormatsVariablesByType) {
  // The value has 21 digits, more than a double carries, so a correct result shows that decimals
  // are formatted without conversion to one.
  rt::Decimal<31, 2> big = *rt::Decimal<31, 2>::parse("1234567890123456789.25");
  rt::VarRef<rt::Decimal<31, 2>> big_var(big);
  EXPECT_EQ(rt::format_picture("n-24.2", big_var), "  1234567890123456789.25");
  // The width of a text picture does not cut a number, since a shortened amount would read as
  // another amount.
  EXPECT_EQ(rt::format_picture("s4", big_var), "1234567890123456789.25");
  EXPECT_EQ(Picture::parse("n-9.2").format(rt::Decimal<11, 2>(-0.5)), "    -0.50");
  EXPECT_EQ(Picture::parse("@n-15b").format(rt::Decimal<11, 2>()), blanks(15));
  rt::LONG date = rt::date_from_ymd(2024, 3, 5);
  rt::VarRef<rt::LONG> date_var(date);
  EXPECT_EQ(rt::format_picture("d6.", date_var), "05.03.2024");
  // A REAL day number that is not whole is rounded half away from zero first.
  const double day = date;
  // Half a day up gives the next day, and half a day down rounds back up to the same day.
  EXPECT_EQ(rt::format_picture("d6.", day + 0.5), "06.03.2024");
  EXPECT_EQ(rt::format_picture("d6.", day - 0.5), "05.03.2024");
  EXPECT_EQ(rt::format_picture("d6.", day + 0.49), "05.03.2024");
  rt::CString<5> year("2024");
  rt::VarRef<rt::CString<5>> year_var(year);
  EXPECT_EQ(rt::format_picture("N4", year_var), "2024");
  // A String is padded with blanks to its length, so this holds "3 "; the trailing blank must not
  // stop it from being read as a number.
  rt::String<2> month("3");
  rt::VarRef<rt::String<2>> month_var(month);
  EXPECT_EQ(rt::format_picture("@N02", month_var), "03");
  double hours = 7.5;
  rt::VarRef<double> hours_var(hours);
  EXPECT_EQ(rt::format_picture("n-9.2", hours_var), "     7.50");
}

// A DECIMAL of any scale, given by its units.
class UnitsVar final : public rt::Variable {
 public:
  // The value is units divided by ten to the power of scale: units -125 at scale 2 mean -1.25.
  UnitsVar(__int128 units, int scale) : units_(units), scale_(scale) {}
  rt::VarInfo info() const override { return {rt::VarType::Decimal, 31, scale_}; }
  std::string text() const override { return rt::decimal_detail::to_text(units_, scale_, false); }
  bool set_text(std::string_view) override { return false; }
  // Returns zero whatever the units are, so a formatter that took the value from here would fail
  // the comparison for nonzero values.
  double real() const override { return 0; }
  void set_real(double) override {}
  // Offers the exact units, the same ones text() is built from, so both routes start from one
  // value.
  std::optional<__int128> decimal_units() const override { return units_; }

 private:
  __int128 units_;
  int scale_;
};

// A fixed-point value is formatted from its units exactly as its text would be, whatever the
// picture did with the value before: rounding at every place, fills, blank zeros, a minus lost
// to rounding, values past 18 digits.
TEST(Picture, FormatsFixedPointUnitsAsTheirText) {
  // Typed as __int128 so that e18 * 1000 + 5 below, about 1e21, does not overflow 64 bits.
  const __int128 e18 = 1000000000000000000LL;
  // The small values sit around rounding edges: at scale 3, 4 and 5 are 0.004 and 0.005, which
  // part at two decimals, and 995 carries into the whole part as 1.00. The large ones lie on
  // either side of 18 digits.
  const std::vector<__int128> units = {0,      1,          -1,        4,          5,        -5,         49,
                                       50,     -50,        994,       995,        -995,     123456789,  -123456789,
                                       e18 - 1, -(e18 - 1), e18,       -e18,       e18 * 1000 + 5};
  // The pictures vary sign place, fill, blank zero and decimals; "n5" has neither decimals nor a
  // sign place, and "n-30.6" is wide enough for the largest value.
  const Picture pictures[] = {Picture::parse("n-16"),  Picture::parse("n-9.2"), Picture::parse("n012.3b"),
                              Picture::parse("n*10.4"), Picture::parse("n5"),    Picture::parse("n-14.2b"),
                              Picture::parse("n_8.1"),  Picture::parse("n-30.6")};
  // Each picture meets each scale, so decimals are dropped, kept and added.
  for (const Picture& p : pictures)
    for (int scale : {0, 1, 2, 3, 6})
      for (__int128 u : units) {
        const UnitsVar v(u, scale);
        EXPECT_EQ(p.format(v), p.format(std::string_view(v.text())))
            << p.text() << " " << v.text() << " at scale " << scale;
      }
  // The loop only proves that two routes agree, and they could share a mistake; these lines pin
  // the exact text. At scale 3, -4 rounds to zero and loses its minus, -5 rounds away from zero,
  // and 99995 carries from 99.995 to 100.00.
  EXPECT_EQ(Picture::parse("n-9.2").format(UnitsVar(-4, 3)), "     0.00");
  EXPECT_EQ(Picture::parse("n-9.2").format(UnitsVar(-5, 3)), "    -0.01");
  EXPECT_EQ(Picture::parse("n-9.2").format(UnitsVar(99995, 3)), "   100.00");
  // Adding decimals appends zeros: -1.25 becomes -1.2500, then zero fill after the minus brings it
  // to nine places.
  EXPECT_EQ(Picture::parse("n09.4").format(UnitsVar(-125, 2)), "-001.2500");
  EXPECT_EQ(Picture::parse("n-9.2b").format(UnitsVar(4, 3)), blanks(9));
}

struct InputCase {
  const char* picture;
  const char* typed;
  // Holds the value as unformatted text, or nullopt when the entry is refused.
  std::optional<std::string> stored;
};

TEST(Picture, ReadsWhatTheUserTyped) {
  auto day_text = [](int y, int m, int d) { return std::to_string(rt::date_from_ymd(y, m, d)); };
  // Numbers are rounded first and then measured with all their decimals. Under "n10.2", 1234567.5
  // needs ten places as 1234567.50 and fits, while 12345678.9 needs eleven and is refused; -0.001
  // passes without a sign place because it is zero by then. Dates accept ".", "/" and "-" whatever
  // the picture shows, but blanks between the parts only when the picture itself uses them. Day,
  // month and leap year are verified, so 29.02.2023 is refused.
  const std::vector<InputCase> cases = {
      {"s4", "ABCDEF", "ABCD"},
      {"@s20", "  001", "  001"},
      {"n-9.2", " 12.345 ", "12.35"},
      {"n-9.2", "-12.50", "-12.5"},
      {"n-9.2", "", "0"},
      {"n-9.2", "12,5", std::nullopt},
      {"n-9.2", "abc", std::nullopt},
      {"n-9.2", "1e3", std::nullopt},
      {"n-9.2", "123456789", std::nullopt},  // does not fit nine places
      {"n10.2", "-5", std::nullopt},         // no sign place
      {"n10.2", "-0.001", "0"},
      {"n10.2", "1234567.5", "1234567.5"},
      {"n10.2", "12345678.9", std::nullopt},
      {"n3", "123", "123"},
      {"n3", "1234", std::nullopt},
      {"n015", "42", "42"},
      {"d6.", "5.3.2024", day_text(2024, 3, 5)},
      {"@d6.", "05/03/2024", day_text(2024, 3, 5)},
      {"D6.", "05-03-2024", day_text(2024, 3, 5)},
      {"d6.", "29.02.2024", day_text(2024, 2, 29)},
      {"d6.", "29.02.2023", std::nullopt},
      {"d6.", "31.04.2024", std::nullopt},
      {"d6.", "5.3.24", std::nullopt},
      {"d6.", "01.01.1800", std::nullopt},
      {"d6.", "  ", "0"},
      {"@D12", "20240305", day_text(2024, 3, 5)},
      {"@D12", "2024030", std::nullopt},
      {"@D10", "2024/03/05", day_text(2024, 3, 5)},
      {"d6_", "05 03 2024", day_text(2024, 3, 5)},  // what a blank-separated date shows
      {"d10_", " 2024 03 05 ", day_text(2024, 3, 5)},
      {"d6.", "05 03 2024", std::nullopt},
      {"n*8.2", "****3.14", "3.14"},  // what a "*"-filled number shows
      {"n*8.2", "3*14", std::nullopt},
      {"t4.", "14:05:09", std::to_string(rt::time_from_hms(14, 5, 9))},
      {"t4.", "8:30", std::to_string(rt::time_from_hms(8, 30, 0))},
      {"t4.", "25:00", std::nullopt},
      {"t4.", "", "0"},
      {"pPagina <<<#p", "12", "12"},
      {"pPagina <<<#p", "12345", std::nullopt},
      {"x", "as typed", "as typed"},
  };
  // Input is stricter than display: 12345 is shown in full under the page pattern but refused when
  // typed, as it has four digit places.
  for (const InputCase& c : cases) {
    EXPECT_EQ(Picture::parse(c.picture).parse_input(c.typed), c.stored)
        << c.picture << " [" << c.typed << "]";
  }
}

TEST(Picture, TypedValuesShowAsTyped) {
  // What an entry stores comes back through the same picture unchanged.
  struct Case {
    const char* picture;
    const char* typed;
    const char* shown;
  };
  // The shown text may differ from the typed text, since the picture restores padding and missing
  // parts: "8:30" is stored as a time and shown as 08:30:00.
  for (Case c : {Case{"d6.", "5.3.2024", "05.03.2024"}, Case{"n-9.2", "-7.5", "    -7.50"},
                 Case{"t4.", "8:30", "08:30:00"}, Case{"@D12", "20240305", "20240305"}}) {
    Picture p = Picture::parse(c.picture);
    // The view points into the temporary result of parse_input, which lives until format has
    // returned. Dereferencing it requires rows whose input is accepted.
    EXPECT_EQ(p.format(std::string_view(*p.parse_input(c.typed))), c.shown) << c.picture;
  }
}

}  // namespace
