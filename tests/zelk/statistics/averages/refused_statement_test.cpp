// The employee statement of the two logged reports: ":" turned into "." in the column names but
// not inside a value, and a statement the database refuses copied to the clipboard and told in
// the stop box with the table, the database's text and the statement.
#include <gtest/gtest.h>

#include <string>

#include "rt/registry.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

class RefusedEmployeeStatement : public zelktest::ModuleTest {};

TEST_F(RefusedEmployeeStatement, IsCopiedAndToldWithTheTableAndTheStatement) {
  const char* reports[][2] = {{"ZELK:RPTPROMEDIO", "Zelk:RptPromedio"},
                              {"ZELK:RPTACUMENSUAL", "Zelk:RptAcuMensual"}};
  add("VSV", {{"IDVARIABLE", "Rpt:Logo"}});
  vord55::GLO_DRIVERPEGAR = "||";
  vord55::GLO_FILTRADO = "EMP:NOSUCH = 'a:b'";
  vord55::GLO_ORDEN = "EMP.EMPLEADO";
  zelk::GLO_NROMESES = 1;
  const std::string statement = " SELECT * FROM EMP  WHERE EMP.NOSUCH = 'a:b' ORDER BY EMP.EMPLEADO";
  for (const auto& [procedure, key] : reports) {
    SCOPED_TRACE(procedure);
    grant(key);
    rt::ui::Script s;
    s.window("Destino del Informe")
        .choose("?KEP:DESTINO", "Archivo")
        .type("?KEP:TMPFILE", dir->file("B"))
        .press("?Aceptar");
    s.on_message("NOSUCH", rt::ui::ButtonIgnore);
    install(s);
    ASSERT_EQ(zelk::call_procedure(procedure), zelk::CallResult::Done);
    EXPECT_EQ(headless->clipboard_writes(), std::vector<std::string>{statement});
    const auto messages = headless->messages();
    ASSERT_FALSE(messages.empty());
    const auto& box = messages[0].request.box;
    EXPECT_EQ(box.buttons, rt::ui::ButtonAbort | rt::ui::ButtonIgnore);
    EXPECT_NE(box.text.find(" EMP "), std::string::npos) << box.text;
    EXPECT_EQ(box.text.substr(box.text.size() - statement.size()), statement);
  }
}

}  // namespace
