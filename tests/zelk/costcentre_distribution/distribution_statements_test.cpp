// The reports of accumulation and distribution that read their rows by statement: each statement
// as the report builds it (on the clipboard when the database refuses it), the stop box with the
// report's separator between the error and the driver's text, and the run going on without those
// rows; and the driver texts of the report driven by payroll type, which stay its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "rt/registry.h"
#include "rt/text.h"
#include "support/distribution_fixture.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"

namespace {

using rt::ui::Script;

class DistributionStatementTest : public zelktest::DistributionTest {
 protected:
  void SetUp() override {
    DistributionTest::SetUp();
    set({{"GLO:TIPO_NOM", "01"},
         {"GLO:CLASE_NOM", "M1"},
         {"GLO:ANO_D", "2024"},
         {"GLO:MES_D", "01"},
         {"GLO:PRD_D", "01"},
         {"GLO:ANO_H", "2024"},
         {"GLO:MES_H", "03"},
         {"GLO:PRD_H", "01"},
         {"GLO:CCOSTO_D", "1101"},
         {"GLO:CCOSTO_H", "2101"},
         {"GLO:CPT_D", "0001"},
         {"GLO:CPT_H", "0009"},
         {"GLO:E_D", "E001"},
         {"GLO:E_H", "E9'"},
         {"GLO:AGRUP_CPT_D", "G001Z"},
         {"GLO:SINNOM", "0"},
         {"GLO:DRIVERPEGAR", "||"}});
    add("VSV", {{"IDVARIABLE", "Rpt:Logo"}});
    add("TNM", {{"TIPO_NOM", "01"}});
    add("CPT", {{"CONCEPTO", "0001"}, {"DESCRIPCION", "Sueldo"}, {"TIPO", "1"}});
    add("CAD", {{"AGRUPACION", "G001"}, {"CONCEPTO", "0001"}, {"SIGNO", "+"}});
    add("CPR", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"ANO", "2024"}, {"MES", "01"}, {"PERIODO", "01"}});
    add("EMP", {{"EMPLEADO", "E001"}, {"APELLIDO", "Gómez"}, {"NOMBRE", "Ana"}, {"CCOSTO", "1101"}});
    add("ACU", {{"EMPLEADO", "E001"},
                {"CONCEPTO", "0001"},
                {"ANO", "2024"},
                {"MES", "01"},
                {"PERIODO", "01"},
                {"TIPO_NOM", "01"},
                {"CLASE_NOM", "M1"},
                {"VALOR", "100"}});
    add("RDV", {{"TIPO_NOM", "01"},
                {"CLASE_NOM", "M1"},
                {"ANO", "2024"},
                {"MES", "01"},
                {"PERIODO", "01"},
                {"EMPLEADO", "E001"},
                {"CONCEPTO", "0001"},
                {"CCOSTO", "1101"},
                {"VALOR", "100"}});
  }
  // Runs the report to `destino`; `change`, when given, alters the schema once the report's files
  // are open (its progress window opens after them), so that its statement is refused; every stop
  // box is answered "go on".
  void run(const char* report, const std::string& change, const char* destino = "MetaFile") {
    grant(std::string(zelk::find_procedure(report)->key));
    Script s;
    s.window("Destino del Informe")
        .choose("?KEP:DESTINO", destino)
        .type("?KEP:TMPFILE", dir->file("B"))
        .press("?Aceptar");
    s.on_message("", rt::ui::ButtonIgnore);
    install(s);
    bool changed = change.empty();
    headless->set_log([&](const std::string& line) {
      if (!changed && line.rfind("open ProgressWindow", 0) == 0) changed = db->exec(change).ok();
    });
    rt::GLOBALRESPONSE = 0;
    ASSERT_EQ(zelk::call_procedure(report), zelk::CallResult::Done);
    EXPECT_TRUE(changed);
    EXPECT_EQ(rt::GLOBALRESPONSE.get(), rt::RequestCompleted);
  }
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const auto& m : headless->messages())
      if (m.request.box.caption == "Error") out.push_back(m.request.box.text);
    return out;
  }
};

// The pieces of the statements over the fixture's parameters.
const std::string kPeriodsAcu =
    " ACU.ANO || ACU.MES || ACU.PERIODO   >= '20240101' AND  ACU.ANO || ACU.MES || ACU.PERIODO  <= "
    "'20240301'";
const std::string kRdvFirstPieces =
    " SELECT * FROM RDV  WHERE  RDV.TIPO_NOM   = '01' AND  RDV.CLASE_NOM  = 'M1' AND  RDV.ANO || RDV.MES || "
    "RDV.PERIODO >= '20240101' AND  RDV.ANO || RDV.MES || RDV.PERIODO <= '20240301' AND  RDV.CCOSTO  >= "
    "'1101' "
    "AND  RDV.CCOSTO <= '2101'";
const std::string kByPeriod = " ORDER BY RDV.ANO,RDV.MES,RDV.PERIODO,RDV.CCOSTO,RDV.EMPLEADO,RDV.CONCEPTO";

struct Refusal {
  const char* report;
  const char* change;    // the column renamed
  const char* column;    // what the driver's text names
  bool table_separator;  // " RDV " between the error and the driver's text, else one blank
  std::string statement;
};

class RefusedStatementTest : public DistributionStatementTest,
                             public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedStatementTest, GoesToTheClipboardAndTheStopBoxAndTheRunGoesOnWithoutItsRows) {
  const Refusal& r = GetParam();
  run(r.report, r.change);
  ASSERT_EQ(boxes().size(), 1u);
  const std::string box = boxes()[0];
  EXPECT_NE(rt::upper(box).find(r.column), std::string::npos) << box;
  EXPECT_EQ(box.find("SELECT"), std::string::npos) << box;
  EXPECT_EQ(box.find(" RDV ") != std::string::npos, r.table_separator) << box;
  EXPECT_EQ(headless->clipboard_writes(), std::vector<std::string>{r.statement});
  EXPECT_FALSE(std::filesystem::exists(dir->file("B001.wmf")));
}

INSTANTIATE_TEST_SUITE_P(
    Reports, RefusedStatementTest,
    ::testing::Values(
        Refusal{"WEL:RPTACUCCOD", "ALTER TABLE EMP RENAME COLUMN APELLIDO TO APELLIDO_X", "APELLIDO", false,
                " SELECT * FROM EMP  WHERE  EMP.CCOSTO  >= '1101' AND  EMP.CCOSTO <= '2101' AND  "
                "EMP.EMPLEADO  >= "
                "'E001' AND  EMP.EMPLEADO <= 'E9''' ORDER BY EMP.CCOSTO,EMP.APELLIDO,EMP.EMPLEADO"},
        Refusal{"WEL:RPTACUCCOR", "ALTER TABLE ACU RENAME COLUMN PERIODO TO PERIODO_X", "PERIODO", false,
                "SELECT * FROM ACU  WHERE  ACU.EMPLEADO = 'E001' AND  ACU.CONCEPTO >= '0001' AND  "
                "ACU.CONCEPTO <= "
                "'0001' AND " +
                    kPeriodsAcu + " ORDER BY ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO"},
        Refusal{"WEL:RPTACUCCOS", "ALTER TABLE ACU RENAME COLUMN PERIODO TO PERIODO_X", "PERIODO", false,
                " SELECT * FROM ACU, EMP  WHERE  ACU.EMPLEADO = EMP.EMPLEADO AND  EMP.CCOSTO  >= '1101' AND  "
                "EMP.CCOSTO <= '2101' AND  EMP.EMPLEADO  >= 'E001' AND  EMP.EMPLEADO <= 'E9''' AND  "
                "ACU.CONCEPTO >= "
                "'0001' AND  ACU.CONCEPTO <= '0009' AND " +
                    kPeriodsAcu +
                    " ORDER BY ACU.CONCEPTO,EMP.CCOSTO,ACU.EMPLEADO,ACU.ANO,ACU.MES,ACU.PERIODO"},
        // The grouping's first four characters, as its rows are fetched.
        Refusal{"WEL:RDV671R", "ALTER TABLE RDV RENAME COLUMN PERIODO TO PERIODO_X", "PERIODO", true,
                kRdvFirstPieces +
                    " AND  RDV.CONCEPTO  IN (SELECT CAD.CONCEPTO FROM CAD WHERE CAD.AGRUPACION = 'G001')" +
                    kByPeriod},
        Refusal{"WEL:RDV673R", "ALTER TABLE RDV RENAME COLUMN PERIODO TO PERIODO_X", "PERIODO", true,
                "SELECT * FROM RDV  WHERE  RDV.CCOSTO >= '1101' AND  RDV.CCOSTO <= '2101' AND  RDV.TIPO_NOM  "
                "= '01' "
                "AND  RDV.CLASE_NOM = 'M1' AND  RDV.ANO || RDV.MES || RDV.PERIODO   >= '20240101' AND  "
                "RDV.ANO || "
                "RDV.MES || RDV.PERIODO  <= '20240301'" +
                    kByPeriod},
        Refusal{
            "WEL:RDV674R", "ALTER TABLE RDV RENAME COLUMN PERIODO TO PERIODO_X", "PERIODO", true,
            kRdvFirstPieces + " ORDER BY RDV.CCOSTO,RDV.EMPLEADO,RDV.CONCEPTO,RDV.ANO,RDV.MES,RDV.PERIODO"}),
    [](const auto& info) { return std::string(info.param.report).substr(4); });

TEST_F(DistributionStatementTest, TheDriverTextsOfTheReportByPayrollTypeStayItsOwn) {
  vord55::GLO_FILTRADO = " EMP.AREA = 'DIR' ";
  vord55::GLO_ORDEN = "EMP.EMPLEADO";
  run("WEL:RDV674R", "", "Archivo");
  EXPECT_EQ(vord55::GLO_FILTRADO.get().str(), " EMP.AREA = 'DIR' ");
  EXPECT_EQ(vord55::GLO_ORDEN.get().str(), "EMP.EMPLEADO");
  std::ifstream in(dir->file("B.syt"));
  std::string line;
  ASSERT_TRUE(std::getline(in, line));  // the run read its row
  EXPECT_EQ(line, "1101,,E001,Gómez Ana,0001,Sueldo,0,100,0,");
}

}  // namespace

namespace {

// The per-control rules reach the progress window's "Cancel" of the accumulation reports only.
TEST_F(DistributionStatementTest, TheAccumulationReportsApplyTheRuleOfTheirCancelButton) {
  struct Case {
    const char* report;
    bool ruled;
  } cases[] = {{"WEL:RPTACUCCOD", true}, {"WEL:RPTACUCCOR", true}, {"WEL:RPTACUCCOS", true}, {"WEL:RDV671R", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    rule(std::string(zelk::find_procedure(c.report)->key), "?Progress:Cancel", "1", "");
    run(c.report, "");
    const auto v = headless->last_view("Generando Reportes...");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->find("?Progress:Cancel")->hidden, c.ruled);
  }
}

}  // namespace
