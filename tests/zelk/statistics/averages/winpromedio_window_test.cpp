// ZELK:WINPROMEDIO, "Cálculo de Salarios Promedios": its controls, the calendar it needs to open,
// the denominator asked only without an hours grouping, the period rule, the checks of
// "Informe", a cancelled selector, and a whole run through the selector and the report under the
// run log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rt/date.h"
#include "rt/picture.h"
#include "support/logged_window.h"
#include "support/qcl.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"

namespace {

using rt::ui::Script;

// The script steps and last_view find a window by its title, so these texts must match the
// windows' own exactly.
constexpr const char* kTitle = "Cálculo de Salarios Promedios";
constexpr const char* kSelector = "Seleccion de Campos de Clasificacion";

// Seeds two employees, of whom only E001 has accumulated rows: a value under concept 0001 for
// grouping V1 and hours under 0002 for H1. E002 has none, which gives the whole run its one
// incident line.
class WinPromedioTest : public zelktest::LoggedWindowTest {
 protected:
  void SetUp() override {
    LoggedWindowTest::SetUp();
    // Besides the window itself, the report and the selector it leads to need rights.
    for (const char* p : {"Zelk:WinPromedio", "Zelk:RptPromedio", "Zelk:WinCla", "Zelk:FrmQCL"}) grant(p);
    // Globals keep their values from one test to the next, so those the window reads are blanked
    // here, and the numeric ones below are set to 0.
    for (const char* g :
         {"GLO:AGRUPA", "GLO:AGRUPA_HR", "GLO:E_D", "GLO:E_H", "GLO:TIPO_NOM", "GLO:CLASE_NOM", "GLO:ANO_D",
          "GLO:MES_D", "GLO:PRD_D", "GLO:ANO_H", "GLO:MES_H", "GLO:PRD_H"})
      set(g, "");
    for (const char* g : {"GLO:DENOMINA", "GLO:F_D", "GLO:F_H", "GLO:CALRET"}) set(g, "0");
    vord55::GLO_QCL.free();
    vord55::GLO_DRIVERPEGAR = "||";
    add("VSV", {{"IDVARIABLE", "Rpt:Logo"}});
    add("AGC", {{"AGRUPACION", "V1"}, {"DESCRIPCION", "Valores"}});
    add("AGC", {{"AGRUPACION", "H1"}, {"DESCRIPCION", "Horas"}});
    add("CAD", {{"AGRUPACION", "V1"}, {"CONCEPTO", "0001"}, {"SIGNO", "+"}, {"PORCENT", "100"}});
    add("CAD", {{"AGRUPACION", "H1"}, {"CONCEPTO", "0002"}, {"SIGNO", "+"}, {"PORCENT", "100"}});
    add("NOM", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"DESCRIPCION", "Mensual"}});
    // The window opens only when there are payroll periods. January is also the one the period
    // lookup is expected to find.
    period("2024", "01", "2024-01-01", "2024-01-31");
    period("2024", "03", "2024-03-01", "2024-03-31");
    for (const char* e : {"E001", "E002"})
      add("EMP", {{"EMPLEADO", e},
                  {"APELLIDO", "Gómez"},
                  {"NOMBRE", e},
                  {"TIPO_NOM", "01"},
                  {"CLASE_NOM", "M1"},
                  {"F_ANTIGUEDAD", "2020-01-01"}});
    add("ACU", {{"EMPLEADO", "E001"},
                {"CONCEPTO", "0001"},
                {"ANO", "2024"},
                {"MES", "01"},
                {"PERIODO", "01"},
                {"TIPO_NOM", "01"},
                {"CLASE_NOM", "M1"},
                {"VALOR", "3100"}});
    // The half hour is deliberate: the whole run below expects 155, which shows that the fraction
    // is dropped.
    add("ACU", {{"EMPLEADO", "E001"},
                {"CONCEPTO", "0002"},
                {"ANO", "2024"},
                {"MES", "01"},
                {"PERIODO", "01"},
                {"TIPO_NOM", "01"},
                {"CLASE_NOM", "M1"},
                {"HORAS", "155.5"}});
  }
  // The type and class are fixed to 01 and M1, the ones that the NOM row and both employees carry.
  void period(const char* ano, const char* mes, const char* f_ini, const char* f_fin) {
    add("CPR", {{"TIPO_NOM", "01"},
                {"CLASE_NOM", "M1"},
                {"ANO", ano},
                {"MES", mes},
                {"PERIODO", "01"},
                {"F_INI", f_ini},
                {"F_FIN", f_fin},
                {"ESTADO", "C"}});
  }
  // Passes on the response the window left in the global, so a test can tell a cancelled window
  // from a completed one.
  rt::BYTE run(Script& s) {
    LoggedWindowTest::run(s, "ZELK:WINPROMEDIO");
    return rt::GLOBALRESPONSE.get();
  }
  // Dereferenced unchecked, so it may be called only after a run in which the window did open.
  rt::ui::WindowView view() const { return *headless->last_view(kTitle); }
  // Every value the checks ask for: the two groupings, the employees and January 2024.
  static void fill() {
    set("GLO:AGRUPA", "V1");
    set("GLO:AGRUPA_HR", "H1");
    set("GLO:TIPO_NOM", "01");
    set("GLO:CLASE_NOM", "M1");
    set("GLO:E_D", "E001");
    set("GLO:E_H", "E002");
    // The two dates are numeric globals and take the day number directly, not a text.
    zelk::GLO_F_D = rt::date_from_ymd(2024, 1, 1);
    zelk::GLO_F_H = rt::date_from_ymd(2024, 1, 31);
  }
};

TEST_F(WinPromedioTest, ControlsAreNumberedAsTheWindowUsesThem) {
  Script s;
  s.window(kTitle).press("?CLOSE");
  EXPECT_EQ(run(s), rt::RequestCancelled);
  const auto v = view();
  // Asserted and not just expected, because the loop below indexes up to control 41.
  ASSERT_EQ(v.controls.size(), 41u);
  const std::pair<int, const char*> named[] = {{1, "?GROUP1"},        {3, "?GLO:AGRUPA"},
                                               {6, "?GLO:AGRUPA_HR"}, {9, "?GLO:AGRUPA_HR:PROMPT"},
                                               {10, "?GLO:CALRET"},   {14, "?GLO:DENOMINA:PROMPT"},
                                               {15, "?GLO:DENOMINA"}, {18, "?GLO:TIPO_NOM"},
                                               {20, "?CALLLOOKUP"},   {24, "?GLO:E_D"},
                                               {26, "?GLO:E_H"},      {29, "?GLO:ANO_D"},
                                               {36, "?CALLLOOKUP:3"}, {37, "?GLO:F_D"},
                                               {38, "?GLO:F_H"},      {39, "?GLO:TREG"},
                                               {40, "?BUTTON4"},      {41, "?CLOSE"}};
  // Control numbers start at 1 and the vector at 0. Names are compared in upper case, so their
  // case in the window does not matter.
  for (const auto& [n, name] : named)
    EXPECT_EQ(rt::upper(v.controls[static_cast<std::size_t>(n - 1)].name), name) << n;
  EXPECT_FALSE(v.find("?GLO:DENOMINA")->hidden);  // the opening leaves the denominator shown
  EXPECT_EQ(vord55::GLO_QCPR.records(), 0u);      // the calendar is freed with the window
}

TEST_F(WinPromedioTest, WithoutPayrollPeriodsTheWindowDoesNotOpen) {
  // Removes the two periods SetUp added, which leaves the calendar empty.
  ASSERT_TRUE(db->exec("DELETE FROM CPR").ok());
  Script s;
  s.window(kTitle).press("?CLOSE");
  EXPECT_EQ(run(s), rt::RequestCancelled);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Revise Calendarios /Atencion"});
  EXPECT_EQ(headless->unused_steps().size(), 1u);  // it never waited for the user
}

// Typing H1 must hide the denominator with its prompt and turn the 25 into 0. Blanking the
// grouping in a second run shows the field again but does not bring the 25 back.
TEST_F(WinPromedioTest, TheDenominatorIsAskedOnlyWithoutAnHoursGrouping) {
  set("GLO:DENOMINA", "25");
  Script s;
  s.window(kTitle).type("?GLO:AGRUPA_HR", "H1").press("?CLOSE");
  run(s);
  EXPECT_TRUE(view().find("?GLO:DENOMINA")->hidden);
  EXPECT_TRUE(view().find("?GLO:DENOMINA:PROMPT")->hidden);
  EXPECT_EQ(global("GLO:DENOMINA"), "0");

  // The globals carry over, so this window starts with H1 still in the hours grouping and the
  // script has to blank it.
  Script again;
  again.window(kTitle).type("?GLO:AGRUPA_HR", "").press("?CLOSE");
  run(again);
  EXPECT_FALSE(view().find("?GLO:DENOMINA")->hidden);
  EXPECT_EQ(global("GLO:DENOMINA"), "0");  // shown again as the hours grouping left it
}

// The last period is replaced only if its year, month and period are each below the first's.
// Blanks are, so 2024/01/01 is copied with its end date. 2023/12/02 is earlier as a whole, but
// month 12 is above 01, so it stays and the end date remains 0, which prints as nothing.
TEST_F(WinPromedioTest, ALastPeriodEarlierInEveryPartBecomesTheFirst) {
  struct Case {
    const char *ano_h, *mes_h, *prd_h;
    std::string last;  // year, month, period and end date afterwards
  } cases[] = {
      {"", "", "", "2024/01/01 31.01.2024"},
      {"2023", "12", "02", "2023/12/02 "},  // earlier year, later month: kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    set("GLO:TIPO_NOM", "01");
    set("GLO:CLASE_NOM", "M1");
    set("GLO:ANO_H", c.ano_h);
    set("GLO:MES_H", c.mes_h);
    set("GLO:PRD_H", c.prd_h);
    // Starting from 0 shows whether the lookup filled the end date in.
    zelk::GLO_F_H = 0;
    vord55::CPR.MES = "01";  // the month and period the lookup finds in the buffer
    vord55::CPR.PERIODO = "01";
    Script s;
    // Only the year is typed; the month and period checked below come from the record buffer.
    s.window(kTitle).type("?GLO:ANO_D", "2024").press("?CLOSE");
    run(s);
    EXPECT_EQ(global("GLO:MES_D") + "/" + global("GLO:PRD_D"), "01/01");
    EXPECT_EQ(zelk::GLO_F_D.get(), rt::date_from_ymd(2024, 1, 1));
    EXPECT_EQ(global("GLO:ANO_H") + "/" + global("GLO:MES_H") + "/" + global("GLO:PRD_H") + " " +
                  rt::format_picture("d6.", static_cast<double>(zelk::GLO_F_H.get())),
              c.last);
  }
}

TEST_F(WinPromedioTest, InformeNamesTheHighestMissingValueAndRunsNothing) {
  // Starts from values that pass all the checks, then blanks two: the value grouping, check 1, and
  // the last employee, check 4. Only the 4 is told.
  fill();
  set("GLO:AGRUPA", "");
  set("GLO:E_H", "");
  Script s;
  // The second press also shows that the refusal leaves the window open.
  s.window(kTitle).press("?BUTTON4").press("?CLOSE");
  run(s);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Diligencie Campos de la Pantalla /Revise 4"});
  EXPECT_FALSE(headless->last_view(kSelector));
}

TEST_F(WinPromedioTest, ACancelledSelectorRunsNothingAndForgetsTheClassification) {
  fill();
  // Presets one entry, so that finding no records at the end proves they were dropped and not
  // simply never there.
  zelktest::preset_qcl({zelktest::qcl_entry(1, "Area", "EMP.AREA")});
  Script s;
  // The close belongs to the main window, so it is used only after the selector has been cancelled
  // and control is back there.
  s.window(kTitle).press("?BUTTON4").press("?CLOSE");
  s.window(kSelector).press("?CANCEL");
  run(s);
  EXPECT_TRUE(headless->last_view(kSelector));
  EXPECT_FALSE(headless->last_view("Destino del Informe"));
  EXPECT_EQ(vord55::GLO_QCL.records(), 0u);
  // The cancelled run leaves no heading lines in the log, and no file is opened for the user.
  EXPECT_TRUE(lines(dir->file("RRU.TXT")).empty());
  EXPECT_TRUE(opened().empty());
}

// The selector starts from the employee defaults (the annual summary's selection is dropped), the
// report runs under the log, which gets its heading lines and the run's incident and is shown;
// the bar is back at 0 and the denominator holds the last whole hours.
TEST_F(WinPromedioTest, InformeRunsTheReportUnderTheRunLog) {
  fill();
  // An entry on an ACU column stands for a selection left by the annual summary. The check after
  // the run expects only EMP columns, so this one must be gone.
  zelktest::preset_qcl({zelktest::qcl_entry(1, "Area", "ACU.AREA")});
  Script s;
  s.window(kTitle).press("?BUTTON4").press("?CLOSE");
  s.window(kSelector).press("?BUTTON3");
  s.window("Destino del Informe")
      .choose("?KEP:DESTINO", "Archivo")
      .type("?KEP:TMPFILE", dir->file("B"))
      .press("?Aceptar");
  run(s);
  EXPECT_EQ(boxes(), std::vector<std::string>{"No Indico Clasificacion/! atencion"});  // the selector's own
  // An ASSERT inside the lambda leaves only the lambda, so the checks after it still run. Position
  // 0 from rfind means that the column starts with "EMP.".
  vord55::GLO_QCL.with([](auto& q) {
    ASSERT_FALSE(q.empty());
    for (const auto& e : q.rows()) EXPECT_EQ(e.CAMPO.clip().rfind("EMP.", 0), 0u) << e.CAMPO.clip();
  });
  // The 155.5 hours are written as 155, and 160.00 equals 3100 / 155 * 8, where 155.5 would have
  // given 159.49. The 31 is the number of days from January 1 to 31. E002 has no line here because
  // it has nothing accumulated.
  EXPECT_EQ(lines(dir->file("B.syt")),
            std::vector<std::string>{
                "E001,Gómez E001,000000000000155,000000003100.00,000000000160.00,000000000000031,"});
  const std::string log = dir->file("RRU.TXT");
  // Two heading lines, then the one incident. The order matters: the headings are in the log
  // before the report adds its own lines.
  EXPECT_EQ(lines(log), (std::vector<std::string>{
                            "Para el proceso de Generación de Promedio Zelk:WinPromedio " +
                                rt::format_picture("d6.", rt::today()),
                            "        El Usuario ana De la Empresa Empresa de Prueba S.A.",
                            " Empleado E002 Gómez E002 sin acumulado Para agrupacion de valor V1"}));
  EXPECT_EQ(opened(), std::vector<std::string>{log});
  EXPECT_EQ(global("GLO:TREG"), "0");
  EXPECT_EQ(view().find("?GLO:TREG")->progress, 0.0);
  // SetUp left this at 0 and fill does not touch it, so the 155 comes from the run.
  EXPECT_EQ(global("GLO:DENOMINA"), "155");
}

}  // namespace
