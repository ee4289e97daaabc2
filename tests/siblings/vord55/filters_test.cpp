// Every view filter and order text that the procedures use, on the payroll tables: each is
// translated and selects the expected rows.
#include <gtest/gtest.h>

#include "rt/data/sql_text.h"
#include "rt/data/view.h"
#include "support/payroll_fixture.h"
#include "support/temp.h"
#include "vord55/vord55.h"

namespace {

using namespace vord55;
using rt::data::Step;

// Quotes a value as a literal for a filter, so 0001 becomes '0001'. The result is dereferenced
// unchecked, so pass only text that sql_literal accepts.
std::string F(const std::string& v) {
  return *rt::data::sql_literal(v);
}

// The parameter globals the windows set, bound under the names the reports bind.
struct Params {
  // A size counts the end mark too: CString<5> holds the four digits of a year.
  rt::CString<5> ano_d{"2024"}, ano_h{"2024"};
  rt::CString<3> mes_d{"01"}, mes_h{"02"}, prd_d{"01"}, prd_h{"01"};
  // desde and hasta start empty; the equipment cases fill them just before their view opens.
  rt::CString<21> ccosto_d{"CC10"}, ccosto_h{"CC20"}, desde, hasta;
  rt::CString<5> tipo_nom{"01"}, clase_nom{"01"};
  rt::CString<9> tabgen_d{"TG001"}, tabgen_h{"TG999"};
  rt::CString<3> tipo_d{"01"}, tipo_h{"01"}, clase_d{"01"}, clase_h{"01"};
  rt::Bindings b;
  // The bindings read these members when a view uses them, which is why a later change to desde
  // reaches the filter. A copy of Params would still be bound to the members of the first one.
  Params() {
    b.bind_value("glo:ano_d", ano_d);
    b.bind_value("glo:mes_d", mes_d);
    b.bind_value("glo:prd_d", prd_d);
    b.bind_value("glo:ano_h", ano_h);
    b.bind_value("glo:mes_h", mes_h);
    // Names are matched whatever their case: this one is bound as glo:Prd_h and the filters write
    // glo:prd_h.
    b.bind_value("glo:Prd_h", prd_h);
    b.bind_value("glo:ccosto_d", ccosto_d);
    b.bind_value("glo:Ccosto_h", ccosto_h);
    b.bind_value("glo:desde", desde);
    b.bind_value("glo:hasta", hasta);
    b.bind_value("glo:tipo_nom", tipo_nom);
    b.bind_value("glo:clase_nom", clase_nom);
    b.bind_value("glo:tabgen_d", tabgen_d);
    b.bind_value("glo:tabgen_h", tabgen_h);
    b.bind_value("glo:tipo_d", tipo_d);
    b.bind_value("glo:tipo_h", tipo_h);
    b.bind_value("glo:clase_d", clase_d);
    b.bind_value("glo:clase_h", clase_h);
  }
};

// One filter and order text with the rows they must give. The rows are compared as a list, so a
// wrong order fails as well as a wrong selection.
struct Case {
  rt::data::FileManager* file;
  std::string filter;
  std::string order;
  std::vector<std::string> rows;  // in the order text's order
};

// Turns the current row into a short text for comparison. It reads the global record buffers,
// which the next step of the view overwrites, so call it once after each step. The file is
// recognised by its address; one not listed here gives "?", so a case on a new file needs a branch
// here too.
std::string row_of(rt::data::FileManager* f) {
  if (f == &Access_CPT) return CPT.CONCEPTO.str();
  if (f == &Access_VSV) return VSV.IDVARIABLE.str();
  if (f == &Access_TNM) return TNM.TIPO_NOM.str();
  if (f == &Access_EMP) return EMP.EMPLEADO.str();
  if (f == &Access_HCC) return HCC.ANO.str() + HCC.MES.str() + HCC.PERIODO.str() + " " + HCC.CCOSTO.str();
  // The dash keeps the month visible as it is stored: 2024-1 and 2024-02 are different texts.
  if (f == &Access_HCM) return HCM.ANO.str() + "-" + HCM.MES.str() + " " + HCM.CCOSTO.str();
  if (f == &Access_RDV)
    return RDV.CCOSTO.str() + " " + RDV.EMPLEADO.str() + " " + RDV.ANO.str() + RDV.MES.str();
  if (f == &Access_EQP) return EQP.CODEQUIPO.str();
  if (f == &Access_PLT) return PLT.POLITICA.str();
  if (f == &Access_CPR) return CPR.TIPO_NOM.str() + " " + CPR.ANO.str() + CPR.MES.str() + CPR.PERIODO.str();
  return "?";
}

TEST(Filters, EveryFilterOfTheProceduresSelectsTheExpectedRows) {
  auto db = testsupport::payroll_fixture(testsupport::temp_dir());
  // A further payroll type that both TNM filters must leave out.
  ASSERT_TRUE(db->add("TNM", {{"TIPO_NOM", "03"}, {"HRS_DIA", "8"}}).ok());
  Params p;
  const std::string rdv_order = "rdv:tipo,rdv:clase,rdv:ccosto,rdv:empleado,rdv:concepto";
  // Joined values compare as text. With bounds 202401 and 202402, a month stored as 1 gives 20241,
  // which is above both because its fifth character is 1 and theirs is 0, so the row is left out;
  // Format makes it 202401 and it is in. Months also sort as text, so within CC10 02 comes before
  // 1. A range whose start is above its end gives no rows and no error.
  std::vector<Case> cases = {
      // Concept views (by concept, and of the cost-centre accumulation).
      {&Access_CPT,
       "CPT:CONCEPTO >= " + F("0001") + " AND " + "CPT:CONCEPTO <= " + F("0099"),
       "CPT:CONCEPTO",
       {"0001", "0002"}},
      {&Access_CPT,
       "CPT:CONCEPTO >= " + F("0002") + " AND " + "CPT:CONCEPTO <= " + F("0001"),
       "CPT:CONCEPTO",
       {}},
      // The one-pass driver: only the "Rpt:Logo" row, whatever its case.
      {&Access_VSV, "UPPER(VSV:IDVARIABLE) = " + rt::upper(rt::clip(F("Rpt:Logo"))), "", {"Rpt:Logo"}},
      {&Access_VSV, " ", "VSV:IDVARIABLE", {"Rpt:Logo", "Zelk:CtrolEspecie"}},
      // The payroll-type driver, with and without a blank before "=".
      {&Access_TNM, " TNM:TIPO_NOM= " + F("01"), "TNM:TIPO_NOM", {"01"}},
      {&Access_TNM, " TNM:TIPO_NOM = " + F("02"), "TNM:TIPO_NOM", {"02"}},
      {&Access_EMP,
       "EMP:EMPLEADO  >= " + F("E002") + " AND " + "EMP:EMPLEADO <= " + F("E003"),
       "EMP:EMPLEADO",
       {"E002", "E003"}},
      // Periodic cost-centre history.
      {&Access_HCC,
       "hcc:ano & hcc:mes & hcc:periodo >= glo:ano_d & glo:mes_d & glo:prd_d and hcc:ano & hcc:mes & "
       "hcc:periodo <= "
       "glo:ano_h & glo:mes_h & glo:prd_h and hcc:ccosto >= glo:ccosto_d and hcc:ccosto <= glo:Ccosto_h",
       "HCC:ANO,HCC:MES,HCC:PERIODO,HCC:CCOSTO",
       {"20240101 CC10", "20240101 CC20", "20240201 CC10"}},
      // Monthly history: the month is kept as "1" for January, so the joined text of the first two
      // filters compares "20241" and the Format ones "202401".
      {&Access_HCM,
       "hcm:ano & hcm:mes  >= glo:ano_d & glo:mes_d  and hcm:ano & hcm:mes  <= glo:ano_h & glo:mes_h and "
       "hcm:ccosto "
       ">= glo:ccosto_d and hcm:ccosto <= glo:Ccosto_h",
       "HCM:CCOSTO,HCM:MES",
       {"2024-02 CC10"}},
      {&Access_HCM,
       "hcm:ano & hcm:mes  >= glo:ano_d & glo:mes_d and hcm:ano & hcm:mes  <= glo:ano_h & glo:mes_h and "
       "hcm:ccosto >= "
       "glo:ccosto_d and hcm:ccosto <= glo:Ccosto_h",
       "HCM:CCOSTO,HCM:MES",
       {"2024-02 CC10"}},
      {&Access_HCM,
       "hcm:ano & Format(hcm:mes, @N02)  >= glo:ano_d & Format(Glo:mes_d, @N02)  and hcm:ano & "
       "Format(HCM:Mes, @N02)  "
       "<= glo:ano_h & Format(Glo:Mes_H, @N02) and hcm:ccosto >= glo:ccosto_d and hcm:ccosto <= glo:Ccosto_h",
       "HCM:CCOSTO,HCM:MES",
       {"2024-02 CC10", "2024-1 CC10", "2024-1 CC20"}},
      {&Access_HCM,
       "HCM:Ano & Format(HCM:Mes, @N02) >= Glo:Ano_D & Format(Glo:Mes_D, @N02) And HCM:Ano & Format(HCM:Mes, "
       "@N02) <= "
       "Glo:Ano_H & Format(Glo:Mes_H, @N02) and hcm:ccosto >= glo:ccosto_d and hcm:ccosto <= glo:Ccosto_h",
       "HCM:CCOSTO,HCM:MES",
       {"2024-02 CC10", "2024-1 CC10", "2024-1 CC20"}},
      // Distributions by cost centre (RDV:TIPO and RDV:CLASE name TIPO_NOM and CLASE_NOM).
      {&Access_RDV,
       "RDV:TIPO = glo:tipo_nom and rdv:clase = glo:clase_nom and RDV:ccosto >= glo:ccosto_d and RDV:ccosto "
       "<= "
       "glo:Ccosto_h",
       rdv_order,
       {"CC10 E001 202401", "CC10 E001 202402", "CC20 E002 202401"}},
      {&Access_RDV,
       "RDV:TIPO = glo:tipo_nom and rdv:clase = glo:clase_nom and rdv:ano & rdv:mes & rdv:periodo >= "
       "glo:ano_d & "
       "glo:mes_d & glo:prd_d and rdv:ano & rdv:mes & rdv:periodo <= glo:ano_h & glo:mes_h & glo:prd_h",
       rdv_order + ",rdv:ano,rdv:mes",
       {"CC10 E001 202401", "CC10 E001 202402", "CC20 E002 202401"}},
      // Equipment: by sex or state range, available or assigned.
      {&Access_EQP,
       "EQP:sexo >= glo:desde AND EQP:sexo <= glo:hasta",
       "EQP:sexo,EQP:codequipo,EQP:empleado",
       {"EQ-001", "EQ-003"}},
      {&Access_EQP,
       "EQP:estado >= glo:desde AND EQP:estado <= glo:hasta and EQP:empleado = ''",
       "EQP:estado,EQP:codequipo,EQP:empleado",
       {"EQ-003"}},
      {&Access_EQP, "EQP:empleado > ''", "EQP:codequipo,EQP:empleado", {"EQ-001", "EQ-004"}},
      // Generic tables and the calendar listing.
      {&Access_PLT,
       "UPPER(PLT:tipo) = 'TABLA GENERICA' AND PLT:politica >= glo:tabgen_d and PLT:politica <= glo:tabgen_h",
       "",
       {"TG001", "TG002"}},
      {&Access_CPR,
       "cpr:tipo >= glo:tipo_d and cpr:tipo <= glo:tipo_h and cpr:clase >= glo:clase_d and cpr:clase <= "
       "glo:clase_h",
       "",
       {"01 20240101", "01 20240201", "01 20240301"}},
  };
  // Each case gets a new view, but all share the one Params, so a range set for one case stays
  // until another replaces it.
  for (Case& c : cases) {
    // The equipment cases take their range from the window's globals.
    if (c.file == &Access_EQP && c.filter.find("sexo") != std::string::npos) p.desde = "F", p.hasta = "F";
    // Replaces the F that the case by sex left in the range; the last equipment case names neither
    // global and needs no range.
    if (c.file == &Access_EQP && c.filter.find("estado") != std::string::npos)
      p.desde = "Bueno", p.hasta = "Bueno";
    rt::data::View v(*c.file);
    v.set_bindings(&p.b);
    v.set_filter(c.filter);
    v.set_order(c.order);
    // The PLT and CPR cases have no order text, so a key gives their rows a fixed order. The
    // Rpt:Logo case has none either, but expects a single row.
    if (c.file == &Access_PLT) v.set_sort_key(&PLT_PLTLLAVE);
    if (c.file == &Access_CPR) v.set_sort_key(&CPR_CPRLLAVE);
    rt::data::Status st = v.open();
    // A view that does not open ends the test here, while wrong rows below are reported and the
    // remaining cases still run.
    ASSERT_TRUE(st.ok()) << c.filter << "\n" << st.message();
    std::vector<std::string> got;
    while (v.next() == Step::Row) got.push_back(row_of(c.file));
    // On a mismatch the message shows the filter as written and the statement made from it.
    EXPECT_EQ(got, c.rows) << c.filter << "\n" << v.statement();
  }
}

TEST(Filters, ViewsJoinTheirSecondFile) {
  auto db = testsupport::payroll_fixture(testsupport::temp_dir());
  rt::data::View v(Access_HCC);
  // CCO is joined by its key, so the filter can name a CCO field and each step fills both the HCC
  // and the CCO buffers.
  ASSERT_TRUE(v.join(Access_CCO, CCO_CCOLLAVE).ok());
  v.set_sort_key(&HCC_HCCLLAVE2);
  v.set_filter("CCO:DESCRIPCION = 'Producción'");
  ASSERT_TRUE(v.open().ok()) << v.status().message();
  std::vector<std::string> got;
  while (v.next() == Step::Row)
    got.push_back(HCC.CCOSTO.str() + " " + HCC.MES.str() + " " + CCO.DESCRIPCION.str());
  // The January row of CC10 that the periodic history case finds is absent here: the filter on the
  // joined description removes it.
  EXPECT_EQ(got, (std::vector<std::string>{"CC20 01 Producción", "CC20 03 Producción"}));
}

// The four texts are an unknown field, a function that is not translated, a name with no binding
// and a second statement after a semicolon.
TEST(Filters, UnknownFieldsAndFunctionsAreRefusedWithTheirText) {
  auto db = testsupport::payroll_fixture(testsupport::temp_dir());
  for (const char* f : {"CPT:NOEXISTE >= '0001'", "LEFT(CPT:CONCEPTO, 2) = '00'",
                        "CPT:CONCEPTO >= glo:no_ligada", "CPT:CONCEPTO = '0001' ; DELETE FROM CPT"}) {
    rt::data::View v(Access_CPT);
    v.set_filter(f);
    // The refusal comes from open, not from set_filter, and its message must hold the whole filter
    // text so that the user can find it.
    rt::data::Status st = v.open();
    EXPECT_EQ(st.code, rt::data::kInvalidFilter) << f;
    EXPECT_NE(st.message().find(f), std::string::npos) << st.message();
  }
  // The three concepts are still there, so the DELETE after the semicolon never ran.
  EXPECT_EQ(Access_CPT.records(), 3);
}

}  // namespace
