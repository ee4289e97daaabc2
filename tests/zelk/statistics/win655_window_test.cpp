// WEL:WIN655, "Resumen Anual de Conceptos": its controls and opening defaults, the menu item that
// opens it, the concept lookups and their range rule, the checks of "Informe", the selector and
// its cancel, the routing to the two reports; and what the reports do with a refused statement
// and with the company of a structured employer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kep55/kep55.h"
#include "report_case.h"
#include "rt/date.h"
#include "rt/picture.h"
#include "rt/registry.h"
#include "rt/thread.h"
#include "vord55/vord55.h"
#include "zelk/built_selection.h"
#include "zelk/classification_filter.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

using rt::ui::Scene;
using rt::ui::Script;

constexpr const char* kTitle = "Resumen Anual de Conceptos";

// Runs the window and its reports over a small company. SetUp grants the rights and adds the rows,
// a test scripts the dialogs with fill and to_file, run plays the script, and previews and boxes
// tell what came of it.
class Win655Test : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    for (const char* p : {"wel:win655", "wel:acu655dr", "wel:acu655r", "Zelk:WinCla", "Zelk:FrmQCL"})
      grant(p);
    // These globals belong to the process and outlive a test, so each gets a known value here; a
    // level or a queue entry left behind would change the window's defaults and the condition it
    // builds.
    vord55::GLO_QCL.free();
    vord55::GLO_TRCINDICECIA = "";
    vord55::GLO_ACTIVAEMPRESTRUC = "";
    vord55::GLO_DRIVERPEGAR = "||";
    vord55::GLO_EMPRESA = "Compañía de Pruebas";
    vord55::GLO_CIAUSR = "01";
    kep55::KEP_LOGO = "";
    add("VSV", {{"IDVARIABLE", "Rpt:Logo"}});
    add("CPT", {{"CONCEPTO", "0001"}, {"DESCRIPCION", "Sueldo"}, {"TIPO", "1"}});
    add("CPT", {{"CONCEPTO", "0005"}, {"DESCRIPCION", "Bono"}, {"TIPO", "1"}});
    add("DTR", {{"INDICE", "Sucursal"}, {"IND_CIA", "1"}});
    add("DTX", {{"CIA", "01"}, {"INDICE", "Sucursal"}, {"CODIGO", "S1"}, {"EMPRESA", "Sucursal Uno S.A."}});
    // Both rows lie inside what fill asks for: concept 0001 is within 0001-0005 and 2024/02 within
    // 202401-202403. Area DIR and branch S1 also fall in the classification ranges typed by the
    // tests.
    for (const char* e : {"E001", "E002"})
      add("ACU", {{"EMPLEADO", e},
                  {"CONCEPTO", "0001"},
                  {"ANO", "2024"},
                  {"MES", "02"},
                  {"PERIODO", "01"},
                  {"TIPO_NOM", "01"},
                  {"CLASE_NOM", "M1"},
                  {"HORAS", "8"},
                  {"VALOR", "1000"},
                  {"AREA", "DIR"},
                  {"SUC_CIA", "S1"}});
  }
  void TearDown() override {
    vord55::GLO_QCL.free();
    vord55::GLO_TRCINDICECIA = "";
    ModuleTest::TearDown();
  }
  // The script must be complete before this call, which installs it and then runs the procedure.
  // An error recorded by the Display fails the test here; front() is evaluated only then, when the
  // list has an entry.
  rt::BYTE run(Script& s, const char* procedure = "WEL:WIN655") {
    install(s);
    EXPECT_EQ(zelk::call_procedure(procedure), zelk::CallResult::Done);
    EXPECT_TRUE(headless->errors().empty()) << headless->errors().front();
    return rt::GLOBALRESPONSE.get();
  }
  // The window filled for concepts 0001-0005 of January to March 2024, the report type chosen.
  static Scene& fill(Script& s, const char* type) {
    // The scene is returned so that a test can add steps that play after these, such as a button
    // or a field typed again. The last concept is typed after the first, because an empty last
    // concept takes the first one's value.
    return s.window(kTitle)
        .choose("?GLO:DET_SUM", type)
        .type("?GLO:ANO_D", "2024")
        .type("?GLO:MES_D", "1")
        .type("?GLO:ANO_H", "2024")
        .type("?GLO:MES_H", "3")
        .type("?GLO:CPT_D", "0001")
        .type("?GLO:CPT_H", "0005");
  }
  // Queues one answer to the destination dialog; a test that runs two reports calls this twice and
  // the answers serve in that order. Base "A" gives the first page as A001.wmf in the test's
  // folder.
  void to_file(Script& s, const std::string& base) {
    s.window("Destino del Informe")
        .choose("?KEP:DESTINO", "MetaFile")
        .type("?KEP:TMPFILE", dir->file(base))
        .press("?Aceptar");
  }
  std::vector<std::string> previews() const {
    std::vector<std::string> out;
    for (const auto& p : headless->previews()) out.push_back(p.procedure);
    return out;
  }
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const auto& m : headless->messages())
      out.push_back(m.request.box.text + "/" + m.request.box.caption);
    return out;
  }
};

TEST_F(Win655Test, ControlsAndTheDefaultsOfEveryOpening) {
  for (const char* level : {"", "Sucursal"}) {
    SCOPED_TRACE(level);
    vord55::GLO_TRCINDICECIA = level;
    // The second radio is expected below although "D" is stored here: each opening sets the choice
    // again and doesn't keep the last one.
    zelk::GLO_DET_SUM = "D";
    Script s;
    s.window(kTitle).press("?CANCEL");
    EXPECT_EQ(run(s), rt::RequestCancelled);
    const auto v = *headless->last_view(kTitle);
    const char* names[] = {"?LOC:CLASIFICA",
                           "?GLO:DET_SUM",
                           "?GLO:DET_SUM:RADIO1",
                           "?GLO:DET_SUM:RADIO2",
                           "?STRING1",
                           "?STRING2",
                           "?GLO:ANO_D:PROMPT",
                           "?GLO:ANO_D",
                           "?GLO:MES_D:PROMPT",
                           "?GLO:MES_D",
                           "?GLO:ANO_H",
                           "?GLO:MES_H:PROMPT",
                           "?GLO:MES_H",
                           "?GLO:CPT_D:PROMPT",
                           "?GLO:CPT_D",
                           "?CALLLOOKUP",
                           "?GLO:CPT_H",
                           "?CALLLOOKUP:2",
                           "?BUTTON2",
                           "?CANCEL"};
    ASSERT_EQ(v.controls.size(), std::size(names));
    for (std::size_t n = 0; n < std::size(names); ++n) EXPECT_EQ(v.controls[n].name, names[n]) << n + 1;
    EXPECT_EQ(v.find("?LOC:CLASIFICA")->checked, *level != 0);
    EXPECT_TRUE(v.find("?GLO:DET_SUM:RADIO2")->checked);
    const rt::LONG today = rt::today();
    const std::string year = std::to_string(rt::year_of(today));
    EXPECT_EQ(zelk::GLO_ANO_D.get().str() + "/" + zelk::GLO_ANO_H.get().str(), year + "/" + year);
    EXPECT_EQ(zelk::GLO_MES_D.get().str(), " 1");
    // A month is held as two characters filled with a blank, so March is " 3"; the size check
    // catches a lost blank.
    EXPECT_EQ(zelk::GLO_MES_H.get().str(), rt::format_picture("n_2", rt::month_of(today)));
    EXPECT_EQ(zelk::GLO_MES_H.get().str().size(), 2u);
  }
}

// Each number is the control's place in the window counted from 1: "?glo:ano_d" has 8 because
// ?GLO:ANO_D is the eighth name listed in the test above. The rules spell several names in another
// case than the window, so the match must ignore case.
TEST_F(Win655Test, PerControlRulesReachTheirControls) {
  struct Case {
    const char *procedure, *key, *arg, *title;
    std::vector<std::pair<const char*, int>> ruled;
  } cases[] = {
      {"WEL:WIN655",
       "wel:win655",
       "",
       kTitle,
       {{"?glo:ano_d", 8},
        {"?glo:mes_d", 10},
        {"?glo:ano_h", 11},
        {"?glo:mes_h", 13},
        {"?glo:cpt_d", 15},
        {"?CallLookup", 16},
        {"?glo:cpt_h", 17},
        {"?CallLookup:2", 18},
        {"?Button2", 19},
        {"?Cancel", 20}}},
      {"ZELK:WINCLA",
       "Zelk:WinCla",
       "ACU",
       "Seleccion de Campos de Clasificacion",
       {{"?Button2", 4}, {"?Button3", 5}, {"?Cancel", 6}}},
      {"ZELK:FRMQCL",
       "Zelk:FrmQCL",
       "",
       "Asignar Clasificacion",
       {{"?QCL:DESDE", 8},
        {"?Button3", 9},
        {"?QCL:HASTA", 10},
        {"?Button4", 11},
        {"?Button2", 12},
        {"?Cancel", 13}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.procedure);
    for (const auto& [name, number] : c.ruled) rule(c.key, name, "1", "");
    Script s;
    s.window(c.title).close();
    install(s);
    ASSERT_EQ(zelk::call_procedure(c.procedure, c.arg), zelk::CallResult::Done);
    const auto v = *headless->last_view(c.title);
    // Slot 0 stays unused so that the control number is the index. Controls without a rule stay
    // false, so a rule that hides a neighbour fails too.
    std::vector<bool> hidden(v.controls.size() + 1, false);
    for (const auto& [name, number] : c.ruled) hidden[static_cast<std::size_t>(number)] = true;
    for (std::size_t n = 1; n <= v.controls.size(); ++n) EXPECT_EQ(v.controls[n - 1].hidden, hidden[n]) << n;
  }
}

TEST_F(Win655Test, TheMenuItemOpensTheWindow) {
  grant("welk:Mnu");
  Script s;
  s.window("WELK:MNU").press("?InformesAcumuladosResumenAnualdeConceptos");
  s.window(kTitle).press("?CANCEL");
  install(s);
  ASSERT_EQ(zelk::call_procedure("WELK:MNU"), zelk::CallResult::Done);
  // The window can still be running on its own thread when the menu's call returns; without the
  // wait the list below could miss it or find it not yet closed.
  rt::wait_for_threads(10000);
  bool opened = false;
  for (const auto& w : headless->windows()) opened = opened || (w.procedure == "WEL:WIN655" && w.closed);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(headless->unused_steps().empty());
}

TEST_F(Win655Test, ConceptLookupsAndTheirRangeRule) {
  Script s;
  // The last concept goes from empty to 0005, then 0001, back to 0005 when the list gives 0005 as
  // the first, and finally to 0001 from its own lookup, which is kept though lower: "0005-0001".
  s.window(kTitle)
      .type("?GLO:CPT_H", "")
      .type("?GLO:CPT_D", "0005")  // an empty last concept takes the first
      .type("?GLO:CPT_H", "0001")  // one typed lower afterwards is kept
      .type("?GLO:CPT_D", "0009")  // missing: the list opens; chosen, the last follows it up
      .press("?CALLLOOKUP:2")
      .press("?CANCEL");
  // The two list scenes serve in turn: the first answers the list that 0009 opens, the second the
  // press of ?CALLLOOKUP:2. The list of unused steps shows whether both were needed.
  s.window("FSK:SLCCPT").type("?Locator", "0005").press("?Select");
  s.window("FSK:SLCCPT").type("?Locator", "0001").press("?Select");
  run(s);
  EXPECT_EQ(zelk::GLO_CPT_D.get().str() + "-" + zelk::GLO_CPT_H.get().str(), "0005-0001");
  EXPECT_TRUE(headless->unused_steps().empty());
}

TEST_F(Win655Test, EveryFieldIsNeededBeforeAReport) {
  for (const char* blank :
       {"?GLO:ANO_D", "?GLO:MES_D", "?GLO:ANO_H", "?GLO:MES_H", "?GLO:CPT_D", "?GLO:CPT_H"}) {
    SCOPED_TRACE(blank);
    Script s;
    // fill gives each field a value and the later empty text takes just one away, so the box can
    // be due only to that field. The window stays open after the box and needs the ?CANCEL.
    fill(s, "Sumario").type(blank, "").press("?BUTTON2").press("?CANCEL");
    run(s);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Diligencie campos de Pantalla/Atencion"});
    EXPECT_TRUE(previews().empty());
  }
}

TEST_F(Win655Test, ACancelledSelectorRunsNothingAndEmptiesTheQueue) {
  Script s;
  fill(s, "Sumario").check("?LOC:CLASIFICA", true).press("?BUTTON2").press("?CANCEL");
  s.window("Seleccion de Campos de Clasificacion").press("?CANCEL");
  run(s);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Indico Clasificado /No selecciono clasificacion"});
  EXPECT_TRUE(previews().empty());
  EXPECT_EQ(vord55::GLO_QCL.records(), 0u);
}

TEST_F(Win655Test, InformeBuildsTheSelectionAndCallsTheReportOfItsType) {
  // Condition and order are compared character by character, doubled blanks included. Year and
  // month are joined as text, so month 1 must be written 01: 2024 and 01 give '202401', which
  // compares rightly with '202403'. Classifying by area adds its range to the condition and puts
  // ACU.AREA first in the order.
  struct Case {
    const char* type;
    bool classified;
    const char* report;
    std::string filtrado, orden;
  } cases[] = {
      {"Detallado", false, "WEL:ACU655DR",
       " ACU.CONCEPTO  >= '0001' AND  ACU.CONCEPTO <= '0005' AND  ACU.ANO || ACU.MES   >= '202401' AND "
       " ACU.ANO || ACU.MES  <= '202403'",
       "ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO,ACU.EMPLEADO"},
      {"Sumario", true, "WEL:ACU655R",
       " ACU.CONCEPTO  >= '0001' AND  ACU.CONCEPTO <= '0005' AND  ACU.ANO || ACU.MES   >= '202401' AND "
       " ACU.ANO || ACU.MES  <= '202403' AND ACU.AREA >= 'DIR' AND ACU.AREA <= 'OPE'",
       "ACU.AREA,ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO,ACU.EMPLEADO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Script s;
    fill(s, c.type).check("?LOC:CLASIFICA", c.classified).press("?BUTTON2").press("?CANCEL");
    if (c.classified) {
      s.window("Seleccion de Campos de Clasificacion")
          .choose("?LIST1", "Area")
          .press("?BUTTON2")
          .press("?BUTTON3");
      // The bounds are typed in lower case and expected as 'DIR' and 'OPE', so they must become
      // capitals on their way to the condition.
      s.window("Asignar Clasificacion")
          .type("?QCL:CNS", "1")
          .type("?QCL:DESDE", "dir")
          .type("?QCL:HASTA", "ope")
          .press("?BUTTON2");
    }
    to_file(s, c.type);
    run(s);
    EXPECT_EQ(previews(), std::vector<std::string>{c.report});
    EXPECT_EQ(vord55::GLO_FILTRADO.get().str(), c.filtrado);
    EXPECT_EQ(vord55::GLO_ORDEN.get().str(), c.orden);
    EXPECT_TRUE(std::filesystem::exists(dir->file(std::string(c.type) + "001.wmf")));
  }
}

// A column another module left in the queue never reaches the statement: the box names the entry.
TEST_F(Win655Test, AColumnOutsideTheDefaultsIsToldAndNothingIsBuilt) {
  // clear blanks the buffer, so the entry holds just the three fields given here. CAMPO is what
  // must be refused, and CLASIFICA is the name the box must show.
  vord55::GLO_QCL.with([](rt::Queue<vord55::QCL_Record>& q) {
    q.clear();
    q.buffer.CNS = 1;
    q.buffer.CLASIFICA = "Zona";
    q.buffer.CAMPO = "ACU.AREA) OR (1=1";
    q.add();
  });
  // A text is stored first so that the empty result below proves the builder wiped it; a condition
  // left over from before could otherwise be run after a refused build.
  vord55::GLO_FILTRADO = "antes";
  install(Script{});
  EXPECT_FALSE(zelk::BuildClassificationFilter(zelk::FilterForm::AccumulatedValues));
  ASSERT_EQ(headless->messages().size(), 1u);
  EXPECT_NE(headless->messages()[0].request.box.text.find("Zona"), std::string::npos);
  EXPECT_EQ(headless->messages()[0].request.box.caption, "Atencion");
  EXPECT_EQ(vord55::GLO_FILTRADO.get().str() + vord55::GLO_ORDEN.get().str(), "");
}

// What an employee form builds is known as the module's own selection (the web host's report pastes
// only such a text); the annual summary's condition is not an employee selection.
TEST_F(Win655Test, AnEmployeeFormsConditionIsKnownAsBuilt) {
  vord55::GLO_QCL.with([](rt::Queue<vord55::QCL_Record>& q) { q.clear(); });
  // Finding B777 in the condition shows that the text was built from these bounds, so the check of
  // IsBuiltSelection is made on this build's text and not on an older one.
  vord55::GLO_E_D = "B001";
  vord55::GLO_E_H = "B777";
  install(Script{});
  ASSERT_TRUE(zelk::BuildClassificationFilter(zelk::FilterForm::AverageSalary));
  EXPECT_NE(vord55::GLO_FILTRADO.get().str().find("'B777'"), std::string::npos);
  EXPECT_TRUE(zelk::IsBuiltSelection(vord55::GLO_FILTRADO.get().view()));
  zelk::GLO_CPT_D = "0777";
  ASSERT_TRUE(zelk::BuildClassificationFilter(zelk::FilterForm::AccumulatedValues));
  EXPECT_FALSE(zelk::IsBuiltSelection(vord55::GLO_FILTRADO.get().view()));
}

// Run without its window's condition, the statement is refused: it is copied to the clipboard and
// the stop box shows the database's texts; going on prints nothing.
TEST_F(Win655Test, ARefusedStatementGoesToTheClipboardAndTheStopBox) {
  vord55::GLO_FILTRADO = "";
  vord55::GLO_ORDEN = "ACU.CONCEPTO";
  Script s;
  s.on_message("ORDER", rt::ui::ButtonIgnore);
  to_file(s, "R");
  run(s, "WEL:ACU655R");
  // With an empty condition nothing but two blanks stands between WHERE and ORDER BY, which is why
  // the database refuses the statement.
  EXPECT_EQ(headless->clipboard_writes(),
            std::vector<std::string>{"SELECT * FROM ACU  WHERE  ORDER BY ACU.CONCEPTO"});
  // The first box is the stop box; after Ignore the report goes on without rows, finds it has no
  // pages and says so in the second.
  ASSERT_EQ(headless->messages().size(), 2u);
  EXPECT_EQ(headless->messages()[0].request.box.buttons, rt::ui::ButtonAbort | rt::ui::ButtonIgnore);
  EXPECT_NE(headless->messages()[0].request.box.text.find("ORDER"), std::string::npos);
  EXPECT_EQ(headless->messages()[1].request.box.text, "El informe no tiene páginas.");
  EXPECT_FALSE(std::filesystem::exists(dir->file("R001.wmf")));
}

// The company level's element gives the header its company for the rest of the run; the next
// report shows the process's company again.
TEST_F(Win655Test, TheCompanyOfTheLevelHoldsForItsReportOnly) {
  vord55::GLO_TRCINDICECIA = "Sucursal";
  Script s;
  // Both reports run in one opening of the window, the first classified by branch and the second
  // with the box cleared. The selector and the entry form are needed for the first alone and are
  // scripted once, the destination dialog twice.
  fill(s, "Sumario")
      .check("?LOC:CLASIFICA", true)
      .press("?BUTTON2")
      .check("?LOC:CLASIFICA", false)
      .press("?BUTTON2")
      .press("?CANCEL");
  s.window("Seleccion de Campos de Clasificacion")
      .choose("?LIST1", "Sucursal")
      .press("?BUTTON2")
      .press("?BUTTON3");
  s.window("Asignar Clasificacion")
      .type("?QCL:CNS", "1")
      .type("?QCL:DESDE", "S1")
      .type("?QCL:HASTA", "S9")
      .press("?BUTTON2");
  to_file(s, "A");
  to_file(s, "B");
  run(s);
  // A top of 0 keeps the header's texts. A page without texts gives an empty string, on which the
  // find below fails the test, where front() on an empty list would be undefined.
  auto header = [&](const char* page) {
    std::vector<std::string> lines = zelktest::page_lines(dir->file(page), 0);
    return lines.empty() ? std::string() : lines.front();
  };
  EXPECT_NE(header("A001.wmf").find("Sucursal Uno S.A."), std::string::npos) << header("A001.wmf");
  EXPECT_NE(header("B001.wmf").find("Compañía de Pruebas"), std::string::npos) << header("B001.wmf");
  EXPECT_EQ(vord55::GLO_EMPRESA.get().str(), "Compañía de Pruebas");
  EXPECT_EQ(kep55::KEP_LOGO.get().str(), "");
}

}  // namespace
