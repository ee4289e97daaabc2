#include "rt/registry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "rt/global.h"

namespace {

TEST(Registry, NamesMatchWithoutRegardToCaseOrTrailingBlanks) {
  rt::Global<rt::CString<5>> ano{"GLO:TEST_ANO_D"};
  rt::Global<rt::CString<21>> desde{"Glo:Test_Ñandú"};
  auto& r = rt::Registry::global();
  EXPECT_EQ(r.find("glo:test_ano_d"), &ano);
  EXPECT_EQ(r.find(" GLO:TEST_ANO_D  "), &ano);
  EXPECT_EQ(r.find("glo:test_ñANDÚ"), &desde);
  EXPECT_EQ(r.find("GLO:TEST_ANO"), nullptr);
  auto names = r.names();
  EXPECT_NE(std::find(names.begin(), names.end(), "Glo:Test_Ñandú"), names.end());  // kept as written

  // Through the variable interface: texts cut to the global's size, numbers refused when not numbers.
  r.find("glo:test_ano_d")->set_text("202499");
  EXPECT_EQ(ano.get().str(), "2024");
  rt::Global<rt::LONG> n{"GLO:TEST_N", 7};
  EXPECT_FALSE(r.find("glo:test_n")->set_text("siete"));
  EXPECT_EQ(n.get(), 7);
  EXPECT_TRUE(r.find("glo:test_n")->set_text(" 12 "));
  EXPECT_EQ(n.get(), 12);
}

TEST(Registry, AGlobalLeavesTheTableWhenDestroyedButNotAReplacement) {
  auto& r = rt::Registry::global();
  {
    rt::Global<rt::LONG> a{"GLO:TEST_GONE"};
    EXPECT_EQ(r.find("glo:test_gone"), &a);
  }
  EXPECT_EQ(r.find("glo:test_gone"), nullptr);

  rt::Global<rt::LONG> first{"GLO:TEST_TWICE"};
  {
    rt::Global<rt::LONG> second{"glo:test_twice"};  // replaces the first
    EXPECT_EQ(r.find("GLO:TEST_TWICE"), &second);
    EXPECT_EQ(r.find("GLO:TEST_TWICE"), r.find("glo:test_twice"));
  }
  // The replaced one is not put back; the table no longer points to the destroyed one.
  EXPECT_EQ(r.find("GLO:TEST_TWICE"), nullptr);
}

TEST(Bindings, OwnNamesFirstThenTheRegistry) {
  rt::Global<rt::CString<5>> g{"GLO:TEST_BIND", "glob"};
  rt::Bindings b;
  rt::CString<5> local = "loc";
  rt::LONG count = 3;
  b.bind_value("LOC:VALOR", local);
  b.bind_value("loc:count", count);
  ASSERT_NE(b.find("loc:valor"), nullptr);
  EXPECT_EQ(b.find("Loc:Valor ")->text(), "loc");
  EXPECT_EQ(b.find("LOC:COUNT")->real(), 3);
  EXPECT_EQ(b.find("glo:test_bind"), &g);
  EXPECT_EQ(b.find("LOC:NADA"), nullptr);

  // A local under a global's name hides the global for this procedure only.
  b.bind_value("GLO:TEST_BIND", local);
  EXPECT_EQ(b.find("glo:test_bind")->text(), "loc");
  EXPECT_EQ(rt::Registry::global().find("glo:test_bind"), &g);
  b.find("loc:count")->set_real(9.7);
  EXPECT_EQ(count, 9);
  b.clear();
  EXPECT_EQ(b.find("loc:valor"), nullptr);
  EXPECT_EQ(b.find("glo:test_bind"), &g);
}

}  // namespace
