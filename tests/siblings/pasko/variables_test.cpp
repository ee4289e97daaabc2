// LEERVSV and VARCPTGEN over the system and cpt variables of the payroll database.
#include <gtest/gtest.h>

#include "pasko/pasko.h"
#include "support/pasko_fixture.h"

namespace pasko {
namespace {

// Seeds one system variable and four concept variables. Concept 0001 has Prioridad twice, told
// apart only by the relation, so that a lookup has to choose between them.
class VariablesTest : public pasko_test::PaskoTest {
 protected:
  void SetUp() override {
    PaskoTest::SetUp();
    ASSERT_TRUE(db->add("VSV", {{"IDVARIABLE", "Zelk:CtrolEspecie"},
                                {"DESCRIPCION", "Control de especie en reportes de acumulados"},
                                {"TIPO", "Alfanumerica"},
                                {"VALOR", "S"}})
                    .ok());
    struct Cvr {
      const char *cpt, *relation, *variable, *dato;
    } rows[] = {{"0015", "=", "Especie", "S"},
                {"0001", "=", "Prioridad", "10"},
                {"0001", ">", "Prioridad", "99"},
                {"0001", "=", "Prs:DivisorACU", "30"}};
    for (const Cvr& r : rows)
      ASSERT_TRUE(
          db->add(
                "CVR",
                {{"CONCEPTO", r.cpt}, {"RELACION", r.relation}, {"VARIABLE_", r.variable}, {"DATO", r.dato}})
              .ok());
  }
  std::string stored(const std::string& id, const char* column) {
    rt::data::Status st;
    auto cur = conn().prepare(std::string("SELECT ") + column + " FROM VSV WHERE IDVARIABLE = ?", st);
    cur->bind_text(0, id);
    return cur->step() == rt::data::Step::Row ? std::string(cur->column_text(0)) : "<none>";
  }
};

// The default passed is "N", so an answer of "S" can only come from the stored row.
TEST_F(VariablesTest, LeervsvReadsTheStoredValueWhateverTheCaseOfItsId) {
  EXPECT_EQ(
      LEERVSV("Zelk:CtrolEspecie", 0, "Control de especie en reportes de acumulados", "Alfanumerica", "N"),
      "S");
  EXPECT_EQ(LEERVSV("ZELK:CTROLESPECIE  ", 1, "", "Alfanumerica", "N"), "S");
  EXPECT_TRUE(reports().empty());
}

// A lookup that finds nothing also writes: the row is inserted with the caller's description, type
// and default. Later calls return the stored value and leave the description alone, even when the
// caller passes different ones.
TEST_F(VariablesTest, AMissingVariableIsCreatedWithItsDescriptionTypeAndDefault) {
  EXPECT_EQ(LEERVSV("Sys:FormatFecha", 0, "Formato Fecha Mssql=@D12 Oracle=@D10", "Alfanumerica", "@D12"),
            "@D12");
  EXPECT_EQ(stored("Sys:FormatFecha", "DESCRIPCION"), "Formato Fecha Mssql=@D12 Oracle=@D10");
  EXPECT_EQ(stored("Sys:FormatFecha", "TIPO"), "Alfanumerica");
  EXPECT_EQ(stored("Sys:FormatFecha", "VALOR"), "@D12");
  // From then on the stored value counts, not the caller's default.
  exec("UPDATE VSV SET VALOR = '@D10-' WHERE IDVARIABLE = 'Sys:FormatFecha'");
  EXPECT_EQ(LEERVSV("Sys:FormatFecha", 0, "otra", "Numerica", "0"), "@D10-");
  EXPECT_EQ(stored("Sys:FormatFecha", "DESCRIPCION"), "Formato Fecha Mssql=@D12 Oracle=@D10");
  // A blank default is a blank value; a blank id is no variable.
  EXPECT_EQ(LEERVSV("Zelk:BDDestinoCAD", 0, "Utiliza Base Datos de Destino CAD", "Alfanumerica", ""), "");
  EXPECT_EQ(stored("Zelk:BDDestinoCAD", "VALOR"), "");
  // A blank id returns the caller's default.
  EXPECT_EQ(LEERVSV("  ", 0, "x", "Numerica", "7"), "7");
  EXPECT_TRUE(reports().empty());
}

TEST_F(VariablesTest, ATableThatCannotBeReadGivesTheDefaultAndAReport) {
  exec("DROP TABLE VSV");
  EXPECT_EQ(LEERVSV("Zelk:CtrolEspecie", 0, "Control", "Alfanumerica", "N"), "N");
  auto r = reports();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NE(r[0].find("Zelk:CtrolEspecie"), std::string::npos) << r[0];

  // A table that can be read but not written: the default, reported once, not retried.
  exec("CREATE TABLE VSV (IDVARIABLE TEXT, DESCRIPCION TEXT, TIPO TEXT, VALOR TEXT)");
  // The new table is empty, so LEERVSV finds no row and tries to insert one; the trigger aborts
  // that insert while reads still work.
  exec("CREATE TRIGGER lleno BEFORE INSERT ON VSV BEGIN SELECT RAISE(ABORT, 'solo lectura'); END");
  EXPECT_EQ(LEERVSV("Zelk:Debug91", 0, "Debug", "Numerico", "0"), "0");
  // The second call must return the default without another report. The total of 2 is one for the
  // dropped table and one for the refused insert.
  EXPECT_EQ(LEERVSV("Zelk:Debug91", 0, "Debug", "Numerico", "0"), "0");
  r = reports();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NE(r[1].find("solo lectura"), std::string::npos) << r[1];
}

// Each case is asked both of VARCPTGEN and of a ConceptVariables run, which must agree. Prioridad
// of 0001 has rows for "=" and ">"; "=" sorts first, so the answer is "10" and not "99". Unknown
// or blank names give a blank without a report.
TEST_F(VariablesTest, VarcptgenGivesTheConceptsVariableOrBlank) {
  struct Case {
    const char *cpt, *variable, *value;
  } cases[] = {
      {"0015", "Especie", "S"},
      {"0015 ", "ESPECIE", "S"},
      {"0001", "Especie", ""},
      {"0001", "Prioridad", "10"},  // the first row in key order
      {"0001", "Prs:DivisorACU", "30"},
      {"9999", "Prioridad", ""},
      {"", "Especie", ""},
      {"0015", "", ""},
  };
  ConceptVariables run;
  for (const Case& c : cases) {
    EXPECT_EQ(VARCPTGEN(c.cpt, "No", "No", c.variable), c.value) << c.cpt << c.variable;
    EXPECT_EQ(run.get(c.cpt, c.variable), c.value) << c.cpt << c.variable;
  }
  EXPECT_EQ(VARCPTGEN("0001", "No", "No", "Prioridad", 0), "10");
  EXPECT_TRUE(reports().empty());
}

// A run remembers its answers: after the update it still says "S", while VARCPTGEN reads the table
// and says "B". Case and trailing blanks don't make a new entry, so asking for "0015  " and
// "especie" gets the remembered "S" too. Only clear makes the run read again.
TEST_F(VariablesTest, ARunReadsEachConceptsVariableOnceUntilCleared) {
  ConceptVariables run;
  EXPECT_EQ(run.get("0015", "Especie"), "S");
  ASSERT_TRUE(db->exec("UPDATE CVR SET DATO = 'B' WHERE CONCEPTO = '0015'").ok());
  EXPECT_EQ(run.get("0015", "Especie"), "S");
  EXPECT_EQ(run.get("0015  ", "especie"), "S");  // the same row of CVR, asked another way
  EXPECT_EQ(VARCPTGEN("0015", "No", "No", "Especie"), "B");
  run.clear();
  EXPECT_EQ(run.get("0015", "Especie"), "B");

  // A read that fails is told, answered blank and not kept.
  EXPECT_TRUE(run.settled("0015", "Especie"));
  // Renaming the table makes reads fail but keeps its rows, so the same lookup can succeed once
  // the name is restored.
  ASSERT_TRUE(db->exec("ALTER TABLE CVR RENAME TO CVR_OLD").ok());
  EXPECT_EQ(run.get("0001", "Prioridad"), "");
  // A failed read must not be remembered as a blank, or the retry below would never reach the
  // "10".
  EXPECT_FALSE(run.settled("0001", "Prioridad"));
  EXPECT_EQ(reports().size(), 1u);
  ASSERT_TRUE(db->exec("ALTER TABLE CVR_OLD RENAME TO CVR").ok());
  EXPECT_EQ(run.get("0001", "Prioridad"), "10");
  EXPECT_TRUE(run.settled("0001", "Prioridad"));
  run.clear();
  // Clearing also forgets which entries were settled, not only their values.
  EXPECT_FALSE(run.settled("0015", "Especie"));
}

}  // namespace
}  // namespace pasko
