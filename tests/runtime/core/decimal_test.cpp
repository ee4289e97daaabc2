#include "rt/decimal.h"

#include <gtest/gtest.h>

#include "rt/global.h"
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
    total += 0.1;
    real_total += 0.1;
  }
  EXPECT_EQ(total, Total(1000));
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
  for (const char* bad : {"", "abc", "1,5", "1e3", "--1"}) EXPECT_EQ(Money::parse(bad), std::nullopt) << bad;
}

TEST(Decimal, TotalsBeyondTheDeclaredDigitsKeepTheirExactValue) {
  Money m(999999999.99);
  EXPECT_TRUE(m.fits());
  m += 0.01;
  EXPECT_FALSE(m.fits());
  EXPECT_EQ(m.fixed_text(), "1000000000.00");
  rt::Decimal<3, 2> small(9.99);
  small += small;
  EXPECT_EQ(small.text(), "19.98");
  EXPECT_EQ(small.to_real(), 19.98);

  // Far beyond any amount the value saturates instead of wrapping to a wrong sign.
  Wide huge(1e300);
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
  static const rt::RecordLayout& layout() {
    static const rt::RecordLayout l("TST", {RT_F(CONCEPTO), RT_F(VALOR)});
    return l;
  }
};

TEST(Decimal, IsSeenByNameAsAVariable) {
  Row row;
  const rt::FieldDesc& f = Row::layout().at(1);
  EXPECT_EQ(f.info.type, rt::VarType::Decimal);
  EXPECT_EQ(f.info.size, 13u);
  EXPECT_EQ(f.info.scale, 2);
  rt::FieldVar v(f, &row);
  EXPECT_TRUE(v.set_text("12.345"));
  EXPECT_EQ(row.VALOR.fixed_text(), "12.35");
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
  total.update([](Money& m) { m += 0.1; });
  total.update([](Money& m) { m += 0.2; });
  EXPECT_EQ(total.text(), "0.3");
}

}  // namespace
