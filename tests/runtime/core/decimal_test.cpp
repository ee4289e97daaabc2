/*
 * Checks a decimal number kept as a whole count of units at a fixed scale, so that sums of cents
 * stay exact where REALs drift. Values come in from reals, texts and other scales, rounded half
 * away from zero, and go out as text, through pictures or through the variable interface. Several
 * tests reach one value by two routes, straight from its units and by way of its digits or text,
 * and require the same result. Row supplies a record with a text field and a decimal field for the
 * routes that go through a layout.
 */
#include "rt/decimal.h"

#include <gtest/gtest.h>

#include "rt/global.h"
#include "rt/picture.h"
#include "rt/record.h"

namespace {

using Money = rt::Decimal<11, 2>;
using Total = rt::Decimal<13, 2>;
using Whole = rt::Decimal<11, 0>;
using Wide = rt::Decimal<31, 2>;

TEST(Decimal, SumsAreExact) {
  Total total;
  double real_total = 0;
  for (int i = 0; i < 10000; ++i) {
    // Each 0.1 is rounded to 10 units before it is added, so 10000 rounds give exactly 100000
    // units, or 1000.00.
    total += 0.1;
    real_total += 0.1;
  }
  EXPECT_EQ(total, Total(1000));
  // fixed_text keeps all the decimals of the scale, while text drops the trailing zeros.
  EXPECT_EQ(total.fixed_text(), "1000.00");
  EXPECT_EQ(total.text(), "1000");
  EXPECT_NE(real_total, 1000.0);  // what the same sum in REALs gives

  Money m(12.34);
  m -= 0.35;
  EXPECT_EQ(m.fixed_text(), "11.99");
  EXPECT_EQ((m * 3).fixed_text(), "35.97");
  EXPECT_EQ((-2 * m).fixed_text(), "-23.98");
  EXPECT_EQ((-m).text(), "-11.99");
}

TEST(Decimal, RealsAreRoundedHalfAwayFromZero) {
  struct Case {
    double v;
    const char* text;
  };
  // The double nearest to 2.675 lies slightly below it, so 2.68 comes out only if rounding starts
  // from the number's decimal digits and not from its binary value. 12.344999 has to round in one
  // step: going through 12.345 would give 12.35. A value that rounds to zero loses its minus sign.
  const Case cases[] = {
      {2.675, "2.68"},      {-2.675, "-2.68"}, {0.125, "0.13"},  {0.005, "0.01"},
      {-0.005, "-0.01"},    {0.004, "0.00"},   {-0.004, "0.00"}, {1.005, "1.01"},
      {12.344999, "12.34"}, {9.995, "10.00"},  {1e-300, "0.00"}, {123456789.125, "123456789.13"},
  };
  for (const Case& c : cases) EXPECT_EQ(Money(c.v).fixed_text(), c.text) << c.v;
  EXPECT_EQ(Whole(2.5).text(), "3");
  EXPECT_EQ(Whole(-2.5).text(), "-3");
  EXPECT_EQ(Money(0.1).to_real(), 0.1);
  EXPECT_EQ(Money(-1234.56).to_real(), -1234.56);
}

TEST(Decimal, ParsesTextStrictlyAndExactly) {
  EXPECT_EQ(Money::parse(" 12.345 ")->fixed_text(), "12.35");
  EXPECT_EQ(Money::parse("-0.004")->text(), "0");
  EXPECT_EQ(Total::parse("12345678901.99")->fixed_text(), "12345678901.99");
  // A refused text gives no value at all, so it can be told apart from a real zero. Exponents and
  // decimal commas are refused too.
  for (const char* bad : {"", "abc", "1,5", "1e3", "--1"}) EXPECT_EQ(Money::parse(bad), std::nullopt) << bad;
}

TEST(Decimal, TotalsBeyondTheDeclaredDigitsKeepTheirExactValue) {
  Money m(999999999.99);
  EXPECT_TRUE(m.fits());
  // 999999999.99 is the largest value of 11 digits with 2 decimals. One cent more makes fits()
  // false but keeps the amount whole.
  m += 0.01;
  EXPECT_FALSE(m.fits());
  EXPECT_EQ(m.fixed_text(), "1000000000.00");
  rt::Decimal<3, 2> small(9.99);
  // Adding a value to itself must read the operand before it is overwritten: 9.99 + 9.99 = 19.98.
  small += small;
  EXPECT_EQ(small.text(), "19.98");
  EXPECT_EQ(small.to_real(), 19.98);

  // Far beyond any amount the value saturates instead of wrapping to a wrong sign.
  Wide huge(1e300);
  // The value already stands at its limit of 36 nines, so doubling it must leave it there with its
  // sign unchanged.
  huge += huge;
  EXPECT_GT(huge, Wide(0));
  EXPECT_EQ(huge.text().size(), 37u);  // 36 digits and the point
  EXPECT_LT(-huge, Wide(0));
  EXPECT_GT(huge * 1000000, Wide(0));
}

TEST(Decimal, MixedSizesAndScales) {
  Total devenga(100.50);
  Money deduce(20.25);
  Money neto = devenga - deduce;
  EXPECT_EQ(neto.fixed_text(), "80.25");
  EXPECT_TRUE(devenga > deduce);
  EXPECT_TRUE(Total(20.25) == deduce);
  EXPECT_EQ((deduce + devenga).fixed_text(), "120.75");
  // Going to a smaller scale rounds again, away from zero on both sides, while a larger scale only
  // adds zeros.
  EXPECT_EQ(Whole(Money(12.50)).text(), "13");
  EXPECT_EQ(Whole(Money(-12.50)).text(), "-13");
  EXPECT_EQ((rt::Decimal<11, 3>(Money(1.25)).fixed_text()), "1.250");
  EXPECT_TRUE(Money(0) < 1);
  EXPECT_TRUE(Money(0.5) == 0.5);
}

struct Row {
  using Self = Row;
  rt::CString<5> CONCEPTO;
  Total VALOR;
  // The layout is built on the first call and then shared. Its order matters, since the tests take
  // CONCEPTO as field 0 and VALOR as field 1.
  static const rt::RecordLayout& layout() {
    static const rt::RecordLayout l("TST", {RT_F(CONCEPTO), RT_F(VALOR)});
    return l;
  }
};

// Parsing a text or a REAL straight into units, and reading digits straight from units, give
// what going through NumberDigits gives.
TEST(Decimal, UnitsAndDigitsAgreeWithTheirTextForm) {
  namespace dd = rt::decimal_detail;
  const std::string nines(36, '9');
  const char* texts[] = {"0",       "-0",          "0.005",       "-0.005",      "0.0049",
                         "12.345",  " -12.3450 ",  "00012.5",     ".5",          "5.",
                         "-999.995", "1234567.891", "0.0000001",   "99.9999999",  "-0.000000"};
  for (int scale : {0, 2, 6, 8, 12}) {
    for (const char* t : texts) {
      // The reference route splits the text into digits and rounds those. For -0.005 both routes
      // give -0.01 at scale 2 and a plain 0 at scale 0.
      const rt::NumberDigits ref = rt::round_half_away(*rt::number_digits(t), scale);
      EXPECT_EQ(dd::to_text(*dd::from_text(t, scale), scale, true), ref.text()) << t << " at " << scale;
    }
    for (double v : {2.675, -2.675, 1e-7, 0.125, -1234.5678, 45123.0, -0.0, 1e20, -240.0, 999999999999999.0,
                     -999999999999999.0, 1e15, 0.0})
      EXPECT_EQ(dd::to_text(dd::from_real(v, scale), scale, true),
                rt::round_half_away(rt::number_digits(v), scale).text())
          << v << " at " << scale;
  }
  // Past 36 digits the value saturates, after rounding too; leading zeros are no digits.
  const dd::Units most = *dd::from_text(nines, 0);
  ASSERT_EQ(dd::to_text(most, 0, false), nines);
  // With scale 0, 36 nines and .4 round down to the limit, whereas .5 would carry into a 37th
  // digit and is held at the limit instead.
  const std::pair<std::string, dd::Units> edges[] = {
      {nines + ".4", most}, {"-" + nines + ".5", -most}, {"1" + nines, most}, {"000" + nines, most},
      {"0.5", 1},
  };
  for (const auto& [t, u] : edges) EXPECT_EQ(dd::from_text(t, 0), u) << t;
  const dd::Units units[] = {0, 1, -1, 5, -50, 123456, -1000000, 99999999999, most, -most};
  // At scale 31 a count of 5 units needs thirty zeros between the point and the 5, which tests the
  // padding of the fraction.
  for (int scale : {0, 2, 6, 31})
    for (dd::Units u : units) {
      const rt::NumberDigits d = dd::digits(u, scale);
      const rt::NumberDigits ref = *rt::number_digits(dd::to_text(u, scale, false));
      EXPECT_EQ(d.text(), ref.text()) << dd::to_text(u, scale, true);
      EXPECT_EQ(d.negative, ref.negative);
      EXPECT_EQ(d.fraction, ref.fraction);
    }
}

TEST(Decimal, PicturesShowItsExactDigitsWhateverWayTheyAreReached) {
  // Through its units (the value, a variable over it, a field) or through its text: the same.
  const char* pictures[] = {"n-12.2", "n-16", "n012.3", "n5b", "n3", "n-9.2", "pPagina <<<#p",
                            "p###-##p", "d6.", "t4.", "s4", "s30", ""};
  const char* values[] = {"0", "-0.01", "0.005", "1234.5", "-98765.43", "45123", "999999999.99", "7"};
  Row row;
  // The field refers to the row itself, so each assignment to row.VALOR below is seen through it.
  rt::FieldVar field(Row::layout().at(1), &row);
  for (const char* t : values) {
    const Total d = *Total::parse(t);
    row.VALOR = d;
    Total copy = d;
    rt::VarRef<Total> ref(copy);
    // These make sure that the variable and the field do offer their units; without that, the
    // format checks could pass without using the direct route.
    ASSERT_EQ(ref.decimal_units(), d.units());
    ASSERT_EQ(field.decimal_units(), d.units());
    for (const char* pic : pictures) {
      const rt::Picture p = rt::Picture::parse(pic);
      const std::string by_text =
          p.kind() == rt::Picture::Kind::Text ? d.text() : p.format(std::string_view(d.text()));
      EXPECT_EQ(p.format(d), by_text) << t << " " << pic;
      EXPECT_EQ(p.format(ref), by_text) << t << " " << pic;
      EXPECT_EQ(p.format(field), by_text) << t << " " << pic;
    }
  }
  rt::CString<5> code("AB");
  // Text variables have no units and say so with an empty result, not with 0.
  EXPECT_EQ(rt::VarRef<rt::CString<5>>(code).decimal_units(), std::nullopt);
  EXPECT_EQ(rt::FieldVar(Row::layout().at(0), &row).decimal_units(), std::nullopt);
}

TEST(Decimal, IsSeenByNameAsAVariable) {
  Row row;
  const rt::FieldDesc& f = Row::layout().at(1);
  EXPECT_EQ(f.info.type, rt::VarType::Decimal);
  // The size is the number of declared digits, not of bytes.
  EXPECT_EQ(f.info.size, 13u);
  EXPECT_EQ(f.info.scale, 2);
  rt::FieldVar v(f, &row);
  EXPECT_TRUE(v.set_text("12.345"));
  EXPECT_EQ(row.VALOR.fixed_text(), "12.35");
  // A refused text leaves the field at 12.35.
  EXPECT_FALSE(v.set_text("doce"));
  EXPECT_EQ(v.text(), "12.35");
  v.set_real(2.675);
  EXPECT_EQ(v.text(), "2.68");
  EXPECT_EQ(v.real(), 2.68);
  Row other;
  other.VALOR = 2;
  EXPECT_GT(f.compare(&row, &other), 0);
  rt::clear_record(row);
  EXPECT_TRUE(row.VALOR.is_zero());

  rt::Global<Money> total{"TST:DECIMAL_TOTAL"};
  // update changes the stored value in place. The two amounts give exactly 0.3, where doubles
  // would give slightly more.
  total.update([](Money& m) { m += 0.1; });
  total.update([](Money& m) { m += 0.2; });
  EXPECT_EQ(total.text(), "0.3");
}

}  // namespace
