// WEL:ACU630, "Por Empleados entre Rangos": the defaults of every opening, the per-control rules,
// the lookups and the range rule, the hiding in the summary, the routing of "Informe" and the
// menu item that starts the window; and what its reports do with a refused statement.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "kep55/kep55.h"
#include "rt/registry.h"
#include "rt/thread.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"
#include "zelk/reports_menu.h"
#include "zelk_test_support.h"

namespace {

using rt::ui::Script;

constexpr const char* kTitle = "Por Empleados entre Rangos";

class Acu630Test : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    for (const char* g :
         {"GLO:TIPO_NOM", "GLO:CLASE_NOM", "GLO:ANO_D", "GLO:MES_D", "GLO:PRD_D", "GLO:ANO_H", "GLO:MES_H",
          "GLO:PRD_H", "GLO:CPT_D", "GLO:CPT_H", "GLO:E_D", "GLO:E_H", "GLO:TIPO_INF", "GLO:CLASIF_INF"})
      set(g, "");
    set("GLO:SINNOM", "0");
    grant("wel:acu630");
    add("NOM", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"DESCRIPCION", "Mensual"}});
    for (const char* m : {"01", "02", "03"})
      add("CPR", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"ANO", "2024"}, {"MES", m}, {"PERIODO", "01"}});
    for (const char* c : {"0005", "0007", "0009"}) add("CPT", {{"CONCEPTO", c}, {"DESCRIPCION", "C"}});
    for (const char* e : {"E001", "E002"})
      add("EMP",
          {{"EMPLEADO", e}, {"APELLIDO", "A"}, {"NOMBRE", "N"}, {"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}});
    vord55::Access_CPR.clear();
    vord55::Access_NOM.clear();
  }
  rt::BYTE run(Script& s) {
    s.on_message("no forma parte de esta versión", rt::ui::ButtonOk);
    install(s);
    EXPECT_EQ(zelk::call_procedure("WEL:ACU630"), zelk::CallResult::Done);
    return rt::GLOBALRESPONSE.get();
  }
  static std::string global(const char* name) { return rt::Registry::global().find(name)->text(); }
  static void set(const char* name, const char* value) { rt::Registry::global().find(name)->set_text(value); }
  rt::ui::WindowView view() { return *headless->last_view(kTitle); }

  // Runs "Informe" after the script's choices; answers the report that was called, blank when
  // none. A built report gets its right and is left at its destination dialog; one not built yet
  // must have been told to the user.
  std::string informe(const std::function<void(rt::ui::Scene&)>& choices, const char* expected) {
    const zelk::ProcedureInfo* p = expected ? zelk::find_procedure(expected) : nullptr;
    const bool built = p && zelk::is_built(expected);
    if (built) grant(std::string(p->key));
    kep55::KEP_PROCESO = "";
    Script s;
    auto& w = s.window(kTitle);
    choices(w);
    w.press("Informe").press("Salir");
    if (built) s.window("Destino del Informe").press("?Cancelar");
    run(s);
    if (built) return kep55::KEP_PROCESO.get().str() == p->key ? expected : "";
    for (const auto& m : headless->messages())
      if (expected && m.request.box.text == zelk::not_built_text(expected)) return expected;
    return "";
  }
};

TEST_F(Acu630Test, EveryOpeningShowsDetalladoByPeriodWithNothingHiddenAndRoutesToTheDetailByPeriod) {
  set("GLO:TIPO_INF", "Sumario");
  set("GLO:CLASIF_INF", "Concepto");
  set("GLO:CPT_D", "0007");
  set("GLO:E_H", "E002");
  Script s;
  s.window(kTitle).press("Salir");
  EXPECT_EQ(run(s), rt::RequestCancelled);
  auto v = view();
  EXPECT_EQ(v.find("?GLO:TIPO_INF")->value, "Detallado");
  EXPECT_EQ(v.find("?GLO:CLASIF_INF")->value, "Periodo");
  EXPECT_EQ(v.controls[3].items, (std::vector<std::string>{"Periodo", "Concepto"}));
  EXPECT_EQ(global("GLO:CPT_D"), "0007");  // the others keep what the last window left
  EXPECT_EQ(global("GLO:E_H"), "E002");
  ASSERT_EQ(v.controls.size(), 32u);
  for (std::size_t n = 1; n <= v.controls.size(); ++n) EXPECT_TRUE(v.controls[n - 1].visible) << n;
  EXPECT_TRUE(headless->errors().empty());

  set("GLO:TIPO_INF", "Resumido");
  set("GLO:CLASIF_INF", "Concepto");
  EXPECT_EQ(informe([](rt::ui::Scene&) {}, "WEL:ACU631R"), "WEL:ACU631R");
}

TEST_F(Acu630Test, TheSummaryHidesTheClassificationAndTheConceptRangeOnly) {
  const std::vector<int> group = {3, 4, 26, 27, 28, 29, 30};
  struct Case {
    std::vector<const char*> choices;
    bool shown;
  } cases[] = {
      {{"Sumario"}, false},
      {{"Resumido"}, true},
      {{"Sumario", "Detallado"}, true},
      {{"Sumario", "Resumido"}, true},
  };
  for (const Case& c : cases) {
    Script s;
    auto& w = s.window(kTitle);
    for (const char* value : c.choices) w.choose("?GLO:TIPO_INF", value);
    w.press("Salir");
    run(s);
    auto v = view();
    const std::string what = c.choices.back();
    for (int n : group) EXPECT_EQ(v.controls[n - 1].visible, c.shown) << what << " " << n;
    for (int n = 1; n <= 32; ++n) {
      if (std::find(group.begin(), group.end(), n) == group.end()) {
        EXPECT_TRUE(v.controls[n - 1].visible) << what << " " << n;
      }
    }
  }
}

TEST_F(Acu630Test, OnlyEmptyUpperBoundsFollowTheLowerOnes) {
  Script s;
  s.window(kTitle)
      .type("?GLO:E_D", "E001")  // "to" empty: it follows
      .type("?GLO:E_H", "E001")
      .type("?GLO:E_D", "E002")  // "to" below "from": left as typed
      .type("?GLO:CPT_D", "0007")
      .press("?CallLookup")
      .type("?GLO:ANO_D", "2024")  // no month shown beside the year: the list opens
      .press("Salir");
  s.window("NOM:SLCNOM").choose_row("?List", 1).press("?Select");
  s.window("NOM:SLCCPR1").choose_row("?List", 2).press("?Select");
  run(s);
  EXPECT_EQ(global("GLO:E_D"), "E002");
  EXPECT_EQ(global("GLO:E_H"), "E001");
  EXPECT_EQ(global("GLO:CPT_H"), "0007");
  EXPECT_EQ(global("GLO:TIPO_NOM") + global("GLO:CLASE_NOM"), "01M1");
  EXPECT_EQ(global("GLO:ANO_D") + global("GLO:MES_D") + global("GLO:PRD_D"), "20240201");
  EXPECT_EQ(global("GLO:ANO_H") + global("GLO:MES_H") + global("GLO:PRD_H"), "20240201");
  EXPECT_TRUE(headless->errors().empty()) << headless->errors()[0];
  EXPECT_TRUE(headless->unused_steps().empty());

  // A filled last period stays as it is.
  set("GLO:ANO_H", "2023");
  set("GLO:MES_H", "12");
  set("GLO:PRD_H", "02");
  Script again;
  again.window(kTitle).type("?GLO:ANO_D", "2024").press("Salir");
  run(again);
  EXPECT_EQ(global("GLO:ANO_H") + global("GLO:MES_H") + global("GLO:PRD_H"), "20231202");
  // The last year's lookup goes with the month and period shown beside it (12, 02); 2024 has no
  // such period, so the list opens rather than another month being taken silently.
  Script last;
  last.window(kTitle).type("?GLO:ANO_H", "2024").press("Salir");
  last.window("NOM:SLCCPR1").choose_row("?List", 2).press("?Select");
  run(last);
  EXPECT_EQ(global("GLO:ANO_H") + global("GLO:MES_H") + global("GLO:PRD_H"), "20240201");
  EXPECT_TRUE(headless->unused_steps().empty());
}

TEST_F(Acu630Test, PerControlRulesFollowTheRightsList) {
  rule("wel:acu630", "?glo:cpt_d", "1", " ");     // hidden
  rule("wel:acu630", "?Button3", "1", "D");       // disabled
  rule("wel:acu630", "?GLO:TIPO_INF", "1", " ");  // not in the list: no effect
  Script s;
  s.window(kTitle).press("Salir");
  run(s);
  auto v = view();
  EXPECT_FALSE(v.controls[26].visible);
  EXPECT_TRUE(v.controls[30].visible);
  EXPECT_TRUE(v.controls[30].disabled);
  EXPECT_TRUE(v.controls[1].visible);
  EXPECT_FALSE(v.controls[1].disabled);
}

TEST_F(Acu630Test, InformeRoutesByTypeAndClassification) {
  struct Case {
    const char* tipo;
    const char* clasif;
    const char* report;
  } cases[] = {{"Detallado", "Concepto", "WEL:ACU630R"},
               {"Detallado", "Periodo", "WEL:ACU631R"},
               {"Resumido", "Concepto", "WEL:ACU630RR"},
               {"Resumido", "Periodo", "WEL:ACU631RR"},
               {"Sumario", "Periodo", "WEL:ACU630SR"}};
  for (const Case& c : cases) {
    auto choices = [&](rt::ui::Scene& w) {
      w.choose("?GLO:CLASIF_INF", c.clasif).choose("?GLO:TIPO_INF", c.tipo);
    };
    EXPECT_EQ(informe(choices, c.report), c.report) << c.tipo << " " << c.clasif;
  }
  // The summary hides the classification and the concept range; its report still gets what the
  // globals hold, whatever the classification.
  set("GLO:CPT_D", "0005");
  set("GLO:CPT_H", "0009");
  auto summary = [](rt::ui::Scene& w) {
    w.choose("?GLO:CLASIF_INF", "Concepto").choose("?GLO:TIPO_INF", "Sumario");
  };
  EXPECT_EQ(informe(summary, "WEL:ACU630SR"), "WEL:ACU630SR");
  EXPECT_EQ(global("GLO:CPT_D") + global("GLO:CPT_H"), "00050009");
  EXPECT_EQ(global("GLO:CLASIF_INF"), "Concepto");
}

TEST_F(Acu630Test, TheMenuItemStartsThisWindow) {
  const zelk::MenuItem* item = nullptr;
  for (const auto& i : zelk::reports_menu_items())
    if (i.control == "?InformesAcumuladosPorEmpleadosentreRangos") item = &i;
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->procedure, "WEL:ACU630");
  EXPECT_TRUE(zelk::is_built("WEL:ACU630"));
  const zelk::ProcedureInfo* p = zelk::find_procedure("WEL:ACU630");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->key, "wel:acu630");
  EXPECT_EQ(p->module, "ZELK016");
}

// The reports by employee range when the database refuses a statement: the stop box,
// the statement on the clipboard where the report copies it, and, going on, no rows for that
// statement while the run goes on.
class Acu630RefusedTest : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    for (const char* g : {"GLO:TIPO_NOM", "GLO:CLASE_NOM", "GLO:CPT_D", "GLO:CPT_H", "GLO:E_D", "GLO:E_H"})
      rt::Registry::global().find(g)->set_text("");
    rt::Registry::global().find("GLO:DRIVERPEGAR")->set_text("||");
    add("VSV", {{"IDVARIABLE", "Rpt:Logo"}});
    for (const char* e : {"E001", "E002"}) {
      add("EMP", {{"EMPLEADO", e}, {"TIPO_NOM", ""}, {"CLASE_NOM", ""}});
      add("ACU", {{"EMPLEADO", e}, {"CONCEPTO", "0001"}, {"VALOR", "10"}});
    }
    rt::Registry::global().find("GLO:E_H")->set_text("E999");
    rt::Registry::global().find("GLO:CPT_H")->set_text("9999");
    for (auto [g, v] : {std::pair{"GLO:ANO_D", "2024"},
                        {"GLO:MES_D", "01"},
                        {"GLO:PRD_D", "01"},
                        {"GLO:ANO_H", "2024"},
                        {"GLO:MES_H", "12"},
                        {"GLO:PRD_H", "02"}})
      rt::Registry::global().find(g)->set_text(v);
  }
  // The rows part of every statement over ACU with the fixture's concept and period ranges.
  static constexpr const char* kConcepts = " ACU.CONCEPTO >= '' AND  ACU.CONCEPTO <= '9999' AND ";
  static constexpr const char* kPeriods =
      " ACU.ANO || ACU.MES || ACU.PERIODO   >= '20240101' AND  ACU.ANO || ACU.MES || ACU.PERIODO  <= "
      "'20241202'";
  static std::string rows_of(const char* employee, bool concepts, const char* order) {
    return std::string("SELECT * FROM ACU  WHERE  ACU.EMPLEADO = '") + employee + "' AND " +
           (concepts ? kConcepts : "") + kPeriods + order;
  }
  // Runs the report to "MetaFile" with the stop boxes answered "go on"; `change` alters the
  // schema once the report's files are open (its progress window opens after them), so that its
  // statement is refused.
  void run(const char* report, const std::string& change) {
    grant(std::string(zelk::find_procedure(report)->key));
    Script s;
    s.window("Destino del Informe")
        .choose("?KEP:DESTINO", "MetaFile")
        .type("?KEP:TMPFILE", dir->file("B"))
        .press("?Aceptar");
    s.on_message("no such column", rt::ui::ButtonIgnore);
    install(s);
    bool changed = false;
    headless->set_log([&](const std::string& line) {
      if (!changed && line.rfind("open ProgressWindow", 0) == 0) changed = db->exec(change).ok();
    });
    rt::GLOBALRESPONSE = 0;
    ASSERT_EQ(zelk::call_procedure(report), zelk::CallResult::Done);
    EXPECT_TRUE(changed);
    EXPECT_EQ(rt::GLOBALRESPONSE.get(), rt::RequestCompleted);
    EXPECT_FALSE(std::filesystem::exists(dir->file("B001.wmf")));
  }
  // The stop boxes (the run also says that it made no page).
  std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const auto& m : headless->messages())
      if (m.request.box.caption == "Error") out.push_back(m.request.box.text);
    return out;
  }
};

TEST_F(Acu630RefusedTest, TheJoinedStatementOfTheDetailByConceptNamesTheWorkFile) {
  run("WEL:ACU630R", "ALTER TABLE CPR RENAME COLUMN F_INI TO F_INICIO");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find(" WDUM ACU "), std::string::npos) << boxes()[0];
  EXPECT_NE(boxes()[0].find("F_INI"), std::string::npos) << boxes()[0];
  ASSERT_EQ(headless->clipboard_writes().size(), 1u);
  EXPECT_EQ(
      headless->clipboard_writes()[0],
      std::string("SELECT ACU.EMPLEADO,ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO,ACU.TIPO_NOM,ACU.CLASE_NOM,"
                  "ACU.HORAS,ACU.VALOR,(SELECT CPT.DESCRIPCION FROM CPT WHERE CPT.CONCEPTO = ACU.CONCEPTO),"
                  "CPR.DESCRIPCION,YEAR(CPR.F_INI),MONTH(CPR.F_INI),DAY(CPR.F_INI),YEAR(CPR.F_FIN),"
                  "MONTH(CPR.F_FIN),DAY(CPR.F_FIN), (SELECT CPT.TIPO FROM CPT WHERE CPT.CONCEPTO = "
                  "ACU.CONCEPTO) FROM ACU INNER JOIN CPR ON ACU.TIPO_NOM = CPR.TIPO_NOM AND ACU.CLASE_NOM = "
                  "CPR.CLASE_NOM AND ACU.ANO = CPR.ANO AND  ACU.MES = CPR.MES AND ACU.PERIODO = CPR.PERIODO  "
                  "WHERE  ACU.EMPLEADO  >= '' AND  ACU.EMPLEADO <= 'E999' AND ") +
          kConcepts + kPeriods + " ORDER BY ACU.EMPLEADO,ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO");
}

TEST_F(Acu630RefusedTest, ARefusedRowStatementOfTheDetailByPeriodLeavesThatEmployeeAndGoesOn) {
  run("WEL:ACU631R", "ALTER TABLE ACU RENAME COLUMN PERIODO TO PERIODO_X");
  // One box per employee, in the short form, and each employee's statement copied.
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[0].find("SELECT"), std::string::npos) << boxes()[0];
  ASSERT_EQ(headless->clipboard_writes().size(), 2u);
  const char* order = " ORDER BY ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO";
  EXPECT_EQ(headless->clipboard_writes()[0], rows_of("E001", true, order));
  EXPECT_EQ(headless->clipboard_writes()[1], rows_of("E002", true, order));
}

// The summaries too: going on after a refused rows statement takes the next employee.
struct SummaryStatement {
  const char* report;
  bool concepts;
  const char* order;
};

class Acu630SummaryRefusedTest : public Acu630RefusedTest,
                                 public ::testing::WithParamInterface<SummaryStatement> {};

TEST_P(Acu630SummaryRefusedTest, ARefusedRowStatementLeavesThatEmployeeAndGoesOn) {
  const SummaryStatement& c = GetParam();
  run(c.report, "ALTER TABLE ACU RENAME COLUMN PERIODO TO PERIODO_X");
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[0].find("SELECT"), std::string::npos) << boxes()[0];
  ASSERT_EQ(headless->clipboard_writes().size(), 2u);
  EXPECT_EQ(headless->clipboard_writes()[0], rows_of("E001", c.concepts, c.order));
  EXPECT_EQ(headless->clipboard_writes()[1], rows_of("E002", c.concepts, c.order));
}

INSTANTIATE_TEST_SUITE_P(
    Summaries, Acu630SummaryRefusedTest,
    ::testing::Values(SummaryStatement{"WEL:ACU630RR", true,
                                       " ORDER BY ACU.EMPLEADO,ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO"},
                      SummaryStatement{"WEL:ACU631RR", true,
                                       " ORDER BY ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO"},
                      SummaryStatement{"WEL:ACU630SR", false,
                                       " ORDER BY ACU.EMPLEADO,ACU.ANO,ACU.MES,ACU.PERIODO,ACU.CONCEPTO"}));

TEST_F(Acu630RefusedTest, ARefusedEmployeeStatementShowsItselfInTheStopBox) {
  run("WEL:ACU631R", "ALTER TABLE EMP RENAME COLUMN CLASE_NOM TO CLASE");
  ASSERT_EQ(boxes().size(), 1u);
  ASSERT_EQ(headless->clipboard_writes().size(), 1u);
  const std::string statement = headless->clipboard_writes()[0];
  EXPECT_EQ(
      statement,
      " SELECT * FROM EMP  WHERE  EMP.TIPO_NOM   = '' and  EMP.CLASE_NOM  = '' and  EMP.EMPLEADO  >= '' and "
      " EMP.EMPLEADO <= 'E999' ORDER BY EMP.EMPLEADO");
  // The runtime's text, two blanks, the driver's text, a blank and the statement.
  EXPECT_NE(boxes()[0].find("  "), std::string::npos);
  EXPECT_EQ(boxes()[0].substr(boxes()[0].size() - statement.size()), statement);
}

}  // namespace
