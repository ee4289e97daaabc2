// Rights, per-control rules and the demo's rights store, against a real database.
#include "kep55/rights.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "kep55/kep55.h"
#include "rt/data/connection.h"
#include "support/store_fixture.h"

namespace kep55 {
namespace {

using kep55_test::StoreTest;

// Seeds two groups, two users and their rights on top of the base fixture. Names are put in mixed
// case on purpose, so that lookups in another case prove that case is ignored. The four numbers of
// a Rights value come back from flags() in the same order.
class RightsTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    auto& c = conn();
    ASSERT_TRUE(put_group(c, "NOMINA", "Nómina").ok());
    ASSERT_TRUE(put_group(c, "CONSULTA", "Consulta").ok());
    ASSERT_TRUE(put_user(c, "ana", "Ana Pérez", "nomina").ok());
    ASSERT_TRUE(put_user(c, "Luis", "Luis Gómez", "CONSULTA").ok());
    // ana gets a general right under "*" and a narrower one for a single report. They differ in
    // every flag but the third, so the flags tell which of the two was applied.
    ASSERT_TRUE(put_rights(c, "ana", "ZELK", "*", Rights{true, 1, 1, 0, 0}).ok());
    ASSERT_TRUE(put_rights(c, "ana", "zelk", "wel:acu610r", Rights{true, 0, 0, 0, 1}).ok());
    ASSERT_TRUE(put_rights(c, "luis", "ZELK", "Wel:men03052", Rights{true, 0, 0, 0, 0}).ok());
    // A right of someone who is not a user of the store.
    ASSERT_TRUE(put_rights(c, "pedro", "ZELK", "*", Rights{true, 1, 1, 1, 1}).ok());
  }
  // O_VERIFI answers yes or no and leaves the details in these four globals, which are read here
  // as add, change, delete and view-only.
  static std::vector<int> flags() {
    return {KEP_A_ADI.get(), KEP_A_MOD.get(), KEP_A_BOR.get(), KEP_A_VERONLY.get()};
  }
};

// Runs grants and refusals through the same call. A grant may carry four zeros, as luis shows, so
// the return value and not the flags tells a grant from a refusal.
TEST_F(RightsTest, VerifiGrantsByUserApplicationAndProcedureWithoutRegardToCase) {
  struct Case {
    const char *user, *app, *proc;
    int answer;
    std::vector<int> flags;
  } cases[] = {
      {"ana", "ZELK", "WEL:ACU610R", 1, {0, 0, 0, 1}},   // its own right wins over "*"
      {"ANA ", "zelk", "wel:acu999r", 1, {1, 1, 0, 0}},  // the application's "*"
      {"ana", "OTRA", "wel:acu610r", 0, {0, 0, 0, 0}},
      {"luis", "ZELK", "wel:men03052", 1, {0, 0, 0, 0}},  // granted with every flag 0
      {"luis", "ZELK", "wel:acu610r", 0, {0, 0, 0, 0}},
      {"pedro", "ZELK", "wel:acu610r", 0, {0, 0, 0, 0}},  // not a user
      {"", "ZELK", "wel:acu610r", 0, {0, 0, 0, 0}},
      {"ana", "ZELK", "", 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + c.app + " " + c.proc);
    // All four start at 1, so a flag that O_VERIFI failed to clear on a refusal would show up in
    // the comparison.
    KEP_A_ADI = 1, KEP_A_MOD = 1, KEP_A_BOR = 1, KEP_A_VERONLY = 1;  // what an earlier call left
    EXPECT_EQ(O_VERIFI(c.user, c.app, c.proc), c.answer);
    EXPECT_EQ(flags(), c.flags);
  }
  // Each refusal told the user why.
  auto boxes = box_texts();
  // Five of the eight cases answer 0, and each shows one box; the grants show none. The first box
  // belongs to ana in the application OTRA, the first refusal in the table.
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0], "El usuario ana no tiene derecho a ejecutar|wel:acu610r");
}

TEST_F(RightsTest, AStoreThatCannotBeReadGrantsNothingAndSaysWhy) {
  // The rights live in KDE, so without it the lookup ends in a database error instead of finding
  // no row.
  ASSERT_TRUE(conn().exec("DROP TABLE KDE").ok());
  EXPECT_EQ(O_VERIFI("ana", "ZELK", "wel:acu610r"), 0);
  EXPECT_EQ(flags(), (std::vector<int>{0, 0, 0, 0}));
  auto boxes = box_texts();
  ASSERT_EQ(boxes.size(), 1u);
  // The box must name the user and also pass on the database's own message, recognised here by the
  // table name. An ordinary refusal has a different text.
  EXPECT_NE(boxes[0].find("No se pudieron leer los derechos del usuario ana"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("KDE"), std::string::npos) << boxes[0];
}

// LEERSPR takes no group and says whether a window has any rule at all. LEERSCC answers for one
// control and one group with two characters: the rule digit, then its letter or a blank. "1" with
// "D" reads "1D", and a control without a rule reads "0 ".
TEST_F(RightsTest, PerControlRulesOfAGroup) {
  auto& c = conn();
  ASSERT_TRUE(put_control_rule(c, "ZELK", "Wel:men03052", "CONSULTA", {"?Button6", "1", "D"}).ok());
  // Both the group and the letter are put in lower case here; the rule is read back below as "2D".
  ASSERT_TRUE(put_control_rule(c, "ZELK", "Wel:men03052", "consulta", {"?GLO:CLASE_NOM", "2", "d"}).ok());
  ASSERT_TRUE(put_control_rule(c, "ZELK", "Wel:men03052", "NOMINA", {"?Button3", "1", ""}).ok());
  ASSERT_TRUE(
      put_control_rule(c, "ZELK", "welk:Mnu", "CONSULTA", {"?InformesAcumuladosEnelPeríodo", "1", ""}).ok());

  EXPECT_EQ(LEERSPR("zelk", "WEL:MEN03052"), "1");
  EXPECT_EQ(LEERSPR("ZELK", "wel:acu610r"), "0");
  EXPECT_EQ(LEERSPR("OTRA", "Wel:men03052"), "0");
  struct Case {
    const char *proc, *control, *group, *answer;
  } cases[] = {
      {"Wel:men03052", "?button6", "consulta", "1D"},
      {"WEL:MEN03052", "?GLO:CLASE_NOM", "CONSULTA", "2D"},
      {"Wel:men03052", "?Button3", "CONSULTA", "0 "},  // another group's rule
      {"Wel:men03052", "?Button3", "NOMINA", "1 "},
      {"Wel:men03052", "?Close", "CONSULTA", "0 "},
      {"WELK:MNU", "?INFORMESACUMULADOSENELPERÍODO", "consulta", "1 "},  // Spanish letters too
  };
  // The lookups vary the case of window, control and group. The last one also needs the accented í
  // and Í to match, which plain ASCII folding would miss.
  for (const Case& k : cases)
    EXPECT_EQ(LEERSCC("ZELK", k.proc, k.control, k.group), k.answer) << k.proc << " " << k.control;

  // A rule put again replaces the old one; "0" removes it.
  ASSERT_TRUE(put_control_rule(c, "ZELK", "Wel:men03052", "CONSULTA", {"?BUTTON6", "1", ""}).ok());
  // The name differs from the first one only in case, so it hits the same rule, and the D is gone:
  // "1D" has become "1 ".
  EXPECT_EQ(LEERSCC("ZELK", "Wel:men03052", "?Button6", "CONSULTA"), "1 ");
  ASSERT_TRUE(put_control_rule(c, "ZELK", "Wel:men03052", "CONSULTA", {"?Button6", "0", ""}).ok());
  EXPECT_EQ(LEERSCC("ZELK", "Wel:men03052", "?Button6", "CONSULTA"), "0 ");
  // Four rules were put, one was replaced and one removed, which leaves three rows. A replacement
  // stored as a second row, or a removal stored as a "0" rule, would give a higher count.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM KSC"), "3");
  EXPECT_TRUE(box_texts().empty());
}

TEST_F(RightsTest, TheStoreKeepsNamesUpperCased) {
  std::string group;
  // The user was put as "ana" in group "nomina", and both come back in capitals.
  ASSERT_TRUE(user_group("ANA", group).ok());
  EXPECT_EQ(group, "NOMINA");
  std::vector<std::string> groups;
  ASSERT_TRUE(group_names(groups).ok());
  // NOMINA was put first, so this order shows that the names come back sorted.
  EXPECT_EQ(groups, (std::vector<std::string>{"CONSULTA", "NOMINA"}));
  // pedro also has a view-only right, and scalar() reads just the first row, so the user has to be
  // part of the condition.
  EXPECT_EQ(scalar("SELECT USUARIO || '/' || APLICACION || '/' || PROCEDIMIENTO FROM KDE WHERE A_VERONLY = 1 "
                   "AND USUARIO = 'ANA'"),
            "ANA/ZELK/WEL:ACU610R");
  // Slot 21 must be refused with an error status.
  EXPECT_FALSE(put_visibility_rule(conn(), "ana", VisibilityRule{21, "a", "b"}).ok());
}

// Checks the demo rows through the same calls a program would use. The admin may do everything,
// while the consulta user gets a view-only right, a right with no flags and some refusals.
TEST_F(RightsTest, TheDemoRightsShowEveryKindOfRule) {
  ASSERT_TRUE(write_demo_rights(conn()).ok());
  ASSERT_TRUE(write_demo_rights(conn()).ok());  // written again: the same rows, not twice
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM KUS WHERE USUARIO IN ('ADMIN', 'CONSULTA')"), "2");

  EXPECT_EQ(O_VERIFI("admin", "ZELK", "wel:acu650r"), 1);
  EXPECT_EQ(flags(), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(O_VERIFI("admin", "ZELK", "KEP045"), 1);

  EXPECT_EQ(O_VERIFI("consulta", "ZELK", "Wel:men03052"), 1);
  EXPECT_EQ(flags(), (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ(O_VERIFI("consulta", "ZELK", "wel:acu610rr"), 1);
  EXPECT_EQ(flags(), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(O_VERIFI("consulta", "ZELK", "wel:acu650r"), 0);
  EXPECT_EQ(O_VERIFI("consulta", "ZELK", "KEP045"), 0);

  EXPECT_EQ(LEERSPR("ZELK", "welk:Mnu"), "1");
  EXPECT_EQ(LEERSCC("ZELK", "welk:Mnu", "?TablasdeReferencia", "CONSULTA"), "1 ");
  EXPECT_EQ(LEERSCC("ZELK", "welk:Mnu", "?InformesAcumuladosSalarioPromedio", "CONSULTA"), "1D");
  EXPECT_EQ(LEERSCC("ZELK", "Wel:men03052", "?GLO:CLASE_NOM", "CONSULTA"), "2D");
  EXPECT_EQ(LEERSCC("ZELK", "welk:Mnu", "?TablasdeReferencia", "ADMIN"), "0 ");
  std::string group;
  ASSERT_TRUE(user_group("consulta", group).ok());
  EXPECT_EQ(group, "CONSULTA");

  std::vector<VisibilityRule> rules;
  ASSERT_TRUE(visibility_rules("consulta", rules).ok());
  std::vector<std::string> got;
  for (const VisibilityRule& r : rules) got.push_back(std::to_string(r.slot) + " " + r.from + " " + r.to);
  // Rows are sorted as text, so the expected order does not depend on the query. "1 1..." comes
  // before "18 ..." because a blank sorts before a digit.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"1 10000000 10000999", "18 ADM FIN", "19 1101 2201"}));
  EXPECT_EQ(O_VERIFI("consulta", "ZELK", "wel:nom614"), 1);
  EXPECT_EQ(LEERSCC("ZELK", "wel:nom606", "?Progress:Cancel", "CONSULTA"), "1 ");
  // The vector still holds the three rules of the previous call, so this also proves that
  // visibility_rules empties it first.
  ASSERT_TRUE(visibility_rules("admin", rules).ok());
  EXPECT_TRUE(rules.empty());
}

TEST(DemoRights, ADatabaseMadeBeforeTheStoreGetsItsTables) {
  // The folder is declared before the connection and so outlives it: the cursor goes first, then
  // the connection, then the files.
  kep55_test::TempDir dir;
  rt::data::Status st;
  auto c = rt::data::open_connection({rt::data::Kind::SQLite, dir.file("viejo.db"), {}}, st, true);
  ASSERT_TRUE(c) << st.message();
  // Nothing has created a schema in this new database, so writing the demo has to make the tables
  // itself. The names given here replace the default application and users.
  ASSERT_TRUE(write_demo_rights(*c, DemoRights{"NOMINA", "jefe", "auxiliar"}).ok());
  auto cur = c->prepare("SELECT COUNT(*) FROM KDE WHERE APLICACION = 'NOMINA' AND USUARIO = 'JEFE'", st);
  // The null check comes first, and the cursor must stand on a row before its column is read
  // below.
  ASSERT_TRUE(cur && cur->step() == rt::data::Step::Row);
  EXPECT_EQ(cur->column_int(0), 1);
}

}  // namespace
}  // namespace kep55
