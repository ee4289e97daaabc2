// ZELK:WINCLA and ZELK:FRMQCL on the headless Display: the defaults and the company preset, a
// queue shown as it stands, priorities that reorder the list, "Cancelar" keeping the entry, the
// range rule, the list each classification name opens, and the "..." buttons of code tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rt/registry.h"
#include "rt/thread.h"
#include "support/qcl.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

using rt::ui::Script;
using vord55::QCL_Record;
using zelktest::preset_qcl;
using zelktest::qcl_entry;
using zelktest::qcl_rows;

// The scripts and last_view() find a window by its title, so these two must match the titles on
// screen exactly.
constexpr const char* kList = "Seleccion de Campos de Clasificacion";
constexpr const char* kForm = "Asignar Clasificacion";

// Each test loads a script of key presses per window, calls the selector through run(), and then
// reads the result from three places: the queue, the global texts and the record the headless
// display keeps of windows and messages.
class SelectorTest : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    grant("Zelk:WinCla");
    grant("Zelk:FrmQCL");
    // An entry left over would stop the defaults from being loaded, because a queue that has
    // entries is shown unchanged.
    vord55::GLO_QCL.free();
    vord55::GLO_TRCINDICECIA = "";
    vord55::GLO_ACTIVAEMPRESTRUC = "";
    vord55::GLO_CIAUSR = "01";
    // A marker in both texts tells the two ways out apart: leaving by "?CANCEL" must keep "antes",
    // continuing by "?BUTTON3" must blank it.
    vord55::GLO_FILTRADO = "antes";
    vord55::GLO_ORDEN = "antes";
    add("EMP", {{"EMPLEADO", "E001"}, {"APELLIDO", "Gómez"}, {"NOMBRE", "Ana"}});
    add("REL", {{"REL_LABORAL", "IND"}, {"DESCRIPCION", "Indefinido"}});
    add("RSI", {{"REL_SINDICAL", "NOS"}, {"DESCRIPCION", "No sindicalizado"}});
    add("CCF", {{"CDG_CCF", "C01"}, {"DESCRIPCION", "Caja del Centro"}});
    add("OFI", {{"OFICIO", "SOLDAD"}, {"DESCRIPCION", "Soldador"}});
    // Two rows share payroll type 01, so a code is complete only with its class: 0102 and 01M1
    // exist and 0199 does not.
    add("NOM", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "02"}, {"DESCRIPCION", "Quincenal"}});
    add("NOM", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"DESCRIPCION", "Mensual"}});
    // Area is a code table common to all companies, with its codes in DTS. Ubicacion is marked per
    // company, so its codes are in DTX under company 01. Grupo has no DTR row on purpose; the
    // buttons test relies on that.
    add("DTR", {{"INDICE", "Area"}, {"IND_CIA", "0"}});
    add("DTR", {{"INDICE", "Ubicacion"}, {"IND_CIA", "1"}});
    add("DTS", {{"INDICE", "Area"}, {"CODIGO", "DIR"}, {"DESCRIPCION", "Dirección"}});
    add("DTX", {{"CIA", "01"}, {"INDICE", "Ubicacion"}, {"CODIGO", "R1"}, {"DESCRIPCION", "Sede Cali"}});
  }
  void TearDown() override {
    vord55::GLO_QCL.free();
    ModuleTest::TearDown();
  }
  // The script must be installed before the call, since the windows run inside it. The prefix is
  // the table whose columns the default entries use.
  rt::BYTE run(Script& s, const char* prefix = "ACU") {
    install(s);
    // Cleared first, so the value returned at the end was set by this call and not by an earlier
    // one in the same test.
    rt::GLOBALRESPONSE = 0;
    EXPECT_EQ(zelk::call_procedure("ZELK:WINCLA", prefix), zelk::CallResult::Done);
    // The streamed front() is evaluated only when the expectation fails, that is, when there is at
    // least one error, so it never reads an empty list.
    EXPECT_TRUE(headless->errors().empty()) << headless->errors().front();
    return rt::GLOBALRESPONSE.get();
  }
  // The "Clasificacion" column of the list as last shown.
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    const auto v = headless->last_view(kList);
    // Cells count from 0: Prioridad, Nombre, Desde and Hasta are 0 to 3, and Clasificacion is 4.
    for (const auto& row : v->find("?LIST1")->rows) out.push_back(row.at(4));
    return out;
  }
  // Procedure names in the order the windows were opened, with the selector and its form among
  // them; tests that care about lookup lists must filter those out.
  std::vector<std::string> opened() const {
    std::vector<std::string> out;
    for (const auto& w : headless->windows()) out.push_back(w.procedure);
    return out;
  }
};

// The preset needs both settings. A level of CCOSTO alone leaves the default order; with the
// structure flag "S" as well, Ccosto moves to the front with priority 1 and the company range as
// its bounds.
TEST_F(SelectorTest, AnEmptyQueueGetsTheDefaultsAndTheCompanyPreset) {
  // Only the leading names are compared. The first case gives all 18, in descending order by
  // character code, which is why "Relacion laboral" comes before "Relacion Sindical": a small l
  // sorts above a capital S.
  struct Case {
    const char *level, *structured;
    std::vector<std::string> first;
    long first_priority;
  } cases[] = {
      {"",
       "",
       {"Ubicacion", "Sucursal", "Subgrupo", "SubDivision", "Seccion", "Relacion laboral",
        "Relacion Sindical", "Proyecto", "Oficio", "Nomina", "Nivel", "Grupo", "Division", "Depto",
        "ClaseEmpleado", "Ccosto", "Caja de Compensacion", "Area"},
       0},
      {"CCOSTO", "", {"Ubicacion", "Sucursal"}, 0},
      {"CCOSTO", "S", {"Ccosto", "Ubicacion", "Sucursal"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level) + "/" + c.structured);
    // Needed on each turn: the previous run left its 18 entries in the queue, and they would be
    // shown again instead of new defaults.
    vord55::GLO_QCL.free();
    vord55::GLO_TRCINDICECIA = c.level;
    vord55::GLO_ACTIVAEMPRESTRUC = c.structured;
    // The range is set in every case, including those without a preset, to show that it is not
    // copied to the first entry unless the preset applies.
    vord55::GLO_CIA_TRC_D = "C1";
    vord55::GLO_CIA_TRC_H = "C5";
    Script s;
    s.window(kList).press("?CANCEL");
    EXPECT_EQ(run(s), rt::RequestCancelled);
    const std::vector<std::string> rows = shown();
    // Must stop the test when it fails, because the next line steps up to 18 places into the
    // vector. The count also holds with the preset, so Ccosto is moved and not added a second
    // time.
    ASSERT_EQ(rows.size(), 18u);
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + static_cast<long>(c.first.size())),
              c.first);
    const std::vector<QCL_Record> q = qcl_rows();
    EXPECT_EQ(q.front().CNS, c.first_priority);
    // Both bounds in one string: "C1C5" for the preset entry, empty for an entry without priority.
    EXPECT_EQ(q.front().DESDE.clip() + q.front().HASTA.clip(), c.first_priority ? "C1C5" : "");
    EXPECT_EQ(q.front().CAMPO.view().substr(0, 4), "ACU.");
  }
  EXPECT_EQ(vord55::GLO_FILTRADO.get().str(), "antes");  // "Cancelar" leaves the texts
  const auto v = *headless->last_view(kList);
  const char* names[] = {"?SHEET1", "?TAB1", "?LIST1", "?BUTTON2", "?BUTTON3", "?CANCEL"};
  // The sizes have to agree before the loop reads both arrays by the same index.
  ASSERT_EQ(v.controls.size(), std::size(names));
  for (std::size_t n = 0; n < std::size(names); ++n) EXPECT_EQ(v.controls[n].name, names[n]);
  EXPECT_EQ(v.find("?LIST1")->headings,
            (std::vector<std::string>{"Prioridad", "Nombre", "Desde", "Hasta", "Clasificacion", ""}));
}

// Neither entry is touched: Area with priority 0 stays ahead of Zona with 3, no defaults are
// added, and the EMP and APE columns survive a call made with the prefix ACU.
TEST_F(SelectorTest, AQueueWithEntriesIsShownAsItStands) {
  preset_qcl({qcl_entry(0, "Area", "EMP.AREA"), qcl_entry(3, "Zona", "APE.ZONA", "1", "2")});
  Script s;
  s.window(kList).press("?CANCEL");
  run(s, "ACU");
  EXPECT_EQ(shown(), (std::vector<std::string>{"Area", "Zona"}));
  const std::vector<QCL_Record> q = qcl_rows();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[1].CAMPO.clip(), "APE.ZONA");
}

// Area gets 2 and Depto 1, and the larger number goes first. The rest, still at 0, follow in their
// default order, which puts Ubicacion third.
TEST_F(SelectorTest, AcceptedPrioritiesReorderTheList) {
  Script s;
  s.window(kList)
      .choose("?LIST1", "Area")
      .press("?BUTTON2")
      .choose("?LIST1", "Depto")
      .press("?BUTTON2")
      .press("?BUTTON3");
  // One script is used per opening of the form: this one serves Area, chosen first, and the next
  // serves Depto.
  s.window(kForm).type("?QCL:CNS", "2").press("?BUTTON2");
  s.window(kForm).type("?QCL:CNS", "1").press("?BUTTON2");
  EXPECT_EQ(run(s), rt::RequestCompleted);
  const std::vector<std::string> rows = shown();
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 3),
            (std::vector<std::string>{"Area", "Depto", "Ubicacion"}));
  const std::vector<QCL_Record> q = qcl_rows();
  EXPECT_EQ(q[0].ORD_CNS, 2);
  EXPECT_EQ(q[1].ORD_CNS, 1);
  EXPECT_TRUE(headless->messages().empty());  // a classification was given: no warning
  // Both markers are gone: continuing blanks the texts, it does not build them here.
  EXPECT_EQ(vord55::GLO_FILTRADO.get().str() + vord55::GLO_ORDEN.get().str(), "");
}

// Values typed in the form must not reach the queue when it is cancelled. With no priority left,
// the run still completes and only one message is shown.
TEST_F(SelectorTest, CancelarKeepsTheEntryAndContinuingWithoutOneOnlyWarns) {
  Script s;
  s.window(kList).choose("?LIST1", "Area").press("?BUTTON2").press("?BUTTON3");
  s.window(kForm).type("?QCL:CNS", "5").type("?QCL:DESDE", "DIR").press("?CANCEL");
  EXPECT_EQ(run(s), rt::RequestCompleted);
  const std::vector<QCL_Record> q = qcl_rows();
  // Area is last in the default order, so back() finds it; it would have moved to the front had
  // priority 5 been taken.
  EXPECT_EQ(q.back().CLASIFICA.clip(), "Area");
  EXPECT_EQ(q.back().CNS, 0);
  EXPECT_EQ(q.back().DESDE.clip(), "");
  ASSERT_EQ(headless->messages().size(), 1u);
  EXPECT_EQ(headless->messages()[0].request.box.text, "No Indico Clasificacion");
  EXPECT_EQ(headless->messages()[0].request.box.caption, "! atencion");
  EXPECT_EQ(vord55::GLO_FILTRADO.get().str(), "");
}

// The adjustment happens when "Desde" is entered and not when "Hasta" is, so the user can leave a
// range that selects nothing, here 200 to 100.
TEST_F(SelectorTest, HastaFollowsDesdeOnlyWhenBelowIt) {
  preset_qcl({qcl_entry(0, "Sucursal", "ACU.SUC_CIA")});
  Script s;
  s.window(kList).press("?BUTTON2").press("?CANCEL");
  s.window(kForm)
      .type("?QCL:DESDE", "200")  // "Hasta" is blank: it takes "Desde"
      .type("?QCL:HASTA", "100")  // a lower "Hasta" typed afterwards is kept
      .press("?BUTTON2");
  run(s);
  EXPECT_EQ(qcl_rows()[0].DESDE.clip() + "-" + qcl_rows()[0].HASTA.clip(), "200-100");
}

// A value typed that its table does not have opens the list of the classification's exact name;
// the row chosen there replaces it. Names without a list keep the value typed.
TEST_F(SelectorTest, TheListIsChosenByTheExactName) {
  // An empty list means no lookup is expected and ZZ9 stays. For Nomina the locator gets only the
  // type, 01, and the first row with it returns type and class joined, 0102. The last three names
  // show that capitals count: "Relacion laboral", as the defaults spell it, has no list while
  // "Relacion Laboral" has one.
  struct Case {
    const char *name, *campo, *list, *locate, *value;
  } cases[] = {{"Empleado", "EMP.EMPLEADO", "FSK:SLCEMP", "E001", "E001"},
               {"Relacion Laboral", "ACU.REL_LABORAL", "BIRN:BRWREL", "IND", "IND"},
               {"Relacion Sindical", "ACU.REL_SINDICAL", "BIRN:BRWRSI", "NOS", "NOS"},
               {"Caja de Compensacion", "ACU.CDG_CCF", "BIRN:BRWCCF", "C01", "C01"},
               {"Oficio", "ACU.OFICIO", "BIRN:BRWOFI", "SOLDAD", "SOLDAD"},
               {"Nomina", "ACU.TIPO_NOM,ACU.CLASE_NOM", "NOM:SLCNOM", "01", "0102"},
               {"Area", "ACU.AREA", "QUENTO:BRWDTS", "DIR", "DIR"},
               {"Ubicacion", "ACU.UBICACION", "QUENTO:BRWDTX", "R1", "R1"},
               {"Relacion laboral", "ACU.REL_LABORAL", "", "", "ZZ9"},
               {"Sucursal", "ACU.SUC_CIA", "", "", "ZZ9"},
               {"area", "ACU.AREA", "", "", "ZZ9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    preset_qcl({qcl_entry(0, c.name, c.campo)});
    Script s;
    s.window(kList).press("?BUTTON2").press("?CANCEL");
    s.window(kForm).type("?QCL:DESDE", "ZZ9").press("?BUTTON2");
    // A window script is added only where a list should open, and the check on the opened
    // procedures catches one that opens unasked.
    if (*c.list) s.window(c.list).type("?Locator", c.locate).press("?Select");
    run(s);
    std::vector<std::string> lists;
    for (const std::string& p : opened())
      if (p != "ZELK:WINCLA" && p != "ZELK:FRMQCL") lists.push_back(p);
    // Exactly one opening is expected: "Hasta" takes over the value already chosen for "Desde" and
    // must not bring the list up again.
    EXPECT_EQ(lists, *c.list ? std::vector<std::string>{c.list} : std::vector<std::string>{});
    EXPECT_EQ(qcl_rows()[0].DESDE.clip(), c.value);
  }
}

// Covers both outcomes of the check in one form. The value found passes without a window, while
// the missing one opens the list, and cancelling it leaves 0199 in the field instead of blanking
// it.
TEST_F(SelectorTest, AValueItsTableHasOpensNoListAndACancelledListKeepsTheFocus) {
  preset_qcl({qcl_entry(0, "Nomina", "ACU.TIPO_NOM,ACU.CLASE_NOM")});
  Script s;
  s.window(kList).press("?BUTTON2").press("?CANCEL");
  s.window(kForm)
      .type("?QCL:DESDE", "0102")  // payroll type 01, class 02: found
      .type("?QCL:HASTA", "0199")  // missing: the list opens and is cancelled
      .press("?BUTTON2");
  s.window("NOM:SLCNOM").press("?Cancel");
  run(s);
  int lists = 0;
  // Adds 1 for each match, as true converts to 1, so a second opening of the list would be
  // noticed.
  for (const std::string& p : opened()) lists += p == "NOM:SLCNOM";
  EXPECT_EQ(lists, 1);
  EXPECT_EQ(qcl_rows()[0].DESDE.clip() + "-" + qcl_rows()[0].HASTA.clip(), "0102-0199");
}

// The column is ACU.GRUPO in every case, which leaves the classification name as the only thing
// that can decide whether the buttons show.
TEST_F(SelectorTest, CodeTableButtonsShowOnlyWhenTheTableIsKnown) {
  struct Case {
    const char* name;
    bool buttons;
  } cases[] = {{"Area", true}, {"Grupo", false}, {"Ubicacion", true}, {"Sucursal", true}, {"Oficio", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    preset_qcl({qcl_entry(0, c.name, "ACU.GRUPO")});
    Script s;
    s.window(kList).press("?BUTTON2").press("?CANCEL");
    s.window(kForm).press("?CANCEL");
    run(s);
    const auto v = *headless->last_view(kForm);
    EXPECT_EQ(!v.find("?BUTTON3")->hidden, c.buttons);
    EXPECT_EQ(!v.find("?BUTTON4")->hidden, c.buttons);
  }
  // A code table VERDTR does not know is still checked: the shared browse opens on the value.
  preset_qcl({qcl_entry(0, "Grupo", "ACU.GRUPO")});
  // The form is closed by "?CANCEL", yet the value typed before it has already been checked, so
  // the browse still opens.
  Script s;
  s.window(kList).press("?BUTTON2").press("?CANCEL");
  s.window(kForm).type("?QCL:DESDE", "G1").press("?CANCEL");
  s.window("QUENTO:BRWDTS").press("?Cancel");
  run(s);
  EXPECT_EQ(opened().back(), "QUENTO:BRWDTS");
}

// The first button fills "Desde" from the list and "Hasta" follows it because it was blank. The
// second opens the list for "Hasta", where cancelling keeps that value, so both end as SOLDAD.
TEST_F(SelectorTest, TheButtonsOpenTheirListAtOnceAndNeitherWindowResizes) {
  preset_qcl({qcl_entry(0, "Oficio", "ACU.OFICIO", "", "")});
  Script s;
  s.window(kList).press("?BUTTON2").resize(600, 500).press("?CANCEL");
  s.window(kForm).resize(500, 300).press("?BUTTON3").press("?BUTTON4").press("?BUTTON2");
  // The two scripts for the same list are used in order: a choice for "?BUTTON3", then a cancel
  // for "?BUTTON4".
  s.window("BIRN:BRWOFI").type("?Locator", "SOLDAD").press("?Select");
  s.window("BIRN:BRWOFI").press("?Cancel");
  run(s);
  EXPECT_EQ(qcl_rows()[0].DESDE.clip() + "-" + qcl_rows()[0].HASTA.clip(), "SOLDAD-SOLDAD");
  // Resized, both keep every control where the layout put it ("Aceptar" and "Indicar").
  for (auto [w, y] : {std::pair{kList, 224}, std::pair{kForm, 86}})
    EXPECT_EQ(headless->last_view(w)->find("?BUTTON2")->rect.y, y) << w;
}

}  // namespace
