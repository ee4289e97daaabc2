// "Informe" of the period-range window starts the report that its type and classification name:
// the report asks for its destination and leaves its key in KEP:PROCESO.
#include <gtest/gtest.h>

#include "kep55/kep55.h"
#include "rt/registry.h"
#include "rt/thread.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

using rt::ui::Script;

// Adds one payroll, two periods, one concept and one employee. The range globals are blanked in
// the test itself, since they have to be blank again for each case.
class PeriodRangeRoutes : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    rt::Registry::global().find("GLO:SINNOM")->set_text("0");
    add("NOM", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"DESCRIPCION", "Mensual"}});
    for (const char* m : {"01", "02"})
      add("CPR", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"ANO", "2024"}, {"MES", m}, {"PERIODO", "01"}});
    add("CPT", {{"CONCEPTO", "0005"}, {"DESCRIPCION", "C"}});
    add("EMP", {{"EMPLEADO", "E001"}, {"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}});
    vord55::Access_CPR.clear();
    vord55::Access_NOM.clear();
  }
};

TEST_F(PeriodRangeRoutes, EveryTypeAndClassificationReachesItsReport) {
  struct Case {
    const char* tipo;
    const char* clasif;
    const char* key;
  } cases[] = {{"Detallado", "Empleado", "wel:acu620r"},
               {"Resumido", "Concepto", "wel:acu610rr"},
               {"Resumido", "Empleado", "wel:acu620rr"},
               {"Sumario", "Concepto", "wel:acu610sr"},
               {"Sumario", "Empleado", "wel:acu610sr"}};
  grant("Wel:men03052");
  // The cases share one fixture, so the globals, the script and KEP_PROCESO are set anew on each
  // pass, and what one window left behind cannot decide the next route.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    for (const char* g :
         {"GLO:TIPO_NOM", "GLO:CLASE_NOM", "GLO:ANO_D", "GLO:MES_D", "GLO:PRD_D", "GLO:ANO_H", "GLO:MES_H",
          "GLO:PRD_H", "GLO:DESDE", "GLO:HASTA", "GLO:TIPO_INF", "GLO:CLASIF_INF"})
      rt::Registry::global().find(g)->set_text("");
    grant(c.key);
    kep55::KEP_PROCESO.get() = "";
    Script s;
    // Both "Sumario" cases therefore run the same steps and expect the same key, wel:acu610sr;
    // their classification is not used.
    if (std::string(c.tipo) == "Sumario")  // the classification is hidden then
      s.window("En rangos de Periodos").choose("?GLO:TIPO_INF", c.tipo).press("Informe").press("Salir");
    else
      s.window("En rangos de Periodos")
          .choose("?GLO:TIPO_INF", c.tipo)
          .choose("?GLO:CLASIF_INF", c.clasif)
          .press("Informe")
          .press("Salir");
    // Cancelling ends the report at its dialog, by which time the key has already been stored.
    s.window("Destino del Informe").press("?Cancelar");
    install(s);
    // An ASSERT in the test body ends the test, so the remaining cases are not tried after a
    // failed call.
    ASSERT_EQ(zelk::call_procedure("WEL:MEN03052"), zelk::CallResult::Done);
    EXPECT_EQ(kep55::KEP_PROCESO.get().str(), c.key);
    // No message is expected on these routes. Any that appears fails the case, with its own text
    // as the explanation.
    for (const auto& m : headless->messages()) ADD_FAILURE() << m.request.box.text;
  }
}

}  // namespace
