/*
 * Checks what the lists rest on before any row is chosen: the registry that turns a name into a
 * procedure, and the window layouts that say which field each column shows. The registry is tested
 * by direct lookup and then through a library's call(), with the request and response codes it
 * leaves behind. The layouts are tested for every known list, and then with a hand-made list
 * control whose columns are wrong.
 */
#include <gtest/gtest.h>

#include "birnal/birnal.h"
#include "foska/foska.h"
#include "list_fixture.h"
#include "lists/key_rows.h"
#include "lists/registry.h"
#include "quento/quento.h"
#include "rt/thread.h"
#include "rt/ui/layout.h"
#include "rumda/rumda.h"
#include "telvin/telvin.h"
#include "vord55/files.h"
#include "vord55/tables_payroll.h"

namespace {

using liststest::ListTest;
using V = std::vector<std::string>;

// The names are compared as whole vectors, so a missing, extra or reordered list fails. Lookup
// ignores case, but a name one letter short finds nothing.
TEST(ListRegistry, EachLibraryCallsItsOwnListsByExactName) {
  EXPECT_EQ(telvin::procedures(), (V{"NOM:SLCNOM", "NOM:SLCCPR1"}));
  EXPECT_EQ(foska::procedures(), (V{"FSK:SLCCPT", "FSK:SLCEMPN", "FSK:SLCEMP", "FSK:BRWAGC"}));
  EXPECT_EQ(birnal::procedures(), (V{"BIRN:BRWREL", "BIRN:BRWRSI", "BIRN:BRWCCF", "BIRN:BRWOFI"}));
  EXPECT_EQ(rumda::procedures(), (V{"RUMDA:SLCPLT"}));
  EXPECT_EQ(quento::procedures(), (V{"QUENTO:BRWDTS", "QUENTO:BRWDTX"}));
  for (const liststest::ListInfo& l : liststest::all_lists()) {
    EXPECT_EQ(lists::find_list(l.name), l.proc) << l.name;
    EXPECT_EQ(lists::find_list(rt::lower(l.name)), l.proc) << l.name;
  }
  EXPECT_EQ(lists::find_list("NOM:SLCNOM", "FOSKA"), nullptr);  // another library's list
  EXPECT_EQ(lists::find_list("NOM:SLCNO"), nullptr);
  EXPECT_FALSE(lists::register_list("FOSKA", "nom:slcnom", &foska::FSK_SLCCPT));  // names are unique
  EXPECT_FALSE(lists::register_list("FOSKA", " ", &foska::FSK_SLCCPT));
  // The refused registrations above must leave the first owner of the name in place.
  EXPECT_EQ(lists::find_list("NOM:SLCNOM"), &telvin::NOM_SLCNOM);
}

TEST_F(ListTest, CallingByNameRunsTheListAndAnUnknownNameAnswersCancelled) {
  vord55::NOM.TIPO_NOM = "03";
  rt::ui::Script s;
  s.window("NOM:SLCNOM").press("?Select");
  install(s);
  rt::GLOBALREQUEST = rt::RequestSelect;
  EXPECT_TRUE(telvin::call("nom:SlcNom"));
  EXPECT_EQ(rt::GLOBALRESPONSE.get(), rt::RequestCompleted);
  EXPECT_EQ(vord55::NOM.TIPO_NOM.str(), "03");

  rt::GLOBALREQUEST = rt::RequestSelect;
  // The response is set to completed beforehand, so the cancelled code seen below must come from
  // the call itself and not from an earlier run.
  rt::GLOBALRESPONSE = rt::RequestCompleted;
  EXPECT_FALSE(foska::call("NOM:SLCNOM"));
  EXPECT_EQ(rt::GLOBALRESPONSE.get(), rt::RequestCancelled);
  // A call that finds no list still uses up the request, so the next procedure does not inherit
  // it.
  EXPECT_EQ(rt::GLOBALREQUEST.get(), rt::RequestNone);
  EXPECT_EQ(headless->windows().size(), 1u);  // nothing else opened
}

// Every list's layout parses, has the controls the list drives, and shows fields of its own table.
TEST(ListLayouts, EveryListHasAUsableLayout) {
  for (const std::string& e : rt::ui::layout_errors()) ADD_FAILURE() << e;
  for (const liststest::ListInfo& l : liststest::all_lists()) {
    SCOPED_TRACE(l.name);
    const rt::ui::WindowDef* w = rt::ui::find_window(l.layout, "WINDOW");
    // The checks below go through this pointer, so a missing window has to end the test here.
    ASSERT_NE(w, nullptr);
    for (const char* name : {"?List", "?Locator", "?Select", "?Cancel"})
      EXPECT_GT(w->number(name), 0) << name;
    EXPECT_EQ(w->control(w->number("?Select"))->text, "Seleccionar");
    EXPECT_EQ(w->control(w->number("?Cancel"))->text, "Cancelar");
    const vord55::FileEntry* f = vord55::find_file(l.table);
    ASSERT_NE(f, nullptr);
    std::vector<lists::Cell> cells;
    std::string error;
    EXPECT_TRUE(lists::resolve_cells(*f->def, *w->control(w->number("?List")), cells, error)) << error;
    EXPECT_GE(cells.size(), 2u);
  }
}

// Takes one control through three states: a column with another table's field, the same column
// with no field, and the column removed.
TEST(ListLayouts, AColumnWithoutItsFieldOrWithAnotherTablesIsRefused) {
  rt::ui::ControlDef list;
  list.name = "?List";
  list.kind = rt::ui::ControlKind::List;
  list.columns = {{"Tipo", "s4", "NOM:TIPO_NOM", 0}, {"Concepto", "s4", "CPT:CONCEPTO", 0}};
  std::vector<lists::Cell> cells;
  std::string error;
  EXPECT_FALSE(lists::resolve_cells(vord55::NOM_Record::table(), list, cells, error));
  // The message counts columns from 1, while Cell::column counts from 0, as the last check shows.
  EXPECT_EQ(error, "La columna 2 (\"Concepto\") de ?List muestra el campo CPT:CONCEPTO, que NOM no tiene");
  list.columns[1].field.clear();
  EXPECT_FALSE(lists::resolve_cells(vord55::NOM_Record::table(), list, cells, error));
  EXPECT_EQ(error, "La columna 2 (\"Concepto\") de ?List no indica su campo");
  list.columns.pop_back();
  EXPECT_TRUE(lists::resolve_cells(vord55::NOM_Record::table(), list, cells, error));
  // The same vector went through both refused calls, so a size of one also shows that nothing of
  // theirs was left in it.
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].column, 0);
}

}  // namespace
