// KEP045, the per-control security editor, answered by the headless Display.
#include <gtest/gtest.h>

#include "kep55/kep55.h"
#include "kep55/rights.h"
#include "support/store_fixture.h"

namespace kep55 {
namespace {

using kep55_test::StoreTest;
using rt::ui::Script;

// Gives the editor a window with three distinct controls, one of them listed twice, and one stored
// rule for each of the two groups. Tests script the display, call run() and then ask the store
// what was really saved.
class SecurityEditorTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    auto& c = conn();
    ASSERT_TRUE(put_group(c, "NOMINA", "Nómina").ok());
    ASSERT_TRUE(put_group(c, "CONSULTA", "Consulta").ok());
    ASSERT_TRUE(put_user(c, "ana", "Ana Pérez", "NOMINA").ok());
    ASSERT_TRUE(put_rights(c, "ana", "ZELK", "KEP045", Rights{true, 1, 1, 0, 0}).ok());
    // The two groups have rules on different controls, so a save under the wrong group would be
    // noticed.
    ASSERT_TRUE(put_control_rule(c, "ZELK", "Wel:men03052", "CONSULTA", {"?Button6", "1", "D"}).ok());
    ASSERT_TRUE(put_control_rule(c, "ZELK", "Wel:men03052", "NOMINA", {"?Button3", "2", "D"}).ok());
    KEP_PROCESO = "Wel:men03052";
    // The last name repeats the second in another case. The editor must treat the two as one
    // control.
    for (const char* name : {"?GLO:TIPO_NOM", "?Button6", "?Button3", "?button6"}) {
      ctl.buffer.NOMBRECONTROL = name;
      ctl.add();
    }
  }
  void run() { KEP045(ctl, cmp); }
  // Reads through LEERSCC, so it shows what is in the database and not what the editor has on
  // screen.
  std::string rule(const char* control, const char* group) {
    return LEERSCC("ZELK", "Wel:men03052", control, group);
  }
  rt::Queue<KEPQUEUECTL_t> ctl;
  rt::Queue<KEPQUEUECMP_t> cmp;
};

TEST_F(SecurityEditorTest, ShowsAndSavesTheRulesOfTheChosenGroup) {
  // Steps run in order, and a choice in ?Regla applies to the control chosen just before it. The
  // group comes first because the editor opens on the user's own group, NOMINA.
  Script s;
  s.window("Seguridad por Control")
      .choose("?Grupo", "CONSULTA")
      .choose("?Controles", "?Button3")
      .choose("?Regla", "Oculto")
      .choose("?Controles", "?Button6")
      .choose("?Regla", "Sin restricción")
      .choose("?Controles", "?GLO:TIPO_NOM")
      .choose("?Regla", "Deshabilitado al modificar")
      .press("?Guardar");
  install(s);
  run();
  EXPECT_TRUE(headless->errors().empty()) << headless->errors().front();
  // A step left over would mean that the editor closed before the script was through.
  EXPECT_TRUE(headless->unused_steps().empty());
  auto view = headless->last_view("KEP045");
  ASSERT_TRUE(view);
  EXPECT_EQ(view->find("?Procedimiento")->value, "Wel:men03052");
  const auto& rows = view->find("?Controles")->rows;
  ASSERT_EQ(rows.size(), 3u);  // the repeated name once
  // Rows keep the order of the queue and the first spelling of a repeated name, whatever the order
  // of the edits.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"?GLO:TIPO_NOM", "Deshabilitado al modificar"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"?Button6", "Sin restricción"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"?Button3", "Oculto"}));

  // The three texts map to stored rules: "Oculto" is "1 ", "Sin restricción" is no rule and reads
  // "0 ", and "Deshabilitado al modificar" is "2D".
  EXPECT_EQ(rule("?Button3", "CONSULTA"), "1 ");
  EXPECT_EQ(rule("?Button6", "CONSULTA"), "0 ");
  EXPECT_EQ(rule("?GLO:TIPO_NOM", "CONSULTA"), "2D");
  EXPECT_EQ(rule("?Button3", "NOMINA"), "2D");  // the other group as it was
}

// No group is chosen in the script, so the edit is made on NOMINA, whose rule for ?Button3 was
// "2D" and must still be so after the cancel.
TEST_F(SecurityEditorTest, OpensOnTheUsersGroupAndCancelSavesNothing) {
  Script s;
  s.window("Seguridad por Control")
      .choose("?Controles", "?Button3")
      .choose("?Regla", "Oculto")
      .press("?Cancelar");
  install(s);
  run();
  auto view = headless->last_view("KEP045");
  ASSERT_TRUE(view);
  EXPECT_EQ(view->find("?Grupo")->value, "NOMINA");
  EXPECT_EQ(rule("?Button3", "NOMINA"), "2D");
}

TEST_F(SecurityEditorTest, AFailedSaveKeepsEveryRuleAsItWasAndTheEditorOpen) {
  // The trigger makes inserts into KSC fail but lets deletes pass. One save then has a part that
  // works and a part that fails, which tests that both stand or fall together.
  ASSERT_TRUE(
      conn()
          .exec("CREATE TRIGGER lleno BEFORE INSERT ON KSC BEGIN SELECT RAISE(ABORT, 'disco lleno'); END")
          .ok());
  Script s;
  // The answer step takes the error box that follows the save. The cancel after it can only be
  // pressed if the editor is still open.
  s.window("Seguridad por Control")
      .choose("?Grupo", "CONSULTA")
      .choose("?Controles", "?Button6")
      .choose("?Regla", "Sin restricción")  // a delete, which would go through
      .choose("?Controles", "?Button3")
      .choose("?Regla", "Oculto")  // an insert, refused
      .press("?Guardar")
      .answer(rt::ui::ButtonOk, "No se pudieron guardar las reglas del grupo CONSULTA")
      .press("?Cancelar");
  install(s);
  run();
  EXPECT_TRUE(headless->unused_steps().empty());
  ASSERT_EQ(box_texts().size(), 1u);
  EXPECT_NE(box_texts()[0].find("disco lleno"), std::string::npos) << box_texts()[0];
  // The delete of this rule would have succeeded alone, so "1D" shows that it was undone with the
  // failed insert.
  EXPECT_EQ(rule("?Button6", "CONSULTA"), "1D");
  EXPECT_EQ(rule("?Button3", "CONSULTA"), "0 ");
}

TEST_F(SecurityEditorTest, WithoutTheRightNoEditorAndViewOnlyChangesNothing) {
  // Putting the right again with default values overwrites the one from SetUp.
  ASSERT_TRUE(put_rights(conn(), "ana", "ZELK", "KEP045", Rights{}).ok());  // taken away
  run();
  EXPECT_TRUE(headless->windows().empty());
  ASSERT_EQ(box_texts().size(), 1u);
  EXPECT_EQ(box_texts()[0], "El usuario ana no tiene derecho a definir la seguridad.");

  // View-only is enough to open the window, so this second half tests the controls inside it.
  ASSERT_TRUE(put_rights(conn(), "ana", "ZELK", "KEP045", Rights{true, 0, 0, 0, 1}).ok());
  Script s;
  s.window("Seguridad por Control")
      .choose("?Controles", "?Button3")
      .choose("?Regla", "Oculto")
      .press("?Guardar");
  install(s);
  run();
  // install() has replaced the display, so this counts windows of the second run alone.
  ASSERT_EQ(headless->windows().size(), 1u);
  EXPECT_EQ(headless->errors().size(), 2u);  // the rule and the save button are disabled
  EXPECT_EQ(rule("?Button3", "NOMINA"), "2D");
}

TEST_F(SecurityEditorTest, AWindowWithoutControlsOpensNoEditor) {
  // Emptying the queue stands for a window that registered no controls; the user's right from
  // SetUp is still in place.
  ctl.free();
  run();
  EXPECT_TRUE(headless->windows().empty());
  ASSERT_EQ(box_texts().size(), 1u);
  EXPECT_EQ(box_texts()[0], "La ventana de Wel:men03052 no tiene controles sujetos a reglas.");
}

}  // namespace
}  // namespace kep55
