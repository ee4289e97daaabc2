// O_VERSELFSV: the visibility rules of the current user over the slots of KEP:SELFSV.
#include <gtest/gtest.h>

#include "kep55/kep55.h"
#include "kep55/rights.h"
#include "pasko/pasko.h"
#include "support/pasko_fixture.h"

namespace pasko {
namespace {

class VisibilityTest : public pasko_test::PaskoTest {
 protected:
  void SetUp() override {
    PaskoTest::SetUp();
    auto& c = conn();
    ASSERT_TRUE(kep55::put_visibility_rule(c, "ana", {1, "100", "199"}).ok());
    ASSERT_TRUE(kep55::put_visibility_rule(c, "ana", {1, "500", "500"}).ok());
    ASSERT_TRUE(kep55::put_visibility_rule(c, "ana", {3, "0001", "0050"}).ok());
    ASSERT_TRUE(kep55::put_visibility_rule(c, "ana", {19, "cc-a", ""}).ok());  // from CC-A on
  }
  static rt::BYTE row(const char* employee, const char* cpt, const char* cost_centre = "") {
    kep55::SELFSV_t& s = kep55::KEP_SELFSV.get();
    rt::clear_record(s);
    s.EMPLEADO = employee;
    s.CONCEPTO = cpt;
    s.CCOSTO = cost_centre;
    return O_VERSELFSV(0, 0);
  }
};

TEST_F(VisibilityTest, ARowIsVisibleWhenEveryRuledSlotIsInOneOfItsRanges) {
  struct Case {
    const char *employee, *cpt, *cost_centre;
    int visible;
  } cases[] = {
      {"150", "0010", "", 1},     {"100", "0001", "", 1},     {"199", "0050", "", 1},
      {"500", "0020", "", 1},     {"200", "0010", "", 0},     {"150", "0051", "", 0},
      {"099", "0010", "", 0},     {"", "0010", "", 1},        {"150", "", "", 1},
      {"150", "0010", "CC-B", 1}, {"150", "0010", "cc-a", 1}, {"150", "0010", "CB", 0},  // before CC-A
  };
  for (const Case& c : cases)
    EXPECT_EQ(row(c.employee, c.cpt, c.cost_centre), c.visible)
        << c.employee << " " << c.cpt << " " << c.cost_centre;
  // The bytes a report passes do not weaken a rule.
  row("200", "0010");
  EXPECT_EQ(O_VERSELFSV(0, 1), 0);
  EXPECT_EQ(O_VERSELFSV(1, 1), 0);
  // A slot the rules do not name is never looked at.
  kep55::KEP_SELFSV.get().slot(8) = "AREA-9";
  EXPECT_EQ(O_VERSELFSV(0, 0), 0);
  EXPECT_TRUE(reports().empty());
}

TEST_F(VisibilityTest, TheSameRowAskedAgainIsAnsweredByTheRulesReadLast) {
  EXPECT_EQ(row("150", "0010"), 1);
  exec("DELETE FROM KVS WHERE CASILLA = 1 AND DESDE = '100'");
  ForgetVisibilityRules();
  EXPECT_EQ(row("150", "0010"), 0);
  EXPECT_EQ(row("500", "0010"), 1);
  kep55::KEP_USUARIO = "luis";  // another user, the same row
  EXPECT_EQ(row("500", "0051"), 1);
  kep55::KEP_USUARIO = "ana";
  EXPECT_EQ(row("500", "0051"), 0);
}

TEST_F(VisibilityTest, AUserWithoutRulesSeesEverything) {
  kep55::KEP_USUARIO = "luis";
  EXPECT_EQ(row("200", "9999", "X"), 1);
  kep55::KEP_USUARIO = "ANA";  // the same user whatever the case
  EXPECT_EQ(row("200", "0010"), 0);
}

TEST_F(VisibilityTest, RulesThatCannotBeReadShowNothing) {
  exec("DROP TABLE KVS");
  kep55::KEP_USUARIO = "luis";  // another user: the rules are read again
  EXPECT_EQ(row("150", "0010"), 0);
  EXPECT_EQ(row("150", "0010"), 0);
  auto r = reports();
  ASSERT_EQ(r.size(), 1u);  // once, not once per row
  EXPECT_NE(r[0].find("reglas de visibilidad"), std::string::npos) << r[0];
}

TEST(SelfsvSlots, NamedSlotsSitAtTheirPositions) {
  kep55::SELFSV_t s;
  s.slot(1) = "E";
  s.slot(3) = "C";
  s.slot(8) = "A";
  s.slot(18) = "D";
  s.slot(19) = "K";
  EXPECT_EQ(s.EMPLEADO, "E");
  EXPECT_EQ(s.CONCEPTO, "C");
  EXPECT_EQ(s.AREA, "A");
  EXPECT_EQ(s.DPTO, "D");
  EXPECT_EQ(s.CCOSTO, "K");
  EXPECT_EQ(kep55::SELFSV_t::layout().size(), 20u);
  EXPECT_EQ(kep55::SELFSV_t::layout().at(18).column, "CCOSTO");
  EXPECT_THROW(s.slot(21), std::out_of_range);
  s.slot(20) = std::string(30, 'x');
  EXPECT_EQ(s.SLOT20.str().size(), 20u);
}

}  // namespace
}  // namespace pasko
