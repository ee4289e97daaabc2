#include "rt/record.h"

#include <gtest/gtest.h>

namespace {

struct Accumulated {
  using Self = Accumulated;
  rt::CString<21> EMPLEADO;
  rt::String<4> CONCEPTO;
  rt::CString<5> ANO;
  rt::REAL VALOR = 0;
  rt::LONG F_P = 0;
  rt::BYTE MARCA = 0;
  static const rt::RecordLayout& layout() {
    static const rt::RecordLayout l{
        "ACU", {RT_F(EMPLEADO), RT_F(CONCEPTO), RT_F(ANO), RT_F(VALOR), RT_F(F_P), RT_F(MARCA)}};
    return l;
  }
};

TEST(Record, FieldsByPositionAndByName) {
  const auto& l = Accumulated::layout();
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l.prefix(), "ACU");
  EXPECT_EQ(l.at(1).name, "ACU:CONCEPTO");
  EXPECT_EQ(l.at(1).column, "CONCEPTO");
  struct Case {
    const char* name;
    int want;
  } cases[] = {{"ACU:CONCEPTO", 1}, {"acu:concepto", 1}, {"concepto", 1}, {" ACU:VALOR ", 3},
               {"ACU:NADA", -1},    {"EMP:VALOR", -1},   {"", -1}};
  for (auto& c : cases) EXPECT_EQ(l.index_of(c.name), c.want) << c.name;

  EXPECT_EQ(l.at(0).info.type, rt::VarType::CString);
  EXPECT_EQ(l.at(0).info.size, 20u);
  EXPECT_EQ(l.at(1).info.type, rt::VarType::String);
  EXPECT_EQ(l.at(1).info.size, 4u);
  EXPECT_EQ(l.at(3).info.type, rt::VarType::Real);
  EXPECT_EQ(l.at(5).info.type, rt::VarType::Byte);
}

TEST(Record, FieldVariablesReadAndWriteTheRecord) {
  Accumulated a, b;
  const auto& l = Accumulated::layout();
  rt::FieldVar concepto(l.at(1), &a);
  concepto.set_text("00105");
  EXPECT_EQ(a.CONCEPTO.str(), "0010");
  EXPECT_EQ(concepto.text(), "0010");
  EXPECT_EQ(concepto.real(), 10);

  rt::FieldVar valor(l.at(3), &a);
  EXPECT_TRUE(valor.set_text("-1234.5"));
  EXPECT_EQ(a.VALOR, -1234.5);
  EXPECT_FALSE(valor.set_text("1.234,5"));  // no number: the value stays
  EXPECT_EQ(a.VALOR, -1234.5);
  EXPECT_EQ(valor.text(), "-1234.5");

  rt::FieldVar marca(l.at(5), &a);
  marca.set_real(257.9);  // a BYTE takes the whole part and wraps as the language does
  EXPECT_EQ(a.MARCA, 1);

  // The same description serves any instance.
  rt::FieldVar(l.at(0), &b).set_text("E-001");
  EXPECT_EQ(b.EMPLEADO.str(), "E-001");
  EXPECT_TRUE(a.EMPLEADO.empty());

  // Compare: texts with trailing blanks ignored, numbers by value.
  a.EMPLEADO = "E-001  ";
  EXPECT_EQ(l.at(0).compare(&a, &b), 0);
  b.VALOR = 3;
  EXPECT_LT(l.at(3).compare(&a, &b), 0);
  EXPECT_GT(l.at(3).compare(&b, &a), 0);
}

TEST(Record, ClearBlanksTextsAndZeroesNumbers) {
  Accumulated a;
  a.EMPLEADO = "E-001";
  a.CONCEPTO = "0010";
  a.ANO = "2024";
  a.VALOR = 5.5;
  a.F_P = 80000;
  a.MARCA = 1;
  rt::clear_record(a);
  EXPECT_TRUE(a.EMPLEADO.empty());
  EXPECT_EQ(a.CONCEPTO.str(), "    ");
  EXPECT_TRUE(a.ANO.empty());
  EXPECT_EQ(a.VALOR, 0);
  EXPECT_EQ(a.F_P, 0);
  EXPECT_EQ(a.MARCA, 0);
}

TEST(Record, LayoutWithoutPrefixNamesFieldsByColumn) {
  struct Plain {
    rt::LONG X = 0;
  };
  rt::RecordLayout l{"", {rt::field<Plain>("X", &Plain::X)}};
  EXPECT_EQ(l.at(0).name, "X");
  EXPECT_EQ(l.index_of("x"), 0);
}

}  // namespace
