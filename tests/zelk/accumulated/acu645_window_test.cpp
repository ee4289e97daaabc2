// WEL:ACU645, "Resumen por Cuentas Contables": the payroll and period lookups, the last period
// following the first while it is blank, and "Informe" calling the account summary.
#include <gtest/gtest.h>

#include "kep55/kep55.h"
#include "rt/registry.h"
#include "rt/thread.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

using rt::ui::Script;

constexpr const char* kTitle = "Resumen por Cuentas Contables";

// Starts each test with blank payroll and period globals, because the rule under test depends on
// the last year being blank when a first period is picked.
class Acu645Test : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    for (const char* g : {"GLO:TIPO_NOM", "GLO:CLASE_NOM", "GLO:ANO_D", "GLO:MES_D", "GLO:PRD_D", "GLO:ANO_H",
                          "GLO:MES_H", "GLO:PRD_H"})
      rt::Registry::global().find(g)->set_text("");
    grant("Wel:acu645");
    add("NOM", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"DESCRIPCION", "Mensual"}});
    for (const char* m : {"01", "02", "03"})
      add("CPR", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"ANO", "2024"}, {"MES", m}, {"PERIODO", "01"}});
    vord55::Access_CPR.clear();
    vord55::Access_NOM.clear();
  }
  // The script must be complete, selection lists included, before this call. The response is read
  // straight after the window closes.
  rt::BYTE run(Script& s) {
    install(s);
    EXPECT_EQ(zelk::call_procedure("WEL:ACU645"), zelk::CallResult::Done);
    return rt::GLOBALRESPONSE.get();
  }
  std::string global(const char* name) { return rt::Registry::global().find(name)->text(); }
  static void pick(Script& s, const char* list, int row) {
    s.window(list).choose_row("?List", row).press("?Select");
  }
};

TEST_F(Acu645Test, LookupsFillThePayrollAndTheLastPeriodFollowsWhileBlank) {
  Script s;
  s.window(kTitle)
      .press("?CallLookup:3")
      .press("?CallLookup")  // the last year is blank: the last period follows
      .press("?CallLookup")  // the last year is filled now: it stays
      .press("?CallLookup:2")
      .press("Salir");
  // The picks answer the lookups in the order pressed. Row 2 sets the first period to February and
  // the last one follows; row 1 then moves the first to January alone; row 3 goes to the last
  // period, giving 01 to 03.
  pick(s, "NOM:SLCNOM", 1);
  pick(s, "NOM:SLCCPR1", 2);
  pick(s, "NOM:SLCCPR1", 1);
  pick(s, "NOM:SLCCPR1", 3);
  EXPECT_EQ(run(s), rt::RequestCancelled);
  EXPECT_EQ(global("GLO:TIPO_NOM") + global("GLO:CLASE_NOM"), "01M1");
  EXPECT_EQ(global("GLO:ANO_D") + global("GLO:MES_D") + global("GLO:PRD_D"), "20240101");
  EXPECT_EQ(global("GLO:ANO_H") + global("GLO:MES_H") + global("GLO:PRD_H"), "20240301");
  // The streamed errors()[0] is evaluated only when the check fails, so an empty list is not
  // indexed.
  EXPECT_TRUE(headless->errors().empty()) << headless->errors()[0];
  // A step left over would mean that a scripted window never opened or a control was not reached.
  EXPECT_TRUE(headless->unused_steps().empty());
}

TEST_F(Acu645Test, InformeCallsTheAccountSummary) {
  grant("wel:acu645ar");
  // Emptied first, so that the key found afterwards must come from this run. It is there even
  // though the destination dialog is cancelled.
  kep55::KEP_PROCESO = "";
  Script s;
  s.window(kTitle).press("Informe").press("Salir");
  s.window("Destino del Informe").press("?Cancelar");
  run(s);
  EXPECT_EQ(kep55::KEP_PROCESO.get().str(), "wel:acu645ar");
  EXPECT_TRUE(headless->unused_steps().empty());
}

}  // namespace
