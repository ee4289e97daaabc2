// OCHGCAMPO, VERDTR and the default classification fields (FillDefaultClassifications, O_CREARQCL).
#include "pasko/classification.h"

#include <gtest/gtest.h>

#include "support/pasko_fixture.h"
#include "vord55/vord55.h"

namespace pasko {
namespace {

using vord55::QCL_Record;

// Gives the tests three known structure levels, Area without the per-company flag and Ubicacion
// and CCOSTO with it, and blank classification globals. Tests that need a company preset set those
// globals themselves.
class ClassificationTest : public pasko_test::PaskoTest {
 protected:
  void SetUp() override {
    // The base must run first, because it creates the db that the rows below go into.
    PaskoTest::SetUp();
    for (auto [index, per_company] :
         {std::pair{"Area", "0"}, std::pair{"Ubicacion", "1"}, std::pair{"CCOSTO", "1"}})
      ASSERT_TRUE(db->add("DTR", {{"INDICE", index}, {"IND_CIA", per_company}}).ok());
    // These are globals, so a value set by an earlier test would otherwise preset a level here.
    vord55::GLO_TRCINDICECIA = "";
    vord55::GLO_ACTIVAEMPRESTRUC = "";
    vord55::GLO_CIA_TRC_D = "";
    vord55::GLO_CIA_TRC_H = "";
  }
  void TearDown() override {
    // The global queue outlives the fixture, so its rows are released before the base shuts PASKO
    // down.
    vord55::GLO_QCL.free();
    vord55::GLO_TRCINDICECIA = "";
    vord55::GLO_ACTIVAEMPRESTRUC = "";
    PaskoTest::TearDown();
  }
  // The queue starts with a stale row, so FillDefaultClassifications has to empty it; otherwise
  // the count would be 19 instead of 18 in the order test.
  static std::vector<QCL_Record> filled(std::string_view prefix) {
    rt::Queue<QCL_Record> q;
    q.buffer.CLASIFICA = "left over";
    q.add();
    FillDefaultClassifications(q, prefix);
    return q.rows();
  }
  // Returns a reference into rows, so a result taken from a temporary vector is usable only within
  // the same statement. A missing name throws, which googletest reports as a failure of the test.
  static const QCL_Record& named(const std::vector<QCL_Record>& rows, std::string_view name) {
    for (const QCL_Record& r : rows)
      if (r.CLASIFICA.clip() == name) return r;
    throw std::runtime_error("no entry " + std::string(name));
  }
};

// In the "abab" case, replacing the first "ab" leaves "bab", and the search must resume at index
// 1, after the inserted text. Resuming at index 2, by the length of the searched text, would miss
// the second match. An empty search text leaves the input as it is.
TEST(Ochgcampo, EveryOccurrenceReplaced) {
  struct Case {
    const char *text, *from, *to, *out;
  } cases[] = {{"ACU.AREA", ".", ":", "ACU:AREA"},
               {"ACU.TIPO_NOM,ACU.CLASE_NOM", ".", ":", "ACU:TIPO_NOM,ACU:CLASE_NOM"},
               {"ACU:TIPO_NOM,ACU:CLASE_NOM", ",", "&", "ACU:TIPO_NOM&ACU:CLASE_NOM"},
               {"a..b", ".", "::", "a::::b"},
               {"abab", "ab", "b", "bb"},
               {"sin punto", ".", ":", "sin punto"},
               {"", ".", ":", ""},
               {"x.y", "", ":", "x.y"}};
  for (const Case& c : cases) EXPECT_EQ(OCHGCAMPO(c.text, c.from, c.to), c.out) << c.text;
}

// The lookup ignores case and trailing blanks but answers with the stored spelling, so "area "
// gives "Area" and "Ccosto" gives "CCOSTO". An unknown or blank name gives a blank answer and
// isn't reported as an error.
TEST_F(ClassificationTest, VerdtrLeavesTheLevelInTheBuffer) {
  struct Case {
    const char* name;
    const char* answer;
    int ind_cia;
  } cases[] = {{"Area", "Area", 0},     {"area ", "Area", 0}, {"UBICACION", "Ubicacion", 1},
               {"Ccosto", "CCOSTO", 1}, {"Oficio", "", 0},    {"", "", 0}};
  for (const Case& c : cases) {
    // Junk goes into the buffer before each case, so a failed lookup must blank INDICE and zero
    // IND_CIA itself rather than leave them alone.
    vord55::DTR.INDICE = "basura";
    vord55::DTR.IND_CIA = 7;
    EXPECT_EQ(VERDTR(c.name, 0), c.answer) << c.name;
    EXPECT_EQ(vord55::DTR.INDICE.clip(), c.answer) << c.name;
    EXPECT_EQ(vord55::DTR.IND_CIA, c.ind_cia) << c.name;
  }
  EXPECT_TRUE(reports().empty());
}

TEST_F(ClassificationTest, EighteenDefaultsInTheListOrder) {
  const std::vector<QCL_Record> rows = filled("ACU");
  // The names descend by byte value, where capitals sort below small letters. That is why
  // "Relacion laboral" precedes "Relacion Sindical"; an order that ignored case would swap them.
  const char* order[] = {"Ubicacion",
                         "Sucursal",
                         "Subgrupo",
                         "SubDivision",
                         "Seccion",
                         "Relacion laboral",
                         "Relacion Sindical",
                         "Proyecto",
                         "Oficio",
                         "Nomina",
                         "Nivel",
                         "Grupo",
                         "Division",
                         "Depto",
                         "ClaseEmpleado",
                         "Ccosto",
                         "Caja de Compensacion",
                         "Area"};
  // Fatal on purpose: the loop below indexes order by the row number and would run past its end if
  // there were more rows.
  ASSERT_EQ(rows.size(), std::size(order));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].CLASIFICA.clip(), order[i]) << i;
    EXPECT_EQ(rows[i].CNS, 0) << order[i];
    EXPECT_EQ(rows[i].ORD_CLASIFICA.clip(), order[i]) << i;
    EXPECT_TRUE(rows[i].DESDE.clip().empty() && rows[i].HASTA.clip().empty()) << order[i];
  }
  // IND_CIA follows the DTR rows added in SetUp: 1 for Ccosto and Ubicacion, and 0 both for Area,
  // which has a row saying so, and for names that have no row.
  struct Expect {
    const char *name, *column, *display;
    int ind_cia;
  } expect[] = {{"Relacion laboral", "ACU.REL_LABORAL", "Relacion laboral", 0},
                {"Depto", "ACU.DPTO", "Departamento", 0},
                {"Ccosto", "ACU.CCOSTO", "Centro de Costo", 1},
                {"Ubicacion", "ACU.UBICACION", "Ubicacion", 1},
                {"Area", "ACU.AREA", "Area", 0},
                {"Sucursal", "ACU.SUC_CIA", "Sucursal", 0},
                {"ClaseEmpleado", "ACU.CLASE_EMP", "Clase de Empleado", 0},
                {"Caja de Compensacion", "ACU.CDG_CCF", "Caja de Compensacion", 0},
                {"Nomina", "ACU.TIPO_NOM,ACU.CLASE_NOM", "Nomina", 0}};
  for (const Expect& e : expect) {
    const QCL_Record& r = named(rows, e.name);
    EXPECT_EQ(r.CAMPO.clip(), e.column);
    EXPECT_EQ(r.NOMBRE.clip(), e.display);
    EXPECT_EQ(r.IND_CIA, e.ind_cia) << e.name;
  }
  // The prefix must be put before both columns of Nomina, not just the first.
  EXPECT_EQ(named(filled("EMP"), "Nomina").CAMPO.clip(), "EMP.TIPO_NOM,EMP.CLASE_NOM");
  EXPECT_EQ(named(filled("APE"), "Oficio").CAMPO.clip(), "APE.OFICIO");
}

// A preset needs both a level name and a non-empty structured flag; "S" and "1" work alike. The
// matching entry gets CNS 1, and for Ccosto this also moves it to the front with the range C01 to
// C09. With Proyecto as the level, Ccosto stays unselected and without a range.
TEST_F(ClassificationTest, CompanyPresetOnlyForAStructuredEmployer) {
  vord55::GLO_CIA_TRC_D = "C01";
  vord55::GLO_CIA_TRC_H = "C09";
  struct Case {
    const char *level, *structured;
    bool preset;
  } cases[] = {{"CCOSTO", "S", true},
               {"ccosto ", "1", true},
               {"CCOSTO", "", false},
               {"", "S", false},
               {"Proyecto", "S", false}};
  for (const Case& c : cases) {
    vord55::GLO_TRCINDICECIA = c.level;
    vord55::GLO_ACTIVAEMPRESTRUC = c.structured;
    const std::vector<QCL_Record> rows = filled("ACU");
    const QCL_Record& cc = named(rows, "Ccosto");
    EXPECT_EQ(rows.front().CLASIFICA.clip() == "Ccosto", c.preset) << c.level << c.structured;
    EXPECT_EQ(cc.CNS, c.preset ? 1 : 0) << c.level;
    EXPECT_EQ(cc.ORD_CNS, c.preset ? 1 : 0) << c.level;
    EXPECT_EQ(cc.DESDE.clip() + cc.HASTA.clip(), c.preset ? "C01C09" : "") << c.level;
    // No other entry may be selected by accident. In the Proyecto case this loop expects CNS 1 on
    // Proyecto itself, which the checks on Ccosto don't cover.
    for (const QCL_Record& r : rows) {
      const bool level = *c.structured && rt::equal_nocase(r.CLASIFICA.clip(), rt::clip(c.level));
      EXPECT_EQ(r.CNS, level ? 1 : 0) << c.level << ": " << r.CLASIFICA.clip();
    }
  }
}

TEST_F(ClassificationTest, OCrearQclReplacesTheQueue) {
  // A row that isn't among the defaults is queued first; if O_CREARQCL appended instead of
  // replacing, there would be 19 rows.
  vord55::GLO_QCL.with([](rt::Queue<QCL_Record>& q) {
    q.buffer.CLASIFICA = "Empleado";
    q.buffer.CNS = 5;
    q.add();
  });
  O_CREARQCL("EMP");
  // The lambda returns the rows by value, so they can be examined after with has ended.
  std::vector<QCL_Record> rows = vord55::GLO_QCL.with([](rt::Queue<QCL_Record>& q) { return q.rows(); });
  EXPECT_EQ(rows.size(), 18u);
  for (const QCL_Record& r : rows) EXPECT_EQ(r.CAMPO.view().substr(0, 4), "EMP.") << r.CLASIFICA.clip();
}

}  // namespace
}  // namespace pasko
