// The monthly statistics' own steps: the first month of the columns, the calendar dates of the
// run, and ZELK:DISRMPTOACUMES over a small fixture: the row's month column, the value and
// description of each classification, the sums the three queues keep and the trace lines.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "pasko/pasko.h"
#include "rt/date.h"
#include "rt/picture.h"
#include "support/qcl.h"
#include "vord55/tables_work.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/monthly_statistics.h"
#include "zelk_test_support.h"

namespace {

using namespace vord55;

// The cut-off month counts as one of the columns, so 13 months ending in 2019/06 begin 12 months
// back, in 2018/06, and 6 begin in 2019/01. From 1 to 13 months are possible; 0, 14 and an empty
// year are refused.
TEST(FirstMonth, TheColumnsEndWithTheCutOff) {
  struct Case {
    const char *ano, *mes;
    long months;
    const char* first;  // "" when refused
  } cases[] = {{"2019", "06", 13, "2018/06"}, {"2019", "06", 6, "2019/01"},  {"2019", "06", 3, "2019/04"},
               {"2019", "12", 12, "2019/01"}, {"2019", "12", 13, "2018/12"}, {"2019", "01", 13, "2018/01"},
               {"2019", "06", 0, ""},         {"2019", "06", 14, ""},        {"", "06", 13, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ano) + c.mes + " " + std::to_string(c.months));
    std::string ano = "-", mes = "-";
    const bool made = zelk::FirstMonth(c.ano, c.mes, c.months, ano, mes);
    // When the call is refused the expected text is empty, whatever the two output strings hold.
    EXPECT_EQ(made ? ano + "/" + mes : "", c.first);
  }
}

// The step under test works on global buffers and queues. Tests name the classifications with
// entry(), lay out the columns with FillMonthColumns, and then feed rows with row(); QRT, QRC and
// QRCP hold the sums afterwards.
class MonthlyTest : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    GLO_QCL.free();
    GLO_DRIVERPEGAR = "||";
    GLO_TRCINDICECIA = "";
    GLO_CIAUSR = "01";
    // These three queues keep adding from row to row, so anything left by another test would end
    // up in the sums.
    zelk::QRT.free();
    zelk::QRC.free();
    zelk::QRCP.free();
    // The step is called directly and not through its report, so the tables it reads for
    // descriptions have to be opened here.
    for (rt::data::FileManager* f : {&Access_NOM, &Access_REL, &Access_RSI, &Access_CCF, &Access_OFI,
                                     &Access_CTB, &Access_DTR, &Access_DTS, &Access_DTX, &Access_CPR})
      ASSERT_TRUE(f->Open().ok());
    ASSERT_TRUE(Relate_RRU.Open().ok());
  }
  void TearDown() override {
    Relate_RRU.Close();
    GLO_QCL.free();
    ModuleTest::TearDown();
  }
  // Reads the queue, appends one entry and sets the whole again, so successive calls build the
  // selection in the order they are made.
  static void entry(long cns, const char* name, const char* campo) {
    zelktest::preset_qcl([&] {
      auto rows = zelktest::qcl_rows();
      rows.push_back(zelktest::qcl_entry(cns, name, campo));
      return rows;
    }());
  }
  // One accumulated row of the employee in the buffers, as the report hands it over.
  static void row(const char* empleado, const char* area, const char* dpto, const char* concepto,
                  const char* ano, const char* mes, double valor) {
    // Clearing each buffer before filling it keeps fields that are not set here, such as the
    // trade, from carrying over from an earlier row.
    Access_EMP.clear();
    EMP.EMPLEADO = empleado;
    EMP.APELLIDO = "Apellido";
    EMP.NOMBRE = empleado;
    EMP.AREA = area;
    EMP.DPTO = dpto;
    Access_ACU.clear();
    ACU.EMPLEADO = empleado;
    ACU.CONCEPTO = concepto;
    ACU.ANO = ano;
    ACU.MES = mes;
    ACU.VALOR = valor;
    Access_CPT.clear();
    CPT.CONCEPTO = concepto;
    CPT.DESCRIPCION = std::string("Concepto ") + concepto;
    zelk::ZELK_DISRMPTOACUMES();
  }
  std::vector<std::string> log() const {
    std::vector<std::string> out;
    // If the trace file was never created the stream fails at once and the result is an empty
    // list, which is how tests see that nothing was traced.
    std::ifstream in(dir->file("RRU.TXT"));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
};

// The start is the earliest first day among the payroll types and the end the latest last day. For
// January to June that is the 2nd, from type 02 against the 3rd of type 01, and June 30 against
// June 28. February and December have no rows, so the month's own first and last day are used.
TEST_F(MonthlyTest, AMonthWithoutCalendarRowsIsTakenWhole) {
  auto cpr = [&](const char* tipo, const char* mes, const char* f_ini, const char* f_fin) {
    add("CPR", {{"TIPO_NOM", tipo},
                {"CLASE_NOM", "01"},
                {"ANO", "2019"},
                {"MES", mes},
                {"PERIODO", "01"},
                {"F_INI", f_ini},
                {"F_FIN", f_fin}});
  };
  cpr("01", "01", "2019-01-03", "2019-01-31");
  cpr("02", "01", "2019-01-02", "2019-01-16");
  cpr("01", "06", "2019-06-01", "2019-06-28");
  cpr("02", "06", "2019-06-16", "2019-06-30");
  struct Case {
    const char *anoini, *mesini, *anofin, *mesfin;
    const char* dates;
  } cases[] = {{"2019", "01", "2019", "06", "02.01.2019 30.06.2019"},
               {"2019", "02", "2019", "12", "01.02.2019 31.12.2019"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dates);
    zelk::GLO_ANOINI = c.anoini;
    zelk::GLO_MESINI = c.mesini;
    zelk::GLO_ANOFIN = c.anofin;
    zelk::GLO_MESFIN = c.mesfin;
    // Both dates are left in globals, and each call adds one line to the trace, as the check after
    // the loop shows.
    ASSERT_TRUE(zelk::ComputePeriodDates(true));
    EXPECT_EQ(
        rt::format_picture("d6.", GLO_F_INICIAL.get()) + " " + rt::format_picture("d6.", GLO_F_FINAL.get()),
        c.dates);
  }
  EXPECT_EQ(log(), (std::vector<std::string>{" FECHA INICIAL 02.01.2019 FECHA FINAL 30.06.2019",
                                             " FECHA INICIAL 01.02.2019 FECHA FINAL 31.12.2019"}));
}

TEST_F(MonthlyTest, EachClassificationIsDescribedFromItsOwnTable) {
  add("NOM", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"DESCRIPCION", "Mensual"}});
  add("REL", {{"REL_LABORAL", "IND"}, {"DESCRIPCION", "Indefinido"}});
  add("RSI", {{"REL_SINDICAL", "SI"}, {"DESCRIPCION", "Sindicalizado"}});
  add("CCF", {{"CDG_CCF", "C1"}, {"DESCRIPCION", "Caja Uno"}});
  add("OFI", {{"OFICIO", "SOL"}, {"DESCRIPCION", "Soldador"}});
  add("CTB", {{"TIPO_CONTRATO", "F"}, {"DESCRIPCION", "Fijo"}});
  add("DTR", {{"INDICE", "Area"}});
  add("DTS", {{"INDICE", "Area"}, {"CODIGO", "A1"}, {"DESCRIPCION", "Administracion"}});
  // The campot is the value read from the employee's columns, with the payroll pair joined as
  // 01M1; descript is empty where no table describes it.
  struct Case {
    const char *name, *campo, *campot, *descript;
  } cases[] = {
      {"Nomina", "EMP.TIPO_NOM,EMP.CLASE_NOM", "01M1", "Mensual"},
      {"Relacion Laboral", "EMP.REL_LABORAL", "IND", "Indefinido"},
      {"Relacion Sindical", "EMP.REL_SINDICAL", "SI", "Sindicalizado"},
      {"Caja de Compensacion", "EMP.CDG_CCF", "C1", "Caja Uno"},
      {"Oficio", "EMP.OFICIO", "SOL", "Soldador"},
      {"Tipo Contrato", "EMP.TIPO_CONTRATO", "F", "Fijo"},
      {"Area", "EMP.AREA", "A1", "Administracion"},
      {"Ubicacion", "EMP.UBICACION", "U1", ""},  // a level without a code table
      {"Otra", "EMP.GRUPO", "G1", ""},           // a name without a table
  };
  zelk::FillMonthColumns("2019", "01", 1, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both queues are emptied so that the case has a single classification and QRT ends with
    // exactly one entry.
    GLO_QCL.free();
    zelk::QRT.free();
    entry(1, c.name, c.campo);
    Access_EMP.clear();
    // Every classification column is filled in every case, so picking the right one depends on the
    // entry alone.
    EMP.EMPLEADO = "E001";
    EMP.TIPO_NOM = "01";
    EMP.CLASE_NOM = "M1";
    EMP.REL_LABORAL = "IND";
    EMP.REL_SINDICAL = "SI";
    EMP.CDG_CCF = "C1";
    EMP.OFICIO = "SOL";
    EMP.TIPO_CONTRATO = "F";
    EMP.AREA = "A1";
    EMP.UBICACION = "U1";
    EMP.GRUPO = "G1";
    Access_ACU.clear();
    ACU.CONCEPTO = "0100";
    ACU.ANO = "2019";
    ACU.MES = "01";
    ACU.VALOR = 10;
    zelk::ZELK_DISRMPTOACUMES();
    ASSERT_EQ(zelk::QRT.records(), 1u);
    // Queue rows are numbered from 1.
    const auto& e = zelk::QRT.get().row(1);
    EXPECT_EQ(e.CAMPOT.clip(), c.campot);
    EXPECT_EQ(e.DESCRIPT.clip(), c.descript);
    // The step keeps its value and description in its own queue entry; the global group texts are
    // expected to be blank.
    EXPECT_EQ(GLO_RPMTO.get().clip() + GLO_DESCPMTO.get().clip() + GLO_CAMRPMTO.get().clip(), "");
  }
}

// With Area and then Depto the value is the department alone, described by the element of the
// area and department joined; two areas with department D5 share one value.
TEST_F(MonthlyTest, RowsGoToTheirMonthAndEveryQueueSumsTheSame) {
  // Only A1D5 has a description. A2D5 and A1D7 have none, which is why D7 ends blank while D5
  // keeps the text from its first row.
  add("DTR", {{"INDICE", "Area"}});
  add("DTR", {{"INDICE", "Depto"}});
  add("DTS", {{"INDICE", "Depto"}, {"CODIGO", "A1D5"}, {"DESCRIPCION", "Contabilidad"}});
  entry(2, "Area", "EMP.AREA");
  entry(1, "Depto", "EMP.DPTO");
  // Six columns from 2019/01, so they reach 2019/06; the last two rows fall one month outside at
  // either end.
  zelk::FillMonthColumns("2019", "01", 6, false);
  row("E001", "A1", "D5", "0100", "2019", "01", 100);
  row("E001", "A1", "D5", "0100", "2019", "03", 30);
  row("E002", "A2", "D5", "0100", "2019", "03", 7.25);
  row("E002", "A2", "D5", "0200", "2019", "06", 5);
  row("E003", "A1", "D7", "0100", "2019", "02", -20);
  row("E003", "A1", "D7", "0100", "2019", "07", 999);  // after the last column: nowhere
  row("E003", "A1", "D7", "0100", "2018", "12", 999);  // before the first: nowhere

  auto& qrc = zelk::QRC.get();
  ASSERT_EQ(qrc.records(), 2u);
  EXPECT_EQ(qrc.row(1).CAMPOT.clip() + "/" + qrc.row(1).DESCRIPT.clip(), "D5/Contabilidad");
  EXPECT_EQ(qrc.row(2).CAMPOT.clip() + "/" + qrc.row(2).DESCRIPT.clip(), "D7/");
  // Thirteen month slots and then the total. D5 has 100 in January, 30 + 7.25 = 37.25 in March and
  // 5 in June, which add up to 142.25.
  const zelk::MonthValues d5{100, 0, 37.25, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 142.25};
  EXPECT_EQ(qrc.row(1).GRVAL, d5);
  // One entry per value and concept: D5 with 0100, D5 with 0200 and D7 with 0100.
  EXPECT_EQ(zelk::QRCP.records(), 3u);
  // One entry per value, concept and employee. E001 and E002 share D5 and 0100, so there is one
  // more than in QRCP.
  EXPECT_EQ(zelk::QRT.records(), 4u);
  // Each entry's total is its months; each value's amounts are those of its concepts and of its
  // employees.
  std::map<std::string, zelk::MonthValues> by_concept, by_employee;
  for (const auto& e : zelk::QRCP.get().rows())
    for (std::size_t i = 0; i < 14; ++i) by_concept[e.CAMPOT.clip()][i] += e.GRVAL[i];
  for (const auto& e : zelk::QRT.get().rows()) {
    double months = 0;
    // Stops at 13 because slot 13 is the total itself.
    for (std::size_t i = 0; i < 13; ++i) months += e.GRVAL[i];
    EXPECT_DOUBLE_EQ(months, e.GRVAL[13]) << e.EMPLEADO.clip();
    for (std::size_t i = 0; i < 14; ++i) by_employee[e.CAMPOT.clip()][i] += e.GRVAL[i];
  }
  // The same amounts are reached by two routes, over concepts and over employees, so a row added
  // to one queue but not to another shows up as a difference in its month.
  for (const auto& v : qrc.rows()) {
    for (std::size_t i = 0; i < 14; ++i) {
      EXPECT_DOUBLE_EQ(by_concept[v.CAMPOT.clip()][i], v.GRVAL[i]) << v.CAMPOT.clip() << " " << i;
      EXPECT_DOUBLE_EQ(by_employee[v.CAMPOT.clip()][i], v.GRVAL[i]) << v.CAMPOT.clip() << " " << i;
    }
  }
  EXPECT_EQ(log(), std::vector<std::string>{});  // trace level 0
}

// Sends three rows: a new one, one with the same keys and one outside the columns. The first adds
// an entry to each queue, the second updates it, and the third stops after its classification
// lines and the line with its amount.
TEST_F(MonthlyTest, AtTraceLevelTwoEveryStepIsALine) {
  add("VSV", {{"IDVARIABLE", "Zelk:RptAcuMensual"}, {"VALOR", "2"}});
  entry(2, "Area", "EMP.AREA");
  entry(1, "Depto", "EMP.DPTO");
  zelk::FillMonthColumns("2019", "01", 2, false);
  row("E001", "A1", "D5", "0100", "2019", "02", 100);
  // Taken before the second row, so its lines can be checked apart from those that follow.
  const std::vector<std::string> added = log();
  row("E001", "A1", "D5", "0100", "2019", "02", 50.5);
  row("E001", "A1", "D5", "0100", "2019", "05", 1);  // a month without a column
  const std::vector<std::string> all = log();
  ASSERT_EQ(added.size(), 9u);          // seven for the row, one per level
  ASSERT_EQ(all.size(), 9u + 9u + 4u);  // a dropped row: two, and one per level
  // Only January and February have columns and no amount goes beyond the second, so VAL3 to VAL13
  // stay at 0 in both QRT lines.
  const std::string zeros12 =
      " QRT:GRVAL:VAL3  0 QRT:GRVAL:VAL4  0 QRT:GRVAL:VAL5  0 QRT:GRVAL:VAL6  0 QRT:GRVAL:VAL7  0 "
      "QRT:GRVAL:VAL8  0"
      " QRT:GRVAL:VAL9  0 QRT:GRVAL:VAL10 0 QRT:GRVAL:VAL11 0 QRT:GRVAL:VAL12 0 QRT:GRVAL:VAL13 0";
  EXPECT_EQ(added[0], " Inicia rompimiento para empleado E001");
  EXPECT_EQ(added[1], " QCL para empleado E001 loc:campoO EMP:AREA Clip(qcl:campo) EMP:AREA LOC:CAMPOT A1");
  // The field expression grows with each level, while the value is replaced: A1 at the first
  // level, D5 at the second.
  EXPECT_EQ(added[2],
            " QCL para empleado E001 loc:campoO EMP:AREA&EMP:DPTO Clip(qcl:campo) EMP:DPTO LOC:CAMPOT D5");
  EXPECT_EQ(
      added[3],
      " Para empleado E001 QRT LOC:CAMPOT D5 GLO:DESCPMTO  ACU:CONCEPTO 0100 CPT:DESCRIPCION Concepto 0100"
      " ACU:EMPLEADO E001 PERIODO ACU 201902 VALOR 100 PERIODO 201902");
  // February is the second column, hence position 2, and the amount appears in VAL2 and in the
  // total.
  EXPECT_EQ(added[4],
            " ADD QRT CAMPO D5 CONCEPTO 0100 QRT:DESCRIPT  EMPLEADO E001 PERIODO ACU 201902 PERIODO 201902"
            " POSICION 2 VALOR 100 QRT:GRVAL:VAL1  0 QRT:GRVAL:VAL2  100" +
                zeros12 + " QRT:GRVAL:TOTAL 100");
  EXPECT_EQ(added[5],
            " Para empleado E001 GRABA QRC LOC:CAMPOT D5 LOC:DESCPMTO  PERIODO ACU 201902 VALOR 100");
  // Only the first 72 characters are compared, up to the middle of the position label; the amounts
  // that follow are not checked here.
  EXPECT_EQ(added[6].substr(0, 72),
            " ADD QRC CAMPO D5 DESCRIPCION  PERIODO ACU 201902 PERIODO 201902 POSICIO");
  EXPECT_EQ(added[7],
            " Para empleado E001 GRABA QRCP LOC:CAMPOT D5 ACU:CONCEPTO 0100 CPT:DESCRIPCION Concepto 0100"
            " PERIODO ACU 201902 VALOR 100 PERIODO 201902");
  EXPECT_EQ(added[8].substr(0, 34), " ADD QRCP CAMPO D5 CONCEPTO 0100 D");
  // Index 13 is the fifth line of the second row, after the nine lines of the first. The entry
  // already existed, so it is a PUT, and VAL2 and the total become 100 + 50.5 = 150.5.
  EXPECT_EQ(all[13],
            " PUT QRT CAMPO D5 CONCEPTO 0100 QRT:DESCRIPT  EMPLEADO E001 PERIODO ACU 201902 PERIODO 201902"
            " POSICION 2 VALOR 50.5 QRT:GRVAL:VAL1  0 QRT:GRVAL:VAL2  150.5" +
                zeros12 + " QRT:GRVAL:TOTAL 150.5");
  // For May 2019 there is no matching column, so the final period is blank and the line ends at
  // its label. Being the last line, it also shows that no ADD or PUT followed.
  EXPECT_EQ(
      all.back(),
      " Para empleado E001 QRT LOC:CAMPOT D5 GLO:DESCPMTO  ACU:CONCEPTO 0100 CPT:DESCRIPCION Concepto 0100"
      " ACU:EMPLEADO E001 PERIODO ACU 201905 VALOR 1 PERIODO");
}

}  // namespace
