/*
 * Drives the selection lists as a calling program would: set a starting key in the record buffers,
 * run the list with a request code, let a script play the user, then look at the response and at
 * what the buffers hold. Most tests walk a table of cases, clearing the buffers before each one
 * because they outlive a call. Together they cover where a list opens, how the locator finds a
 * key, which rows a scope lets through, paging, and the ways of leaving without a choice. The last
 * test takes the table away and expects a message in place of a window.
 */
#include <gtest/gtest.h>

#include <functional>

#include "birnal/birnal.h"
#include "foska/foska.h"
#include "list_fixture.h"
#include "quento/quento.h"
#include "rt/thread.h"
#include "rumda/rumda.h"
#include "telvin/telvin.h"
#include "vord55/globals.h"
#include "vord55/tables_payroll.h"
#include "vord55/tables_reference.h"

namespace {

using liststest::ListTest;
using rt::ui::Script;
using namespace vord55;

// One run of a list. The function in chosen reads the live buffers when it is called, so it
// belongs after proc has returned and before the buffers are cleared for the next case.
struct Case {
  const char* list;
  void (*proc)();
  std::function<void()> start;  // the caller's starting key
  const char* typed;            // into the locator; nullptr: none
  std::function<std::string()> chosen;
  const char* expected;
};

// Joins the key with the description, so a comparison shows that the whole row came back and not
// just its key.
std::string nom() {
  return NOM.TIPO_NOM.str() + "/" + NOM.CLASE_NOM.str() + " " + NOM.DESCRIPCION.str();
}
// Gives the payroll, then year, month and period, then the description, as in "01/01 2024-01-01
// Periodo 01/01 de 2024".
std::string cpr() {
  return CPR.TIPO_NOM.str() + "/" + CPR.CLASE_NOM.str() + " " + CPR.ANO.str() + "-" + CPR.MES.str() + "-" +
         CPR.PERIODO.str() + " " + CPR.DESCRIPCION.str();
}
std::string emp() {
  return EMP.EMPLEADO.str() + " " + EMP.APELLIDO.str() + ", " + EMP.NOMBRE.str();
}

// Each list: the starting key, a key typed into the locator (the first row at or after it), and
// what "Seleccionar" leaves in the buffer: the whole chosen row.
const Case kLocateCases[] = {
    {"NOM:SLCNOM", &telvin::NOM_SLCNOM, [] { NOM.TIPO_NOM = "01"; }, "02", nom, "02/01 Mensual"},
    {"NOM:SLCNOM", &telvin::NOM_SLCNOM, [] { NOM.TIPO_NOM = "01"; }, "015", nom, "02/01 Mensual"},
    {"NOM:SLCCPR1", &telvin::NOM_SLCCPR1, [] { CPR.TIPO_NOM = "01", CPR.CLASE_NOM = "01", CPR.ANO = "2023"; },
     "2024", cpr, "01/01 2024-01-01 Periodo 01/01 de 2024"},
    {"FSK:SLCCPT", &foska::FSK_SLCCPT, [] { CPT.CONCEPTO = "0001"; }, "0006",
     [] { return CPT.CONCEPTO.str() + " " + CPT.DESCRIPCION.str(); }, "0100 Auxilio de transporte"},
    {"FSK:SLCEMPN", &foska::FSK_SLCEMPN, [] { EMP.EMPLEADO = "E100"; }, "E2", emp,
     "E200 Apellido 200, Nombre 200"},
    {"FSK:SLCEMP", &foska::FSK_SLCEMP, [] {}, "E123", emp, "E125 Apellido 125, Nombre 125"},
    {"FSK:BRWAGC", &foska::FSK_BRWAGC, [] { AGC.AGRUPACION = "A001"; }, "B",
     [] { return AGC.AGRUPACION.str() + " " + AGC.DESCRIPCION.str(); }, "B001 Prestaciones"},
    {"BIRN:BRWREL", &birnal::BIRN_BRWREL, [] {}, "02",
     [] { return REL.REL_LABORAL.str() + " " + REL.DESCRIPCION.str(); }, "02 Término fijo"},
    {"BIRN:BRWRSI", &birnal::BIRN_BRWRSI, [] {}, "S2", [] { return RSI.REL_SINDICAL.str(); }, "S2"},
    {"BIRN:BRWCCF", &birnal::BIRN_BRWCCF, [] {}, "C015", [] { return CCF.CDG_CCF.str(); }, "C02"},
    {"BIRN:BRWOFI", &birnal::BIRN_BRWOFI, [] { OFI.OFICIO = "OF3"; }, "OF2",
     [] { return OFI.OFICIO.str() + " " + OFI.DESCRIPCION.str(); }, "OF2 Operario"},
    {"RUMDA:SLCPLT", &rumda::RUMDA_SLCPLT, [] { GLO_TIPOPLT = "Tabla Generica"; }, "P003",
     [] { return PLT.POLITICA.str() + " " + PLT.TIPO.str(); }, "P004 Tabla Generica"},
    {"QUENTO:BRWDTS", &quento::QUENTO_BRWDTS, [] { DTS.INDICE = "Ccosto"; }, "150",
     [] { return DTS.INDICE.str() + " " + DTS.CODIGO.str() + " " + DTS.DESCRIPCION.str(); },
     "Ccosto 200 Ccosto 200"},
    {"QUENTO:BRWDTX", &quento::QUENTO_BRWDTX, [] { DTX.CIA = "01", DTX.INDICE = "Ccosto"; }, "115",
     [] { return DTX.CIA.str() + " " + DTX.CODIGO.str() + " " + DTX.DESCRIPCION.str(); },
     "01 120 Centro 120"},
};

// A typed key need not exist, because the locator goes to the first row at or after it: 0006 gives
// 0100 and E123 gives E125. It stays within the list's scope, so P003 gives P004 when only the
// generic tables are listed, since P003 is of another type.
TEST_F(ListTest, EachListLocatesAKeyAndHandsTheChosenRowBack) {
  for (const Case& c : kLocateCases) {
    // Each case of this table needs a typed key: adding a null pointer to a string is undefined.
    SCOPED_TRACE(std::string(c.list) + " typed " + c.typed);
    // A case sets only the fields it needs; the others would otherwise keep the row chosen in the
    // case before.
    liststest::clear_buffers();
    c.start();
    Script s;
    s.window(c.list).type("?Locator", c.typed).press("Seleccionar");
    EXPECT_EQ(call(c.proc, rt::RequestSelect, s), rt::RequestCompleted);
    EXPECT_EQ(c.chosen(), c.expected);
    EXPECT_TRUE(headless->errors().empty()) << headless->errors().front();
    // The count is one in every round, so it covers the latest call alone.
    ASSERT_EQ(headless->windows().size(), 1u);
    EXPECT_TRUE(headless->windows()[0].closed);
  }
}

// Without locating, "Seleccionar" takes the row the list opened at.
TEST_F(ListTest, EachListOpensAtTheBuffersRecordOrFromItsFirstKeyField) {
  // The full key opens the list at its own row. Failing that, the list falls back to the leading
  // fields: type 02 with the unknown class 09 opens at 02/01, not at the next type. A key past the
  // end opens at the last row, so 99 gives 03/01 and 9999 gives 0900.
  const Case cases[] = {
      {"NOM:SLCNOM", &telvin::NOM_SLCNOM, [] { NOM.TIPO_NOM = "01", NOM.CLASE_NOM = "02"; }, nullptr, nom,
       "01/02 Quincenal directivos"},
      // a class left over from another payroll: from the type on
      {"NOM:SLCNOM", &telvin::NOM_SLCNOM, [] { NOM.TIPO_NOM = "02", NOM.CLASE_NOM = "09"; }, nullptr, nom,
       "02/01 Mensual"},
      {"NOM:SLCNOM", &telvin::NOM_SLCNOM, [] { NOM.TIPO_NOM = "99"; }, nullptr, nom, "03/01 Semanal"},
      {"NOM:SLCNOM", &telvin::NOM_SLCNOM, [] {}, nullptr, nom, "01/01 Quincenal empleados"},
      {"NOM:SLCCPR1", &telvin::NOM_SLCCPR1,
       [] {
         // All five key fields name an existing row, so the list opens exactly there and not at
         // the first period of the year.
         CPR.TIPO_NOM = "01", CPR.CLASE_NOM = "01", CPR.ANO = "2024", CPR.MES = "03", CPR.PERIODO = "02";
       },
       nullptr, cpr, "01/01 2024-03-02 Periodo 03/02 de 2024"},
      // month and period left from a period of another year: from the first period of the year
      {"NOM:SLCCPR1", &telvin::NOM_SLCCPR1,
       [] {
         // Payroll 02/01 has periods only up to March 2024. Nothing follows month 12, so a plain
         // search forward would find no row; the year alone still matches.
         CPR.TIPO_NOM = "02", CPR.CLASE_NOM = "01", CPR.ANO = "2024", CPR.MES = "12", CPR.PERIODO = "02";
       },
       nullptr, cpr, "02/01 2024-01-01 Periodo 01/01 de 2024"},
      // no payroll in the buffer yet: every payroll's periods, from the first
      {"NOM:SLCCPR1", &telvin::NOM_SLCCPR1, [] { CPR.ANO = "2024"; }, nullptr, cpr,
       "01/01 2023-12-01 Periodo 12/01 de 2023"},
      {"FSK:SLCCPT", &foska::FSK_SLCCPT, [] { CPT.CONCEPTO = "0500"; }, nullptr,
       [] { return CPT.CONCEPTO.str(); }, "0500"},
      {"FSK:SLCCPT", &foska::FSK_SLCCPT, [] { CPT.CONCEPTO = "9999"; }, nullptr,
       [] { return CPT.CONCEPTO.str(); }, "0900"},
      {"FSK:SLCEMPN", &foska::FSK_SLCEMPN, [] { EMP.EMPLEADO = "E296"; }, nullptr, emp,
       "E300 Apellido 300, Nombre 300"},
      {"RUMDA:SLCPLT", &rumda::RUMDA_SLCPLT, [] { GLO_TIPOPLT = "Tabla Generica", PLT.POLITICA = "P003"; },
       nullptr, [] { return PLT.POLITICA.str(); }, "P004"},
      {"RUMDA:SLCPLT", &rumda::RUMDA_SLCPLT, [] { PLT.POLITICA = "P003"; }, nullptr,
       [] { return PLT.POLITICA.str(); }, "P003"},
      {"QUENTO:BRWDTS", &quento::QUENTO_BRWDTS, [] { DTS.INDICE = "Area", DTS.CODIGO = "A2"; }, nullptr,
       [] { return DTS.INDICE.str() + " " + DTS.CODIGO.str(); }, "Area A2"},
      {"QUENTO:BRWDTX", &quento::QUENTO_BRWDTX, [] { DTX.CIA = "02", DTX.INDICE = "Ccosto"; }, nullptr,
       [] { return DTX.CIA.str() + " " + DTX.CODIGO.str(); }, "02 210"},
  };
  for (const Case& c : cases) {
    // Several cases share a list, so the trace names the expected row to tell them apart.
    SCOPED_TRACE(std::string(c.list) + " expecting " + c.expected);
    liststest::clear_buffers();
    c.start();
    Script s;
    s.window(c.list).press("?Select");
    EXPECT_EQ(call(c.proc, rt::RequestSelect, s), rt::RequestCompleted);
    EXPECT_EQ(c.chosen(), c.expected);
  }
}

// The column texts of a list as last shown.
std::vector<std::string> column(const rt::ui::WindowView& v, std::size_t col) {
  std::vector<std::string> out;
  // at() throws on a row with too few columns instead of reading past its end.
  for (auto& row : v.find("?List")->rows) out.push_back(row.at(col));
  return out;
}

TEST_F(ListTest, ScopedListsShowOnlyTheRowsOfTheirPayrollTypeOrCodeTable) {
  using V = std::vector<std::string>;
  // Here col counts from 0 among the columns shown, and shown is the complete scope from top to
  // bottom.
  struct Scoped {
    const char* list;
    void (*proc)();
    std::function<void()> start;
    std::size_t col;
    V shown;
  };
  // The longest scope has four rows, well under a page of twelve, so the last view holds all of
  // it. Company 03 has no rows: its list must still open, empty, and let the user cancel.
  const Scoped cases[] = {
      {"NOM:SLCCPR1",
       &telvin::NOM_SLCCPR1,
       [] { CPR.TIPO_NOM = "02", CPR.CLASE_NOM = "01"; },
       3,
       {"Periodo 01/01 de 2024", "Periodo 02/01 de 2024", "Periodo 03/01 de 2024"}},
      {"RUMDA:SLCPLT", &rumda::RUMDA_SLCPLT, [] { GLO_TIPOPLT = "Liquidacion"; }, 0, {"P003"}},
      // the type in any case: what the generic-table listing lists with UPPER
      {"RUMDA:SLCPLT", &rumda::RUMDA_SLCPLT, [] { GLO_TIPOPLT = "tabla generica"; }, 0, {"P001", "P002", "P004"}},
      {"RUMDA:SLCPLT", &rumda::RUMDA_SLCPLT, [] {}, 0, {"P001", "P002", "P003", "P004"}},
      {"QUENTO:BRWDTS", &quento::QUENTO_BRWDTS, [] { DTS.INDICE = "Ccosto"; }, 0, {"100", "200", "300"}},
      {"QUENTO:BRWDTX",
       &quento::QUENTO_BRWDTX,
       [] { DTX.CIA = "01", DTX.INDICE = "Ccosto"; },
       0,
       {"110", "120"}},
      {"QUENTO:BRWDTX", &quento::QUENTO_BRWDTX, [] { DTX.CIA = "03", DTX.INDICE = "Ccosto"; }, 0, {}},
  };
  for (const Scoped& c : cases) {
    SCOPED_TRACE(c.list);
    liststest::clear_buffers();
    c.start();
    Script s;
    // End and then Down push against the lower edge of the scope, where rows of the next payroll
    // or code table would slip in if the reading were not bounded.
    s.window(c.list).key("End").key("Down").press("?Cancel");
    EXPECT_EQ(call(c.proc, rt::RequestSelect, s), rt::RequestCancelled);
    EXPECT_EQ(column(headless->windows().at(0).last, c.col), c.shown);
  }
}

TEST_F(ListTest, TheColumnsShowTheirFieldsThroughTheirPictures) {
  // The whole key is set so that the selected row is known beforehand.
  CPR.TIPO_NOM = "01", CPR.CLASE_NOM = "01", CPR.ANO = "2024", CPR.MES = "02", CPR.PERIODO = "02";
  Script s;
  s.window("NOM:SLCCPR1").press("?Cancel");
  call(&telvin::NOM_SLCCPR1, rt::RequestSelect, s);
  const rt::ui::WindowView v = headless->windows().at(0).last;
  const rt::ui::ControlView* list = v.find("?List");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->headings, (std::vector<std::string>{"Año", "Mes", "Periodo", "Descripción", "Desde",
                                                      "Hasta", "Tipo", "Clase"}));
  // The selected row counts from 1, so it must be at least 1 before one is taken off to index the
  // rows.
  ASSERT_GE(list->selected, 1);
  // The two dates are shown day first, through their columns' pictures, while the other cells are
  // the plain field texts.
  EXPECT_EQ(list->rows.at(static_cast<std::size_t>(list->selected - 1)),
            (std::vector<std::string>{"2024", "02", "02", "Periodo 02/02 de 2024", "16/02/2024", "28/02/2024",
                                      "01", "01"}));
  EXPECT_EQ(list->rows.size(), 12u);  // a full page around the starting row
}

// Cancelling, closing, or viewing only: the buffer stays exactly as the caller left it, also
// after the user moved around in the list.
TEST_F(ListTest, CancelCloseAndViewOnlyLeaveTheBufferAsItWas) {
  for (const liststest::ListInfo& l : liststest::all_lists()) {
    SCOPED_TRACE(l.name);
    // The ways are 0 for the cancel button, 1 for closing the window and 2 for a view-only
    // request.
    for (int way = 0; way < 3; ++way) {
      liststest::clear_buffers();
      // Borrows the starting keys of the locating cases. A list with two cases there runs both
      // starts, which set the same values.
      for (const Case& c : kLocateCases)
        if (std::string(c.list) == l.name) c.start();
      // The text is taken after the starting key is set and before the call, so it is what the
      // caller would expect to find again.
      const std::string before = liststest::buffer_text(l.table);
      Script s;
      // The moves come first in all three ways, so a list that wrote the highlighted row into the
      // buffer while scrolling would be caught.
      auto& scene = s.window(l.name).key("Down").type("?Locator", "0").key("End");
      rt::BYTE request = rt::RequestSelect;
      if (way == 0) scene.press("Cancelar");
      if (way == 1) scene.close();
      if (way == 2) {
        request = rt::RequestViewOnly;
        // In a view-only list neither the select button nor the list itself may choose a row, so
        // both are tried before cancelling.
        scene.press("?Select").press("?List").press("?Cancel");
      }
      EXPECT_EQ(call(l.proc, request, s), rt::RequestCancelled);
      EXPECT_EQ(liststest::buffer_text(l.table), before);
      const rt::ui::WindowView v = headless->windows().at(0).last;
      // The button is hidden for the view-only request and visible for the other two ways.
      EXPECT_EQ(v.find("?Select")->hidden, way == 2);
      if (way == 2)
        EXPECT_EQ(headless->errors().size(), 1u);  // the hidden button could not be pressed
      else
        EXPECT_TRUE(headless->errors().empty());
    }
  }
}

TEST_F(ListTest, TheEndOfALargeTableIsReachedPageByPage) {
  // Sixty employees, twelve to a page: End shows the last page, PageUp the one before it.
  Script s;
  // The employees run from E005 to E300 in steps of five. End selects E300, PageUp goes twelve
  // rows back to E240, and Up gives E235.
  s.window("FSK:SLCEMPN").key("End").key("PageUp").key("Up").press("?Select");
  EXPECT_EQ(call(&foska::FSK_SLCEMPN, rt::RequestSelect, s), rt::RequestCompleted);
  EXPECT_EQ(EMP.EMPLEADO.str(), "E235");
  Script down;
  auto& scene = down.window("FSK:SLCEMPN");
  // Six pages are 72 rows, more than the sixty in the table, so the list ends on the last row
  // wherever it opened, and paging past the end stays there.
  for (int i = 0; i < 6; ++i) scene.key("PageDown");
  scene.press("?Select");
  call(&foska::FSK_SLCEMPN, rt::RequestSelect, down);
  EXPECT_EQ(EMP.EMPLEADO.str(), "E300");
}

TEST_F(ListTest, ATableThatCannotBeReadIsToldAndTheListEndsCancelled) {
  // Dropping the table makes the list's first read fail, which must be noticed before a window
  // opens.
  ASSERT_TRUE(db->exec("DROP TABLE NOM").ok());
  NOM.TIPO_NOM = "01";
  const std::string before = liststest::buffer_text("NOM");
  // The script is empty because no window is expected to ask for steps.
  EXPECT_EQ(call(&telvin::NOM_SLCNOM, rt::RequestSelect, Script{}), rt::RequestCancelled);
  EXPECT_EQ(liststest::buffer_text("NOM"), before);
  EXPECT_TRUE(headless->windows().empty());
  ASSERT_EQ(headless->messages().size(), 1u);
  const rt::ui::MessageBox box = headless->messages()[0].request.box;
  EXPECT_NE(box.text.find("No se pueden leer las filas de NOM"), std::string::npos) << box.text;
  // The first and last places differ only if NOM occurs at least twice; the list's own sentence
  // accounts for one of them.
  EXPECT_NE(box.text.find("NOM"), box.text.rfind("NOM"));  // the driver's text follows
  EXPECT_EQ(box.caption, "NOM:SLCNOM");
}

}  // namespace
