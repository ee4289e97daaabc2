// Every table, field and key that the procedures name exists in the schema, in the database made
// from it.
#include <gtest/gtest.h>

#include <set>

#include "rt/data/connection.h"
#include "support/temp.h"
#include "vord55/fixture.h"
#include "vord55/vord55.h"

namespace {

// One row of the check list. A row with empty fields and keys, such as TRC or VAC, still has its
// table checked: the label must be known, the database must hold the table and the file manager
// must accept it.
struct Expected {
  // The same text serves three lookups: the file list, the database's table name and the first
  // half of a registry name such as "ACU:ANO". It has to match in all of them.
  const char* label;
  // Compared letter for letter with the column names the database reports, so they are written in
  // capitals as the tables have them.
  std::vector<const char*> fields;
  // Looked up in the file's definition in the program, not among the indexes of the database.
  std::vector<const char*> keys;
};

// The tables, fields and keys the reports name (work files and the run log apart).
const std::vector<Expected> kNamed = {
    {"ACU",
     {"ANO",     "MES",       "PERIODO",   "CONCEPTO",    "EMPLEADO",     "TIPO_NOM", "CLASE_NOM",
      "HORAS",   "VALOR",     "F_P",       "REL_LABORAL", "REL_SINDICAL", "AREA",     "DPTO",
      "CCOSTO",  "OFICIO",    "UBICACION", "GRUPO",       "SUBGRUPO",     "NIVEL",    "SUC_CIA",
      "SECCION", "CLASE_EMP", "DIVISION",  "SUBDIVISION", "PROYECTO",     "CDG_CCF"},
     {"ACULLAVE2"}},
    {"CPT",
     {"CONCEPTO",   "DESCRIPCION", "TIPO",       "PRIORIDAD",  "DSCT_PEND",   "MOD_PREST",
      "MOD_AHORRO", "ACUMULA",     "TIEMPO",     "VALOR",      "FACTOR",      "POL_PERIOD",
      "POL_FNOM",   "POL_DEF",     "PRIOR_DEF",  "POL_CONSOL", "POL_RESTRIC", "CDGCIA",
      "AGRUP_TRAB", "DATO",        "ASOCIACION", "TABLA",      "DES_CORTA",   "POL_FCT",
      "POL_PPTO",   "TIPOCPTO",    "USUARIO",    "CNS_FACES",  "IND_INTEGRA", "ESTADO"},
     {"CPTLLAVE", "CPTLLAVE2"}},
    {"CPR",
     {"TIPO_NOM", "CLASE_NOM", "ANO", "MES", "PERIODO", "DESCRIPCION", "MENSAJE", "F_INI", "F_FIN",
      "F_CIERRE_DATE", "MES_CONTABLE", "F_CIERRE_TIME", "CON_PER_01", "CON_PER_10", "VAR_PER_01",
      "VAR_PER_10", "ESTADO"},
     {"CPRLLAVE"}},
    {"NOM", {"TIPO_NOM", "CLASE_NOM", "DESCRIPCION", "CALENDARIO"}, {"NOMLLAVE"}},
    {"EMP",
     {"EMPLEADO", "APELLIDO",      "NOMBRE",    "TIPO_NOM",    "CLASE_NOM",   "CCOSTO",       "DPTO",
      "ESTADO",   "F_ANTIGUEDAD",  "F_RETIRO",  "DOCTO_IDENT", "REL_LABORAL", "REL_SINDICAL", "CDG_CCF",
      "OFICIO",   "TIPO_CONTRATO", "AREA",      "UBICACION",   "GRUPO",       "SUBGRUPO",     "NIVEL",
      "SUC_CIA",  "SECCION",       "CLASE_EMP", "DIVISION",    "SUBDIVISION", "PROYECTO"},
     {"EMPLLAVE"}},
    {"VSV", {"IDVARIABLE"}, {"VSVLLAVE"}},
    {"CCU",
     {"CONCEPTO", "CUENTA", "TIPO", "IND_TERCERO", "NIT", "COMPROBANTE", "TP_FTE", "IDF_PRV", "IND_CCO",
      "CCOSTO", "TIPOCTAAMA", "ESTRUCTURA", "IND_APLICA", "COD_FISCAL", "CUENTA_DIF", "EQUIVALENTE",
      "TIPO_TERCERO"},
     {}},
    {"CCO", {"CCOSTO", "DESCRIPCION", "COD_CONTABLE"}, {"CCOLLAVE"}},
    {"AGC", {"AGRUPACION", "DESCRIPCION"}, {"AGCLLAVE"}},
    {"CAD", {"AGRUPACION", "CONCEPTO", "SIGNO", "PORCENT"}, {"CADLLAVE", "CADLLAVE1"}},
    {"TNM", {"TIPO_NOM", "HRS_DIA", "DIVISOR"}, {"TNMLLAVE"}},
    {"HSL", {"SALARIO", "PORCENTAJE"}, {}},
    {"HCC", {"ANO", "MES", "PERIODO", "CCOSTO", "CONCEPTO", "HORAS", "VALOR"}, {"HCCLLAVE", "HCCLLAVE2"}},
    {"HCM", {"ANO", "MES", "CCOSTO", "CONCEPTO", "HORAS", "VALOR"}, {"HCMLLAVE", "HCMLLAVE2"}},
    {"RDV",
     {"TIPO_NOM", "CLASE_NOM", "ANO", "MES", "PERIODO", "EMPLEADO", "CONCEPTO", "CCOSTO", "HORAS", "VALOR"},
     {"RDVLLAVE6"}},
    {"DTR", {"IND_CIA"}, {}},
    {"DTS", {"INDICE", "CODIGO", "DESCRIPCION", "LOGO", "NIT", "EMPRESA"}, {"DTSLLAVE"}},
    {"DTX", {"CIA", "INDICE", "CODIGO", "DESCRIPCION", "LOGO", "NIT", "EMPRESA"}, {"DTXLLAVE"}},
    {"REL", {"REL_LABORAL", "DESCRIPCION"}, {"RELLLAVE"}},
    {"RSI", {"REL_SINDICAL", "DESCRIPCION"}, {"RSILLAVE"}},
    {"CCF", {"CDG_CCF", "DESCRIPCION"}, {"CCFLLAVE"}},
    {"OFI", {"OFICIO", "DESCRIPCION"}, {"OFILLAVE"}},
    {"CTB", {"TIPO_CONTRATO", "DESCRIPCION"}, {"CTBLLAVE"}},
    {"PUC", {"CUENTA", "NOMCUENTA"}, {"PUCLLAVE"}},
    {"PUCR", {"CUENTA", "CNS", "DESTINO"}, {}},
    {"CPS",
     {"CNSCPS", "PRIORIDAD", "P_INI", "LONGITUD", "VARIABLE_", "AGRUPACION", "DATO", "INDRESTRICCION",
      "INDICE", "CODIGO", "NIT_ALTERNO", "COMPARA", "CONCATENA", "CONCEPTO", "CUENTA"},
     {}},
    {"CCC",
     {"CONCEPTO", "CCOSTO", "GRUPO", "COD_CONTABLE", "CUENTA_CR", "CUENTA_DB_FP", "CUENTA_CR_FP",
      "CUENTA_DB_SI", "CUENTA_CR_SI"},
     {}},
    {"CVR",
     {"CONCEPTO", "RELACION", "ARGUMENTO", "VARIABLE_", "TP_VARIABLE", "DATO", "DESCRIPCION", "REGLA"},
     {}},
    {"AGR", {"AGRUPACION", "DESCRIPCION", "TIPO"}, {"AGRLLAVE"}},
    {"TIM",
     {"CLASE_TIMP", "LIMITE_INF", "LIMITE_SUP", "VAR_IMP_01", "VAR_IMP_02", "VAR_IMP_03"},
     {"TIMLLAVE"}},
    {"CTI", {"CLASE_TIMP", "DESCRIPCION", "DESC01", "DESC02", "DESC03"}, {"CTILLAVE"}},
    {"TAG", {"CLASE_ANTG", "LIMITE_INF", "LIMITE_SUP", "VAR_ANTG_01", "TP_PRIM"}, {"TAGLLAVE"}},
    {"CTA", {"CLASE_ANTG", "DESCRIPCION"}, {"CTALLAVE"}},
    {"VSY", {"D_CON_PER_01", "D_CON_PER_10", "D_VAR_PER_01", "D_VAR_PER_10"}, {}},
    {"DEP", {"DPTO", "NOMBRE", "PAIS"}, {"DEPLLAVE"}},
    {"CIU", {"CIUDAD", "NOMBRE"}, {"CIULLAVE1"}},
    {"ENV", {"ENVIO", "DESCRIPCION", "MODULO_", "DLL_GEN", "DLL_USER"}, {"ENVLLAVE"}},
    {"DPT", {"DPTO", "DESCRIPCION"}, {"DPTLLAVE"}},
    {"ARE", {"AREA", "DESCRIPCION"}, {"ARELLAVE"}},
    {"ASO", {"ASOCIACION", "DESCRIPCION"}, {"ASOLLAVE"}},
    {"TMT", {"COD_MOTIVO", "MOTIVO"}, {"TMTLLAVE"}},
    {"EQP",
     {"CODEQUIPO", "DESCRIPCION", "ESTADO", "EMPLEADO", "SEXO", "NRO_ACTIVO", "NRO_INV", "NOM_TEC", "COSTO"},
     {}},
    {"PLT", {"POLITICA", "DESCRIPCION", "TIPO"}, {"PLTLLAVE", "PLTLLAVE2"}},
    {"PLX", {"POLITICA", "CNS", "T_DATO", "PIC_SCREEN", "PROMPT_COL", "LLAVE"}, {}},
    {"WAD", {"POLITICA", "CAMPO_K1", "CAMPO_K2", "CAMPO_K3", "CAMPO_D1", "CAMPO_D6"}, {}},
    {"TRC", {}, {}},
    {"BCO", {}, {}},
    {"BCT", {}, {}},
    {"BCU", {}, {}},
    {"CNM", {}, {}},
    {"DTRV", {}, {}},
    {"EMPM", {}, {}},
    {"EMR", {}, {}},
    {"TUR", {}, {}},
    {"VAC", {}, {}},
};

// Walks kNamed and looks for each name on two sides: in the database just made and in the
// definitions compiled into the program. A name missing from either side fails with its label, so
// a new table, field or key has to be added to both.
TEST(Schema, EveryNamedTableFieldAndKeyExistsInTheDatabase) {
  std::string dir = testsupport::temp_dir();
  // Comes before thread_connection, because making the fixture also points the data layer at its
  // database.
  vord55::Fixture db(dir + "/schema.db");
  ASSERT_TRUE(db.ok()) << db.status().message();
  rt::data::Status st;
  auto conn = rt::data::thread_connection(st);
  ASSERT_TRUE(conn) << st.message();
  EXPECT_TRUE(vord55::check_schema(*conn).ok());
  for (const Expected& e : kNamed) {
    // ASSERT and not EXPECT, because f is dereferenced below. It ends the whole test, so the
    // labels after the first unknown one are not looked at in that run.
    const vord55::FileEntry* f = vord55::find_file(e.label);
    ASSERT_TRUE(f) << e.label;
    // A table that does not exist gives an empty list and not necessarily a failed status, as the
    // WQBS check further down relies on, so emptiness is what is tested.
    std::vector<std::string> cols = conn->table_columns(e.label, st);
    ASSERT_FALSE(cols.empty()) << e.label;
    // As a set, the order of the columns does not matter, and columns that no row of kNamed
    // mentions do no harm.
    std::set<std::string> have(cols.begin(), cols.end());
    for (const char* field : e.fields) {
      EXPECT_TRUE(have.count(field)) << e.label << ":" << field;
      // The database may have a column that the program's registry lacks, so the joined name, for
      // example "NOM:CALENDARIO", is looked up separately.
      EXPECT_NE(rt::Registry::global().find(std::string(e.label) + ":" + field), nullptr)
          << e.label << ":" << field;
    }
    // A null result means that the definition has no such key. Rows with an empty key list, such
    // as CCU, skip this loop.
    for (const char* key : e.keys) EXPECT_NE(f->def->key(key), nullptr) << e.label << ":" << key;
    // The file manager accepts the table as made.
    EXPECT_TRUE(f->access().check_table().ok()) << e.label << f->access().status().message();
  }
  // The work files are no tables; the view names of RDV and CPR reach their columns.
  EXPECT_TRUE(conn->table_columns("WQBS", st).empty());
  // A lower bound: the work file may gain columns without breaking the test, but must not fall
  // below 18.
  EXPECT_GE(vord55::WQBS_Record::table().columns().size(), 18u);
  // The list above gives RDV a TIPO_NOM but no TIPO, so finding this name shows that the shorter
  // view name is registered as well.
  EXPECT_NE(rt::Registry::global().find("rdv:tipo"), nullptr);
  // Fixes the position and not just the presence: a column put before this one in CPR's definition
  // changes the index and fails here.
  EXPECT_EQ(vord55::CPR_Record::table().column_index("cpr:clase"), 1);
}

TEST(Schema, AnotherVersionIsRefused) {
  std::string dir = testsupport::temp_dir();
  vord55::Fixture db(dir + "/v.db");
  // Without a WHERE the new version goes into every row of ZELK_SCHEMA, so check_schema cannot
  // meet the old number whichever row it reads.
  ASSERT_TRUE(db.exec("UPDATE ZELK_SCHEMA SET VERSION = 99").ok());
  rt::data::Status st;
  auto conn = rt::data::thread_connection(st);
  st = vord55::check_schema(*conn);
  EXPECT_EQ(st.code, rt::data::kInvalidStructure);
  // The version that was found has to appear in the text, so that whoever reads the message can
  // tell which schema the database has.
  EXPECT_NE(st.driver_text.find("99"), std::string::npos);
}

TEST(Schema, PeriodRangesUseTheExpressionIndexes) {
  std::string dir = testsupport::temp_dir();
  vord55::Fixture db(dir + "/i.db");
  rt::data::Status st;
  auto conn = rt::data::thread_connection(st);
  // Gives the plan of a statement as text, one line for each step. EXPLAIN QUERY PLAN in SQLite
  // returns the description in its fourth column, hence column 3. If the statement cannot be
  // prepared the text stays empty, and the searches below fail too.
  auto plan = [&](const std::string& sql) {
    auto cur = conn->prepare("EXPLAIN QUERY PLAN " + sql, st);
    EXPECT_TRUE(cur) << st.message();
    std::string out;
    while (cur && cur->step() == rt::data::Step::Row) out += std::string(cur->column_text(3)) + "\n";
    return out;
  };
  // SQLite uses an index on an expression only when the query writes the same expression, so the
  // joined ANO, MES and PERIODO here must agree with the indexed one. Spaces make no difference,
  // but another order of the columns would.
  std::string p = plan(
      "SELECT * FROM ACU  WHERE  ACU.CONCEPTO = '0001' AND  ACU.ANO || ACU.MES || ACU.PERIODO   >= "
      "'20240101' AND  "
      "ACU.ANO || ACU.MES || ACU.PERIODO  <= '20241202'");
  // Both bounds must be inside the parentheses: the index then finds the concept and reads just
  // the range of periods, instead of reading all periods of the concept and filtering them. The
  // wording is SQLite's own.
  EXPECT_NE(p.find("USING INDEX ACU_X1 (CONCEPTO=? AND <expr>>? AND <expr><?)"), std::string::npos) << p;
  // A lower bound alone, and a shorter one: as text '2024' sorts before '20240101', so the range
  // starts at the first period of that year.
  p = plan("SELECT * FROM ACU  WHERE  ACU.EMPLEADO = 'E1' AND  ACU.ANO || ACU.MES || ACU.PERIODO >= '2024'");
  EXPECT_NE(p.find("ACU_X2 (EMPLEADO=? AND <expr>>?)"), std::string::npos) << p;
}

}  // namespace
