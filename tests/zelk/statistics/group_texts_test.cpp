// ZELK:DISRMPTO: the group value, the field list and the description of the current row for
// selections of the classification queue, the company level's element, and a classified run
// that keeps the replaced company to itself.
#include "zelk/group_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kep55/kep55.h"
#include "support/qcl.h"
#include "vord55/vord55.h"
#include "zelk/classification.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

using vord55::QCL_Record;
using zelktest::preset_qcl;
using zelktest::qcl_entry;

// Holds one accumulated row in the ACU buffer and the tables that describe its codes. A test sets
// the queue, calls run() and reads the group value, field list and description from the globals.
class GroupTextsTest : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    add("DTR", {{"INDICE", "Area"}, {"IND_CIA", "0"}});
    add("DTR", {{"INDICE", "Depto"}, {"IND_CIA", "0"}});
    add("DTR", {{"INDICE", "Sucursal"}, {"IND_CIA", "1"}});
    add("DTS", {{"INDICE", "Area"}, {"CODIGO", "10"}, {"DESCRIPCION", "Diez"}});
    // Depto has the code 200 and also 10200, the area and department joined. The two descriptions
    // differ, so a test can see which code was looked up.
    add("DTS", {{"INDICE", "Depto"}, {"CODIGO", "10200"}, {"DESCRIPCION", "Doscientos del diez"}});
    add("DTS", {{"INDICE", "Depto"}, {"CODIGO", "200"}, {"DESCRIPCION", "Doscientos"}});
    // The same branch S1 exists under company 01 and under company S1. The first row has the
    // company data, the second only a description, which shows which company each lookup used.
    add("DTX", {{"CIA", "01"},
                {"INDICE", "Sucursal"},
                {"CODIGO", "S1"},
                {"DESCRIPCION", "Sucursal uno"},
                {"EMPRESA", "Empresa Uno S.A."},
                {"NIT", "800111"},
                {"LOGO", "/tmp/no-existe.jpg"}});
    add("DTX", {{"CIA", "S1"}, {"INDICE", "Sucursal"}, {"CODIGO", "S1"}, {"DESCRIPCION", "De la propia"}});
    add("REL", {{"REL_LABORAL", "IND"}, {"DESCRIPCION", "Indefinido"}});
    add("OFI", {{"OFICIO", "SOLDAD"}, {"DESCRIPCION", "Soldador"}});
    vord55::GLO_CIAUSR = "01";
    vord55::GLO_TRCINDICECIA = "";
    vord55::GLO_EMPRESA = "La de siempre";
    vord55::GLO_NIT = "900";
    kep55::KEP_LOGO = "";
    rt::clear_record(vord55::ACU);
    vord55::ACU.AREA = "10";
    vord55::ACU.DPTO = "200";
    vord55::ACU.REL_LABORAL = "IND";
    // There is no trade XX in OFI, so this value exercises a code without its row.
    vord55::ACU.OFICIO = "XX";
    vord55::ACU.SUC_CIA = "S1";
    vord55::ACU.TIPO_NOM = "01";
    vord55::ACU.CLASE_NOM = "M1";
  }
  void TearDown() override {
    vord55::GLO_QCL.free();
    vord55::GLO_TRCINDICECIA = "";
    ModuleTest::TearDown();
  }
  // ASSERT_EQ returns from a void function, which is why this one is void. On failure it leaves
  // run() only, and the calling test goes on.
  static void run() { ASSERT_EQ(zelk::call_procedure("ZELK:DISRMPTO"), zelk::CallResult::Done); }
};

// The value and the description can use different codes. With Area 10 and Depto 200 the value is
// 10 and 200 joined, 10200, and the department is described by that same code; alone it is 200.
TEST_F(GroupTextsTest, TheThreeTextsOfASelection) {
  struct Case {
    const char* what;
    std::vector<QCL_Record> entries;
    const char *camrpmto, *rpmto, *descpmto;
  } cases[] = {
      {"no selection", {qcl_entry(0, "Area", "ACU.AREA")}, "", "", ""},
      {"area, then department by the joined structure code",
       {qcl_entry(2, "Area", "ACU.AREA"), qcl_entry(0, "Nivel", "ACU.NIVEL"),
        qcl_entry(1, "Depto", "ACU.DPTO")},
       "ACU:AREA,ACU:DPTO",
       "10200",
       "Area: 10 Diez, Depto: 10200 Doscientos del diez"},
      {"department alone", {qcl_entry(1, "Depto", "ACU.DPTO")}, "ACU:DPTO", "200", "Depto: 200 Doscientos"},
      {"labour relation from the row's own column, under the default name",
       {qcl_entry(1, "Relacion laboral", "ACU.REL_LABORAL")},
       "ACU:REL_LABORAL",
       "IND",
       "Relacion Laboral : IND Indefinido"},
      {"a trade without its row keeps the code",
       {qcl_entry(1, "Oficio", "ACU.OFICIO"), qcl_entry(1, "Area", "ACU.AREA")},
       "ACU:OFICIO,ACU:AREA",
       "XX10",
       "Oficio : XX , Area:  "},
      {"per company, with the user's company",
       {qcl_entry(1, "Sucursal", "ACU.SUC_CIA")},
       "ACU:SUC_CIA",
       "S1",
       "Sucursal: S1 Sucursal uno"},
      {"the payroll pair is its two values joined",
       {qcl_entry(1, "Nomina", "ACU.TIPO_NOM,ACU.CLASE_NOM")},
       "ACU:TIPO_NOM,ACU:CLASE_NOM",
       "01M1",
       ""},
      {"a code table the structure does not know", {qcl_entry(1, "Grupo", "ACU.GRUPO")}, "ACU:GRUPO", "", ""},
      {"a column that cannot be evaluated blanks the codes that hold it",
       {qcl_entry(1, "Zona", "ACU.ZONA"), qcl_entry(1, "Area", "ACU.AREA")},
       "ACU:ZONA,ACU:AREA",
       "",
       "Area:  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    preset_qcl(c.entries);
    // An old value in place shows that an expected empty text was really written and not just left
    // as it was.
    vord55::GLO_RPMTO = "viejo";
    run();
    EXPECT_EQ(vord55::GLO_CAMRPMTO.get().str(), c.camrpmto);
    EXPECT_EQ(vord55::GLO_RPMTO.get().str(), c.rpmto);
    EXPECT_EQ(vord55::GLO_DESCPMTO.get().str(), c.descpmto);
    EXPECT_EQ(vord55::GLO_STRING99.get().str(), "Definida");
    EXPECT_EQ(vord55::GLO_CIA_TRC.get().str(), "");
    // No company level is set in these cases, so the company name must stay as it was even when
    // Sucursal, which has company data, is selected.
    EXPECT_EQ(vord55::GLO_EMPRESA.get().str(), "La de siempre");
  }
}

// With the branch as the company level, the row's company is the branch code: per-company
// elements are read for it, while the company data come from the user's company.
TEST_F(GroupTextsTest, TheCompanyLevelReplacesTheCompanyOfTheCaller) {
  // Written in small letters although the tables and the entry say "Sucursal"; the level is still
  // expected to be recognised.
  vord55::GLO_TRCINDICECIA = "sucursal";
  preset_qcl({qcl_entry(1, "Sucursal", "ACU.SUC_CIA")});
  {
    zelk::ReportCompany company;
    // While this object lives, run() delivers the company data to the report's own copy. It is
    // declared after that copy and so is destroyed first, at the end of the block, which also puts
    // the logo back.
    zelk::ClassifiedRun run_of_a_report(company);
    run();
    // This text is in the DTX row of company S1, whereas the name and NIT below are in the row of
    // company 01.
    EXPECT_EQ(vord55::GLO_DESCPMTO.get().str(), "Sucursal: S1 De la propia");
    EXPECT_EQ(company.EMPRESA.str(), "Empresa Uno S.A.");
    EXPECT_EQ(company.NIT.str(), "800111");
    EXPECT_TRUE(company.logo_changed);
    // The logo is the exception: it does change in the global during the run, which is why it
    // needs restoring.
    EXPECT_EQ(kep55::KEP_LOGO.get().str(), "/tmp/no-existe.jpg");
    EXPECT_EQ(vord55::GLO_EMPRESA.get().str(), "La de siempre");  // the process's stays
  }
  EXPECT_EQ(kep55::KEP_LOGO.get().str(), "");  // put back when the run ends
  // Called by itself, it replaces the globals.
  run();
  EXPECT_EQ(vord55::GLO_EMPRESA.get().str(), "Empresa Uno S.A.");
  EXPECT_EQ(vord55::GLO_NIT.get().str(), "800111");
  EXPECT_EQ(kep55::KEP_LOGO.get().str(), "/tmp/no-existe.jpg");
}

// The order of the statements is the test: the run is created between the two queue settings, so
// it has to keep Area and ignore Depto.
TEST_F(GroupTextsTest, ARunWorksOnTheQueueAsItStoodWhenItStarted) {
  preset_qcl({qcl_entry(1, "Area", "ACU.AREA")});
  zelk::ReportCompany company;
  zelk::ClassifiedRun run_of_a_report(company);
  preset_qcl({qcl_entry(1, "Depto", "ACU.DPTO")});  // another window changes the queue meanwhile
  run();
  EXPECT_EQ(vord55::GLO_CAMRPMTO.get().str(), "ACU:AREA");
}

// Turning a column list into label form changes dots to colons and commas to "&", cuts trailing
// blanks and keeps the letters as they are.
TEST(StructureCode, EachLevelJoinsThoseBeforeIt) {
  EXPECT_EQ(zelk::label_form("ACU.TIPO_NOM,ACU.CLASE_NOM"), "ACU:TIPO_NOM&ACU:CLASE_NOM");
  EXPECT_EQ(zelk::label_form("emp.area  "), "emp:area");
  rt::clear_record(vord55::EMP);
  vord55::EMP.AREA = "A1";
  vord55::EMP.DPTO = "D5";
  // At 21 characters it is too long to fit behind A1D5, which forces the cut.
  vord55::EMP.NIVEL = "123456789012345678901";
  // The object keeps the code and the expression between calls, so the order of add() matters.
  // Values come from the EMP buffer, which must be filled beforehand.
  zelk::StructureCode code;
  EXPECT_EQ(code.add("EMP:AREA"), "A1");
  EXPECT_EQ(code.add("EMP:DPTO"), "A1D5");
  EXPECT_EQ(code.expression(), "EMP:AREA&EMP:DPTO");
  // The four characters A1D5 leave room for 16 more, so the value loses its last five.
  EXPECT_EQ(code.add("EMP:NIVEL"), "A1D51234567890123456");  // 20 characters
}

}  // namespace
