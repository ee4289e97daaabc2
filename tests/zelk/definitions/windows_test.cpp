// The three windows of the definition listings: "Agrupaciones sus Conceptos" (WEL:NOM652B),
// "Definicion de Contabilizacion" (WEL:WINCPTCONT) and "Parametrizacion de Conceptos"
// (ZELK:WINCPTCVR): their routes, the last code following the first, the blank-range message
// and the page-break box ticked at every opening.
#include <gtest/gtest.h>

#include "kep55/kep55.h"
#include "rt/registry.h"
#include "vord55/vord55.h"
#include "zelk/dialog_manager.h"
#include "zelk/definition_windows.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

using rt::ui::Script;

constexpr const char* kAgrupaciones = "Agrupaciones sus Conceptos";
constexpr const char* kContabilizacion = "Definicion de Contabilizacion";
constexpr const char* kParametrizacion = "Parametrizacion de Conceptos";

class DefinitionWindows : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    for (const char* g : {"GLO:CPT_D", "GLO:CPT_H", "GLO:AGRUP_CPT_D", "GLO:AGRUP_CPT_H"})
      rt::Registry::global().find(g)->set_text("");
    rt::Registry::global().find("GLO:SALTO")->set_real(0);
    for (const char* key : {"wel:nom652b", "wel:WinCptCont", "Zelk:WinCptCVR", "wel:nom652br", "wel:RptCptCont",
                            "wel:RptCptContR", "wel:RptCcuCont", "wel:RptCcuContR", "Zelk:RptCptCVR"})
      grant(key);
    for (const char* c : {"0001", "0002", "0100"}) add("CPT", {{"CONCEPTO", c}, {"DESCRIPCION", "Concepto"}});
    for (const char* g : {"HEXT", "SBAS"}) add("AGC", {{"AGRUPACION", g}, {"DESCRIPCION", "Agrupacion"}});
    vord55::Access_CPT.clear();
    vord55::Access_AGC.clear();
  }
  // Runs the window; answers the procedure key of the report "Informe" called, blank when none.
  std::string run(const char* procedure, Script& s) {
    kep55::KEP_PROCESO = "";
    install(s);
    EXPECT_EQ(zelk::call_procedure(procedure), zelk::CallResult::Done);
    EXPECT_TRUE(headless->errors().empty()) << headless->errors()[0];
    EXPECT_TRUE(headless->unused_steps().empty()) << headless->unused_steps()[0];
    const std::string p = kep55::KEP_PROCESO.get().clip();
    return p == zelk::find_procedure(procedure)->key ? std::string() : p;
  }
  static std::string global(const char* name) { return rt::Registry::global().find(name)->text(); }
  static void cancel_destination(Script& s) { s.window("Destino del Informe").press("?Cancelar"); }
};

TEST_F(DefinitionWindows, DetalladoAndTheKindOfListingPickOneOfTheFourListings) {
  struct Case {
    bool detallado;
    const char* kind;
    const char* report;
  } cases[] = {{true, "Concepto", "wel:RptCptCont"},
               {true, "Cuenta", "wel:RptCcuCont"},
               {false, "Concepto", "wel:RptCptContR"},
               {false, "Cuenta", "wel:RptCcuContR"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    Script s;
    s.window(kContabilizacion)
        .type("?GLO:CPT_D", "0001")
        .type("?GLO:CPT_H", "0100")
        .check("?LOC:DETALLE", c.detallado)
        .choose("?LOC:TIP_INF", c.kind)
        .press("Informe")
        .press("Cancelar");
    cancel_destination(s);
    EXPECT_EQ(run("WEL:WINCPTCONT", s), c.report);
  }
}

// The list offers its items as written; a kind in any case and with trailing blanks routes the same.
TEST_F(DefinitionWindows, TheKindOfListingIsComparedInCapitals) {
  struct Case {
    const char *detalle, *kind, *procedure;
  } cases[] = {{"1", "CONCEPTO", "WEL:RPTCPTCONT"}, {"0", "concepto  ", "WEL:RPTCPTCONTR"},
               {"1", "CUENTA", "WEL:RPTCCUCONT"},   {"0", "", "WEL:RPTCCUCONTR"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    rt::BYTE detalle = static_cast<rt::BYTE>(c.detalle[0] - '0');
    rt::CString<21> kind(c.kind);
    rt::Bindings vars;
    vars.bind_value("LOC:DETALLE", detalle);
    vars.bind_value("LOC:TIP_INF", kind);
    auto window = zelk::OpenDialogWindow(zelk::accounting_definition_window(), vars);
    ASSERT_TRUE(window);
    zelk::DialogManager manager(*window, zelk::accounting_definition_window(), &vars);
    Script s;
    cancel_destination(s);
    install(s);
    EXPECT_EQ(manager.RouteReport(zelk::accounting_definition_routes()), c.procedure);
  }
}

// After the first code (typed or picked) the last one follows it: in the grouping window only
// while it is blank, in the concept windows also while it is lower. A last code typed lower is
// taken as it is.
TEST_F(DefinitionWindows, TheLastCodeFollowsTheFirst) {
  struct Case {
    const char *procedure, *title, *from, *to, *value_d, *value_h;
    bool use_button;
    const char *want_d, *want_h;
  } cases[] = {
      {"WEL:NOM652B", kAgrupaciones, "?GLO:AGRUP_CPT_D", "?GLO:AGRUP_CPT_H", "SBAS", "", false, "SBAS", "SBAS"},
      {"WEL:NOM652B", kAgrupaciones, "?GLO:AGRUP_CPT_D", "?GLO:AGRUP_CPT_H", "SBAS", "HEXT", false, "SBAS", "HEXT"},
      {"WEL:NOM652B", kAgrupaciones, "?GLO:AGRUP_CPT_D", "?GLO:AGRUP_CPT_H", "HEXT", "", true, "HEXT", "HEXT"},
      {"WEL:WINCPTCONT", kContabilizacion, "?GLO:CPT_D", "?GLO:CPT_H", "0002", "", false, "0002", "0002"},
      {"WEL:WINCPTCONT", kContabilizacion, "?GLO:CPT_D", "?GLO:CPT_H", "0002", "0001", false, "0002", "0002"},
      {"WEL:WINCPTCONT", kContabilizacion, "?GLO:CPT_D", "?GLO:CPT_H", "0002", "0100", false, "0002", "0100"},
      {"WEL:WINCPTCONT", kContabilizacion, "?GLO:CPT_D", "?GLO:CPT_H", "0100", "0001", true, "0100", "0100"},
      {"ZELK:WINCPTCVR", kParametrizacion, "?GLO:CPT_D", "?GLO:CPT_H", "0002", "0001", false, "0002", "0002"},
      {"ZELK:WINCPTCVR", kParametrizacion, "?GLO:CPT_D", "?GLO:CPT_H", "0001", "0100", true, "0001", "0100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.procedure) + " " + c.value_d + " " + c.value_h);
    const bool groupings = std::string(c.from).find("AGRUP") != std::string::npos;
    const char* d = groupings ? "GLO:AGRUP_CPT_D" : "GLO:CPT_D";
    const char* h = groupings ? "GLO:AGRUP_CPT_H" : "GLO:CPT_H";
    rt::Registry::global().find(d)->set_text("");
    rt::Registry::global().find(h)->set_text(c.value_h);
    Script s;
    rt::ui::Scene& w = s.window(c.title);
    if (c.use_button) {
      // The list opens on the first code's row; the value is the row chosen.
      w.press(groupings ? "?CallLookup" : "?CALLLOOKUP");
      s.window(groupings ? "FSK:BRWAGC" : "FSK:SLCCPT").choose("?List", c.value_d).press("?Select");
    } else {
      w.type(c.from, c.value_d);
    }
    w.press(groupings ? "Salir" : "Cancelar");
    run(c.procedure, s);
    EXPECT_EQ(global(d), c.want_d);
    EXPECT_EQ(global(h), c.want_h);
  }
}

TEST_F(DefinitionWindows, ABlankEndOfTheConceptRangeRunsNoReport) {
  for (const char* procedure : {"WEL:WINCPTCONT", "ZELK:WINCPTCVR"}) {
    SCOPED_TRACE(procedure);
    SetUp();
    const char* title = std::string(procedure) == "WEL:WINCPTCONT" ? kContabilizacion : kParametrizacion;
    Script s;
    s.window(title).type("?GLO:CPT_D", "0001").type("?GLO:CPT_H", "").press("Informe").press("Cancelar");
    EXPECT_EQ(run(procedure, s), "");
    const auto boxes = headless->messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.box.text, "Diligencie campos de Pantalla");
    EXPECT_EQ(boxes[0].request.box.caption, "Atencion");
    EXPECT_EQ(boxes[0].request.box.icon, rt::ui::Icon::Information);
    const auto view = headless->last_view(title);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->focus, view->find("?GLO:CPT_D")->number);
    TearDown();
  }
}

// The grouping window runs its report with whatever range it holds, blank or reversed.
TEST_F(DefinitionWindows, TheGroupingWindowRunsItsReportForAnyRange) {
  for (const char* to : {"", "HEXT"}) {
    SCOPED_TRACE(to);
    Script s;
    s.window(kAgrupaciones).type("?GLO:AGRUP_CPT_D", "SBAS").type("?GLO:AGRUP_CPT_H", to).press("Informe").press(
        "Salir");
    cancel_destination(s);
    EXPECT_EQ(run("WEL:NOM652B", s), "wel:nom652br");
  }
}

// "Salto de Pagina por Concepto ?" is ticked at every opening, whatever the last window left;
// "Informe" then calls the listing.
TEST_F(DefinitionWindows, TheParametrisationWindowTicksThePageBreakAtEveryOpening) {
  struct Case {
    bool untick;
    const char* left;
  } cases[] = {{false, "1"}, {true, "0"}, {false, "1"}};
  for (const Case& c : cases) {
    Script s;
    rt::ui::Scene& w = s.window(kParametrizacion);
    if (c.untick) w.check("?GLO:SALTO", false);
    w.press("Cancelar");
    run("ZELK:WINCPTCVR", s);
    EXPECT_EQ(global("GLO:SALTO"), c.left);
  }
  Script s;
  s.window(kParametrizacion).type("?GLO:CPT_D", "0001").type("?GLO:CPT_H", "0002").press("Informe").press("Cancelar");
  cancel_destination(s);
  EXPECT_EQ(run("ZELK:WINCPTCVR", s), "Zelk:RptCptCVR");
}

}  // namespace
