// ZELK:WINRPTACUMMENSUAL, "Reporte Estadistico de Acumulados Mensual": what every opening sets, the
// cut-off from the calendar and the first month it gives, the number of months the columns hold,
// the employee lookups, the checks of "&Informe", the selector, and a whole run under the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_case.h"
#include "rt/date.h"
#include "rt/picture.h"
#include "support/logged_window.h"
#include "support/qcl.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"

namespace {

using rt::ui::Scene;
using rt::ui::Script;

constexpr const char* kTitle = "Reporte Estadistico de Acumulados Mensual";
constexpr const char* kSelector = "Seleccion de Campos de Clasificacion";

class WinRptAcumMensualTest : public zelktest::LoggedWindowTest {
 protected:
  void SetUp() override {
    LoggedWindowTest::SetUp();
    for (const char* p : {"Zelk:WinRptAcumMensual", "Zelk:RptAcuMensual", "Zelk:WinCla", "Zelk:FrmQCL"})
      grant(p);
    for (const char* g : {"GLO:ANOFIN", "GLO:MESFIN", "GLO:ANOINI", "GLO:MESINI", "GLO:E_D", "GLO:E_H"})
      set(g, "");
    set("GLO:CTROL_ANT", "0");
    vord55::GLO_QCL.free();
    vord55::GLO_DRIVERPEGAR = "||";
    add("VSV", {{"IDVARIABLE", "Rpt:Logo"}});
    add("DTR", {{"INDICE", "Area"}});
    add("DTS", {{"INDICE", "Area"}, {"CODIGO", "A1"}, {"DESCRIPCION", "Administracion"}});
    add("CPT", {{"CONCEPTO", "0100"}, {"DESCRIPCION", "Sueldo"}});
    for (const char* e : {"E001", "E002"})
      add("EMP", {{"EMPLEADO", e}, {"APELLIDO", "Gómez"}, {"NOMBRE", e}, {"AREA", "A1"}});
    add("ACU", {{"EMPLEADO", "E001"},
                {"CONCEPTO", "0100"},
                {"ANO", "2019"},
                {"MES", "06"},
                {"PERIODO", "01"},
                {"VALOR", "250"}});
    add("CPR", {{"TIPO_NOM", "01"},
                {"CLASE_NOM", "M1"},
                {"ANO", "2019"},
                {"MES", "06"},
                {"PERIODO", "01"},
                {"F_INI", "2019-06-01"},
                {"F_FIN", "2019-06-30"}});
  }
  void run(Script& s) { LoggedWindowTest::run(s, "ZELK:WINRPTACUMMENSUAL"); }
  static Scene& cut_off(Script& s, const char* date) {
    s.window("Calendario").type("?Fecha", date).press("?Aceptar");
    return s.window(kTitle).press("?BUTTON4");
  }
  std::string first_month() const { return global("GLO:ANOINI") + "/" + global("GLO:MESINI"); }
};

TEST_F(WinRptAcumMensualTest, EveryOpeningSetsThirteenMonthsAndKeepsTheLastCutOff) {
  add("VSV", {{"IDVARIABLE", "Zelf:RptAcuMensual"}, {"VALOR", "2"}});
  set("GLO:NROMESES", "4");
  set("GLO:ANOFIN", "2019");
  set("GLO:MESFIN", "06");
  Script s;
  s.window(kTitle).press("?CANCELBUTTON");
  run(s);
  const auto v = *headless->last_view(kTitle);
  const char* names[] = {"?STRING2",      "?LOC:DEBUG",         "?GLO:CTROL_ANT",  "?GLO:NROMESES:PROMPT",
                         "?GLO:NROMESES", "?GLO:ANOFIN:PROMPT", "?GLO:ANOFIN",     "?GLO:MESFIN",
                         "?BUTTON4",      "?GLO:ANOINI",        "?GLO:MESINI",     "?GLO:E_D:PROMPT",
                         "?GLO:E_D",      "?CALLLOOKUP",        "?GLO:E_H:PROMPT", "?GLO:E_H",
                         "?CALLLOOKUP:2", "?OKBUTTON",          "?CANCELBUTTON"};
  ASSERT_EQ(v.controls.size(), std::size(names));
  for (std::size_t n = 0; n < std::size(names); ++n)
    EXPECT_EQ(rt::upper(v.controls[n].name), names[n]) << n + 1;
  EXPECT_EQ(v.find("?LOC:DEBUG")->value, "2");
  EXPECT_EQ(global("GLO:NROMESES"), "13");
  EXPECT_EQ(global("GLO:ANOFIN") + "/" + global("GLO:MESFIN"), "2019/06");
}

TEST_F(WinRptAcumMensualTest, TheFirstMonthFollowsTheCutOffAndTheMonthsTheColumnsHold) {
  struct Case {
    const char* months;  // typed after the cut-off 15.06.2019 with 13 months
    const char* first;
    std::vector<std::string> boxes;  // on leaving the entry and on "&Informe"
  } cases[] = {
      {"6", "2019/01", {}},
      {"14",
       "2018/06",
       {"Numero de meses mayor de 13, excede del limite/Por favor cambiar",
        "Numero de meses mayor de 13, excede del limite/Por favor cambiar"}},
      {"0",
       "2018/06",
       {"Numero de meses menor de 1/Por favor cambiar", "Numero de meses menor de 1/Por favor cambiar"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.months);
    Script s;
    Scene& w = cut_off(s, "15.06.2019");
    w.type("?GLO:NROMESES", c.months);
    if (!c.boxes.empty()) w.press("?OKBUTTON");
    w.press("?CANCELBUTTON");
    run(s);
    EXPECT_EQ(global("GLO:ANOFIN") + "/" + global("GLO:MESFIN"), "2019/06");
    EXPECT_EQ(first_month(), c.first);
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_FALSE(headless->last_view(kSelector));
  }
  // A calendar closed without a date leaves the cut-off and the first month as they were.
  Script s;
  s.window("Calendario").press("?Cancelar");
  s.window(kTitle).press("?BUTTON4").press("?CANCELBUTTON");
  run(s);
  EXPECT_EQ(global("GLO:ANOFIN") + "/" + global("GLO:MESFIN") + " " + first_month(), "2019/06 2018/06");
}

TEST_F(WinRptAcumMensualTest, OnlyTheFirstEmployeesButtonFillsABlankLastOne) {
  struct Case {
    bool button;
    const char* last;
  } cases[] = {{true, "E001"}, {false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    set("GLO:E_D", "");
    set("GLO:E_H", "");
    Script s;
    if (c.button) {
      s.window(kTitle).type("?GLO:E_D", "E001").press("?CALLLOOKUP").press("?CANCELBUTTON");
      s.window("Selección de Empleados").press("?Cancel");  // also when the list is left
    } else {
      s.window(kTitle).type("?GLO:E_D", "E001").press("?CANCELBUTTON");
    }
    run(s);
    EXPECT_EQ(global("GLO:E_D"), "E001");
    EXPECT_EQ(global("GLO:E_H"), c.last);
  }
}

// With the window's trace level the dates line is written before the selector; a run that stops
// there leaves it in the log, which is not shown.
TEST_F(WinRptAcumMensualTest, InformeNeedsACutOffAndAClassification) {
  add("VSV", {{"IDVARIABLE", "Zelf:RptAcuMensual"}, {"VALOR", "1"}});
  struct Case {
    bool cut;
    const char* selector;  // the selector's button; none when it never opens
    std::string box;
  } cases[] = {
      {false, nullptr, "Falta llenar el periodo de corte/Por Revise"},
      {true, "?CANCEL", "Proceso Cancelado/Atencion"},
      {true, "?BUTTON3",
       "Este proceso necesita alguna Clasificacion, Por lo tanto Proceso Cancelado/Atencion"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    set("GLO:ANOFIN", "");
    set("GLO:MESFIN", "");
    set("GLO:ANOINI", "");
    set("GLO:MESINI", "");
    Script s;
    Scene& w = c.cut ? cut_off(s, "15.06.2019") : s.window(kTitle);
    w.press("?OKBUTTON").press("?CANCELBUTTON");
    if (c.selector) s.window(kSelector).press(c.selector);
    run(s);
    const auto shown = boxes();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), c.box);
    EXPECT_FALSE(headless->last_view("Destino del Informe"));
  }
  // June 2018 has no calendar rows: its first day.
  const std::string dates = " FECHA INICIAL 01.06.2018 FECHA FINAL 30.06.2019";
  EXPECT_EQ(lines(dir->file("RRU.TXT")), (std::vector<std::string>{dates, dates}));
  EXPECT_TRUE(opened().empty());
}

// One classification chosen in the selector, which starts from the employee defaults: the
// report runs on the window's thread, the dates line of the window's trace level is emptied with
// the log, and the report, writing nothing into it, leaves it empty and unshown.
TEST_F(WinRptAcumMensualTest, InformeRunsTheReportByTheChosenClassification) {
  add("VSV", {{"IDVARIABLE", "Zelf:RptAcuMensual"}, {"VALOR", "1"}});
  zelktest::preset_qcl({zelktest::qcl_entry(1, "Area", "ACU.AREA")});
  set("GLO:E_D", "E001");
  set("GLO:E_H", "E002");
  Script s;
  cut_off(s, "15.06.2019").type("?GLO:NROMESES", "1").press("?OKBUTTON").press("?CANCELBUTTON");
  s.window(kSelector).choose("?LIST1", "Area").press("?BUTTON2").press("?BUTTON3");
  s.window("Asignar Clasificacion")
      .type("?QCL:CNS", "1")
      .type("?QCL:DESDE", "A1")
      .type("?QCL:HASTA", "A1")
      .press("?BUTTON2");
  s.window("Destino del Informe")
      .choose("?KEP:DESTINO", "MetaFile")
      .type("?KEP:TMPFILE", dir->file("B"))
      .press("?Aceptar");
  run(s);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(global("GLO:NRO_CLASIF"), "1");
  EXPECT_NE(global("GLO:FILTRADO").find("EMP.AREA  >= 'A1'"), std::string::npos);
  EXPECT_EQ(global("GLO:ORDEN"), "EMP.AREA,EMP.EMPLEADO");
  EXPECT_EQ(rt::format_picture("d6.", vord55::GLO_F_INICIAL.get()) + " " +
                rt::format_picture("d6.", vord55::GLO_F_FINAL.get()),
            "01.06.2019 30.06.2019");
  const auto page = zelktest::page_lines(dir->file("B001.wmf"), 1417);
  ASSERT_GE(page.size(), 2u);
  EXPECT_EQ(page[0], "A1  250  250");
  EXPECT_EQ(page[1], "Administracion");
  EXPECT_TRUE(lines(dir->file("RRU.TXT")).empty());
  EXPECT_TRUE(opened().empty());
}

}  // namespace
