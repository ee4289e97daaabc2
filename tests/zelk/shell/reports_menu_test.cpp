/*
 * Checks the reports menu by running it on a headless display with scripted key presses and
 * choices. A test first grants rights or adds rules, installs its script, calls WELK:MNU and then
 * reads the recorded windows, controls and messages. The expected tree below fixes order, depth
 * and text, while the control names and target procedures come from the library's own tables.
 * Grants must come before the call, because without the right the menu does not open.
 */
#include "zelk/reports_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "kep55/kep55.h"
#include "rt/thread.h"
#include "rt/ui/layout.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

using rt::ui::ControlKind;
using zelktest::ModuleTest;

// The menu as the clerk sees it: each menu or item, its depth and its text exactly.
struct Shown {
  ControlKind kind;
  int depth;
  const char* text;
};
// Listed depth first, each menu directly before its entries, in the order of the control numbers:
// 5 menus and 30 items. Trailing and double blanks belong to the texts and are compared.
const Shown kMenuTree[] = {
    {ControlKind::Menu, 0, "&Informes"},
    {ControlKind::Menu, 1, "&Conceptos"},
    {ControlKind::Item, 2, "&General"},
    {ControlKind::Item, 2, "Por &Prioridad"},
    {ControlKind::Item, 2, "Por Polí&tica Periodica"},
    {ControlKind::Menu, 2, "Agrupaciones de Conceptos"},
    {ControlKind::Item, 3, "Conceptos sus Agrupaciones"},
    {ControlKind::Item, 3, "Agrupaciones sus Conceptos"},
    {ControlKind::Item, 2, "&Contabilizacion"},
    {ControlKind::Menu, 1, "&Tablas de Referencia"},
    {ControlKind::Item, 2, "Calendarios de &Procesos"},
    {ControlKind::Item, 2, "&Departamentos"},
    {ControlKind::Item, 2, "&Centros de Costo"},
    {ControlKind::Item, 2, "&Areas o Secciones"},
    {ControlKind::Item, 2, "&Impuestos"},
    {ControlKind::Item, 2, "&Antiguedad"},
    {ControlKind::Item, 2, "&Motivos de Aumento Salarial"},
    {ControlKind::Item, 2, "&Envios o Lotes"},
    {ControlKind::Item, 2, "Aso&ciaciones"},
    {ControlKind::Item, 2, "&Agrupaciones"},
    {ControlKind::Item, 2, "&Oficios"},
    {ControlKind::Item, 2, "Tablas &Genéricas"},
    {ControlKind::Item, 2, "Ci&udades"},
    {ControlKind::Menu, 1, "A&cumulados "},
    {ControlKind::Item, 2, "Por &Períodos entre Rangos"},
    {ControlKind::Item, 2, "Por &Conceptos entre Rangos"},
    {ControlKind::Item, 2, "Por &Empleados entre Rangos"},
    {ControlKind::Item, 2, "Por &Agrupacion de Conceptos  Empleados"},
    {ControlKind::Item, 2, "Por &Agrupacion de Conceptos  "},
    {ControlKind::Item, 2, "Por C&uentas Contables"},
    {ControlKind::Item, 2, "&Resumen Anual de Conceptos"},
    {ControlKind::Item, 2, "Salario &Promedio"},
    {ControlKind::Item, 2, "Por Centro de Costo"},
    {ControlKind::Item, 1, "&Historicos de Centros de Costo"},
    {ControlKind::Item, 1, "&Distribución de Centros de Costo"},
};

class ReportsMenuTest : public ModuleTest {
 protected:
  // Returns a copy of the first window recorded for the menu. If there is none, the failure is
  // noted but does not stop the test, and the caller goes on with an empty record.
  rt::ui::HeadlessDisplay::WindowRecord menu_record() const {
    for (auto& w : headless->windows())
      if (w.procedure == "WELK:MNU") return w;
    ADD_FAILURE() << "the menu never opened";
    return {};
  }
  // Separate from menu_record(), which would fail a test that expects no menu.
  bool menu_opened() const {
    for (auto& w : headless->windows())
      if (w.procedure == "WELK:MNU") return true;
    return false;
  }
};

TEST_F(ReportsMenuTest, OpensWithItsMenusAndThirtyItemsInOrderAndTexts) {
  grant("welk:Mnu");
  ASSERT_EQ(zelk::call_procedure("WELK:MNU"), zelk::CallResult::Done);
  EXPECT_EQ(rt::GLOBALRESPONSE.get(), rt::RequestCancelled);  // closed: no script goes on
  auto rec = menu_record();
  EXPECT_EQ(rec.title, "Módulo de Informes");
  EXPECT_EQ(rec.structure, "MenuWindow");
  const auto& controls = rec.last.controls;
  // Must stop the test on a mismatch, because the loop below uses the same index for the expected
  // tree and the control names.
  ASSERT_EQ(controls.size(), std::size(kMenuTree));
  int items = 0;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const auto& c = controls[i];
    int depth = 0;
    // A parent is a control number counted from 1, and 0 means none, hence the p - 1. "&General"
    // is control 3: its parent is 2, then 1, then 0, which gives depth 2.
    for (int p = c.parent; p != 0; p = controls[static_cast<std::size_t>(p - 1)].parent) ++depth;
    EXPECT_EQ(c.number, static_cast<int>(i + 1));
    EXPECT_EQ(c.kind, kMenuTree[i].kind) << i + 1;
    EXPECT_EQ(depth, kMenuTree[i].depth) << i + 1;
    EXPECT_EQ(c.text, kMenuTree[i].text) << i + 1;
    // The rights names are the controls' names, one per menu and item in this order.
    EXPECT_EQ(c.name, zelk::reports_menu_spec().control_names[i]);
    EXPECT_TRUE(c.visible && !c.disabled) << c.name;
    items += c.kind == ControlKind::Item;
  }
  EXPECT_EQ(items, 30);
  ASSERT_EQ(zelk::reports_menu_items().size(), 30u);
  const rt::ui::WindowDef* def = rt::ui::find_window("ZELK006", "MenuWindow");
  ASSERT_NE(def, nullptr);
  // An absent value becomes -1, so a missing position or height is not taken for the expected 0.
  EXPECT_EQ(def->at.x.value_or(-1), 0);
  EXPECT_EQ(def->at.w.value_or(-1), 314);
  EXPECT_EQ(def->at.h.value_or(-1), 0);
}

TEST(ModuleLayouts, AreCompiledIntoTheLibraryAndSound) {
  // The error list covers more than this module; only entries that name its layout folder count
  // here.
  for (const std::string& e : rt::ui::layout_errors())
    EXPECT_EQ(e.find("zelk/layouts"), std::string::npos) << e;
  auto menu = rt::ui::find_layout("ZELK006");
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(rt::ui::check_layout(*menu).empty());
}

TEST_F(ReportsMenuTest, EveryItemNamesACatalogueProcedureThatIsNeitherTheMenuNorInternal) {
  std::set<std::string_view> targets;
  for (const auto& item : zelk::reports_menu_items()) {
    const zelk::ProcedureInfo* p = zelk::find_procedure(item.procedure);
    ASSERT_NE(p, nullptr) << item.procedure;
    EXPECT_TRUE(p->exported) << item.procedure;
    EXPECT_NE(p->kind, zelk::ProcKind::Menu);
    // A second item with the same procedure fails here, so each item leads to a procedure of its
    // own.
    EXPECT_TRUE(targets.insert(item.procedure).second) << item.procedure;
  }
  // These three names must not be reachable from the menu.
  EXPECT_FALSE(targets.count("WEL:NOM602EQP") || targets.count("ZELK:WINPROMEDIO") ||
               targets.count("WEL:ACU610SRCOPY"));
}

TEST_F(ReportsMenuTest, AUserWithoutTheRightToTheMenuGetsNoMenu) {
  grant("WEL:MEN03052");  // rights to other procedures do not open the menu
  zelk::call_procedure("WELK:MNU");
  EXPECT_FALSE(menu_opened());
  EXPECT_EQ(rt::GLOBALRESPONSE.get(), rt::RequestCancelled);
}

TEST_F(ReportsMenuTest, ARuleOnAcumuladosDisablesOrHidesThatMenu) {
  struct Case {
    const char* ver;
    // The letter D in either case disables the menu but leaves it visible; a blank hides it
    // without disabling it.
    bool hidden, disabled;
  } cases[] = {{"D", false, true}, {"d", false, true}, {" ", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ver);
    // Every rule gets its own set-up, so the right and the rule have to be given again each time.
    SetUp();
    grant("welk:Mnu");
    rule("welk:Mnu", "?Acumulados", "1", c.ver);
    zelk::call_procedure("WELK:MNU");
    auto view = menu_record().last;
    const rt::ui::ControlView* acu = view.find("?Acumulados");
    ASSERT_NE(acu, nullptr);
    EXPECT_EQ(acu->hidden, c.hidden);
    EXPECT_EQ(acu->disabled, c.disabled);
    // Its items go with it; the other menus stay as they are.
    EXPECT_EQ(view.find("?InformesAcumuladosEnelPeríodo")->visible, !c.hidden);
    EXPECT_TRUE(view.find("?TablasdeReferencia")->visible);
    EXPECT_FALSE(view.find("?TablasdeReferencia")->disabled);
    TearDown();
  }
}

TEST_F(ReportsMenuTest, AnItemWhoseProcedureIsNotInThisBuildSaysSo) {
  const zelk::MenuItem* missing = nullptr;
  // The loop does not stop at the first match, so the last item without a built procedure is used.
  // When all are built there is nothing to show and the test is skipped.
  for (const auto& item : zelk::reports_menu_items())
    if (!zelk::is_built(item.procedure)) missing = &item;
  if (!missing) GTEST_SKIP() << "every item's procedure is built";
  grant("welk:Mnu");
  rt::ui::Script s;
  s.window("WELK:MNU").press(std::string(missing->control)).answer(rt::ui::ButtonOk, "no está disponible");
  install(s);
  zelk::call_procedure("WELK:MNU");
  auto msgs = headless->messages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].request.box.text, zelk::not_built_text(missing->procedure));
  EXPECT_NE(msgs[0].request.box.text.find(std::string(missing->procedure)), std::string::npos);
  EXPECT_EQ(msgs[0].window, "Módulo de Informes");
  // A step left over would mean that the menu ended before the script had been played.
  EXPECT_TRUE(headless->unused_steps().empty());
}

TEST_F(ReportsMenuTest, AltF12AsksAboutTheMenusSecurityAndOpensTheEditorOnlyWithItsRight) {
  grant("welk:Mnu");
  rt::ui::Script s;
  s.window("Módulo de Informes")
      .key("Alt+F12")
      .answer(rt::ui::ButtonCancel)
      .key("Alt+F12")
      .answer(rt::ui::ButtonYes)  // no right to KEP045: nothing opens
      .close();
  install(s);
  zelk::call_procedure("WELK:MNU");
  auto msgs = headless->messages();
  // The box is read from the first message, so the test must stop here if the key brought up none.
  // Cancel and Yes each answer one box, which makes two.
  ASSERT_GE(msgs.size(), 2u);
  const auto& box = msgs[0].request.box;
  EXPECT_EQ(box.text, "Define Seguridad en ZELK| para el Procedimiento :| ? welk:Mnu");
  EXPECT_EQ(box.caption, "ZELK VERSION 7.2");
  EXPECT_EQ(box.icon, rt::ui::Icon::Information);
  // The buttons are bit flags joined into one value, and Cancel is the default, so pressing Enter
  // by habit does not open the editor.
  EXPECT_EQ(box.buttons, unsigned(rt::ui::ButtonYes | rt::ui::ButtonCancel));
  EXPECT_EQ(box.default_button, unsigned(rt::ui::ButtonCancel));
  // Answering Yes is not enough: the editor has its own right, which this user lacks.
  for (auto& w : headless->windows()) EXPECT_NE(w.procedure, "KEP045");

  // With the right, the editor gets every one of the 35 names.
  SetUp();
  // The second half starts from a new set-up, so the menu's right is granted again beside the
  // editor's.
  grant("welk:Mnu");
  grant("KEP045");
  rt::ui::Script s2;
  s2.window("Módulo de Informes").key("Alt+F12").answer(rt::ui::ButtonYes).close();
  install(s2);
  zelk::call_procedure("WELK:MNU");
  auto editor = headless->last_view("KEP045");
  ASSERT_TRUE(editor.has_value());
  const rt::ui::ControlView* list = editor->find("?Controles");
  ASSERT_NE(list, nullptr);
  // Every name goes into the control queue in menu order, as wide as its field holds; the editor
  // shows each distinct one once.
  std::vector<std::string> expected;
  // Rebuilds what the editor should list: each name is cut to the width of the field first and
  // compared afterwards, so two long names that differ only past that width become one row. The
  // first one seen keeps its place.
  for (const std::string& name : zelk::reports_menu_spec().control_names) {
    std::string held = rt::cut(name, decltype(kep55::KEPQUEUECTL_t::NOMBRECONTROL)::capacity);
    if (std::find(expected.begin(), expected.end(), held) == expected.end()) expected.push_back(held);
  }
  // Equal sizes are required before the rows are compared by index and the first and last are
  // read.
  ASSERT_EQ(list->rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(list->rows[i].front(), expected[i]);
  EXPECT_EQ(list->rows.front().front(), "?MenudeInformes");
  EXPECT_EQ(list->rows.back().front(), "?InformesDistribucióndeCentrosdeCosto");
}

TEST_F(ReportsMenuTest, AltF11ShowsTheMenusDocument) {
  grant("welk:Mnu");
  rt::ui::Script s;
  s.window("Módulo de Informes").key("Alt+F11").close();
  s.on_message("No hay documento", rt::ui::ButtonOk);
  install(s);
  zelk::call_procedure("WELK:MNU");
  // Without a document on file KEP55 says which one it looked for: the DocumentKey.
  bool told = false;
  for (auto& m : headless->messages())
    told = told || m.request.box.text.find("welk_Mnu") != std::string::npos;
  for (auto& w : headless->windows()) told = told || w.procedure == "O_TRAERTF";
  EXPECT_TRUE(told);
}

}  // namespace
