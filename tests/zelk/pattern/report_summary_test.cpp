// The summary queue: one entry per key in key order whatever the arrival order, descriptive
// fields from the group's first row, sums in double precision; every entry emitted once.
#include "zelk/report_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rt/registry.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk_test_support.h"

namespace {

// ANO, MES and EMPLEADO form the key, DESCRIPCION is kept from the first row of a key, and the
// four REAL fields are sums that start at zero.
struct Entry {
  using Self = Entry;
  rt::CString<5> ANO;
  rt::CString<3> MES;
  rt::CString<21> EMPLEADO;
  rt::String<30> DESCRIPCION;
  rt::REAL HORAS = 0, DEVENG = 0, DEDUCC = 0, NETO = 0;
  static const rt::RecordLayout& layout() {
    // The prefix given here is the one the bound names carry, as in "QLOC:EMPLEADO". The sums
    // stand in the same order as the list of values in accumulate.
    static const rt::RecordLayout l{"QLOC",
                                    {RT_F(ANO), RT_F(MES), RT_F(EMPLEADO), RT_F(DESCRIPCION), RT_F(HORAS),
                                     RT_F(DEVENG), RT_F(DEDUCC), RT_F(NETO)}};
    return l;
  }
};

// Year and month come before the employee, so the entries run period by period even when the rows
// arrive employee by employee.
const rt::Key<Entry>& key() {
  static const rt::Key<Entry> k{&Entry::ANO, &Entry::MES, &Entry::EMPLEADO};
  return k;
}

struct Row {
  const char *ano, *mes, *emp, *desc;
  double horas, deveng, deducc;
};

// The first function fills the key fields by which the entry is found, the second fills what only
// a new entry takes. The net is worked out per row and summed like the others: 100 - 0, then 0.1 -
// 0.2, give 99.9 for the key that comes twice.
void accumulate(rt::Queue<Entry>& q, const Row& r) {
  zelk::AccumulateSummary(
      q, key(),
      [&](Entry& e) {
        e.ANO = r.ano;
        e.MES = r.mes;
        e.EMPLEADO = r.emp;
      },
      [&](Entry& e) { e.DESCRIPCION = r.desc; }, {r.horas, r.deveng, r.deducc, r.deveng - r.deducc});
}

// Each entry becomes one line of text, so a single comparison checks order, description and sums
// together. std::to_string writes six decimals, which hides the tiny remainders of double sums
// such as 100 + 0.1.
std::vector<std::string> emitted(rt::Queue<Entry>& q) {
  std::vector<std::string> out;
  zelk::EmitSummaryRows(q, [&](const Entry& e) {
    out.push_back(e.ANO.str() + "/" + e.MES.str() + "/" + e.EMPLEADO.str() + " " + e.DESCRIPCION.clip() +
                  " " + std::to_string(e.HORAS) + " " + std::to_string(e.DEVENG) + " " +
                  std::to_string(e.DEDUCC) + " " + std::to_string(e.NETO));
  });
  return out;
}

TEST(SummaryQueue, OneEntryPerKeyInKeyOrderWithTheFirstRowsDescription) {
  rt::Queue<Entry> q;
  // Employee by employee, as a report by employee reads them; the same key comes back later.
  const Row rows[] = {{"2024", "02", "E001", "Febrero", 1, 100, 0},
                      {"2024", "01", "E001", "Enero", 2, 0, 30},
                      {"2024", "01", "E002", "Enero", 4, 50, 0},
                      {"2024", "02", "E001", "Otra", 0.25, 0.1, 0.2},
                      {"2023", "12", "E002", "Diciembre", 8, 10, 0}};
  // The first and fourth rows share the key 2024/02/E001: hours 1 + 0.25 make 1.25, and "Otra" is
  // dropped for "Febrero". The 2023 row arrives last and is emitted first.
  for (const Row& r : rows) accumulate(q, r);
  EXPECT_EQ(emitted(q), (std::vector<std::string>{
                            "2023/12/E002 Diciembre 8.000000 10.000000 0.000000 10.000000",
                            "2024/01/E001 Enero 2.000000 0.000000 30.000000 -30.000000",
                            "2024/01/E002 Enero 4.000000 50.000000 0.000000 50.000000",
                            "2024/02/E001 Febrero 1.250000 100.100000 0.200000 99.900000",
                        }));
  // Emitting leaves the queue as it is, and the buffer on the last entry read.
  EXPECT_EQ(q.records(), 4u);
  EXPECT_EQ(q.buffer.ANO.str(), "2024");
  EXPECT_EQ(q.buffer.MES.str(), "02");
}

TEST(SummaryQueue, AnEmptyQueueEmitsNothingAndKeepsAClearedBuffer) {
  rt::Queue<Entry> q;
  EXPECT_TRUE(emitted(q).empty());
  EXPECT_EQ(q.buffer.ANO.str(), "");
  EXPECT_EQ(q.buffer.HORAS, 0);
}

TEST(SummaryQueue, FieldsAreBoundUnderTheirNames) {
  rt::Queue<Entry> q;
  rt::Bindings vars;
  // The bound variables are owned here, so this vector has to live as long as they are looked up
  // through vars.
  std::vector<std::unique_ptr<rt::FieldVar>> keep;
  zelk::bind_queue_fields(vars, q, keep);
  // The row is added after the binding, so the values found below show that the variables follow
  // the queue's buffer and are no copy from the moment of binding.
  accumulate(q, {"2024", "01", "E001", "Enero", 2, 0, 30});
  ASSERT_NE(vars.find("QLOC:EMPLEADO"), nullptr);
  EXPECT_EQ(vars.find("QLOC:EMPLEADO")->text(), "E001");
  // Names are found whatever their case; the net is 0 - 30.
  EXPECT_EQ(vars.find("qloc:neto")->real(), -30);
}

TEST(SummaryValues, SplitByConceptType) {
  rt::Decimal<11, 2> dev, ded, net;
  // Type "1" is an earning: it goes to the first amount and, with its sign, to the net. The value
  // is rounded to the two decimals of the fields, not cut.
  zelk::split_value("1", 1234.565, dev, ded, net);
  EXPECT_EQ(dev.fixed_text(), "1234.57");
  EXPECT_EQ(ded.fixed_text(), "0.00");
  EXPECT_EQ(net.fixed_text(), "1234.57");
  // The same three variables are used again on purpose: the 1234.57 left in the earnings must be
  // set back to zero by the call.
  zelk::split_value("", 80.4, dev, ded, net);  // a missing concept: a deduction
  EXPECT_EQ(dev.fixed_text(), "0.00");
  EXPECT_EQ(ded.fixed_text(), "80.40");
  EXPECT_EQ(net.fixed_text(), "-80.40");
}

TEST(GroupingRule, TheSignNegatesOnlyTheValueAndAPercentageAboveZeroScalesBoth) {
  // In these cases each sign but "+" negates, the blank and the empty one included. For "*" with
  // 25, -40 turns to 40 and a quarter of it is 10, while 8 hours become 2 with no change of sign.
  // A percentage of 0 or -20 leaves the size alone.
  struct Case {
    const char* signo;
    double porcent, valor, horas, valor_after, horas_after;
  } cases[] = {
      {"+", 0, 200, 8, 200, 8},  {"-", 50, 200, 8, -100, 4}, {"", 0, 200, 8, -200, 8},
      {" ", 100, 10, 2, -10, 2}, {"+", -20, 200, 8, 200, 8}, {"*", 25, -40, 8, 10, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.signo + "' " + std::to_string(c.porcent));
    // The rule takes its sign and percentage from the global CAD buffer, so both are set anew for
    // each case.
    vord55::CAD.SIGNO = c.signo;
    vord55::CAD.PORCENT = c.porcent;
    // The value is changed in place through this variable, while the hours come back as the
    // result.
    rt::REAL valor = c.valor;
    EXPECT_DOUBLE_EQ(zelk::apply_grouping_line(valor, c.horas), c.horas_after);
    EXPECT_DOUBLE_EQ(valor, c.valor_after);
  }
}

// The run's payroll reads each period as read_period does, whatever the order the rows ask for
// them in, a missing period included; a period that could not be read is asked again.
class RunPayrollTest : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // Only periods 01 to 03 exist, so the "09" asked for below is the missing one.
    for (const char* prd : {"01", "02", "03"})
      add("CPR", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "01"}, {"ANO", "2024"}, {"MES", "01"}, {"PERIODO", prd},
                  {"DESCRIPCION", std::string("Quincena ") + prd}, {"F_INI", "2024-01-" + std::string(prd)}});
    vord55::GLO_TIPO_NOM = "01";
    vord55::GLO_CLASE_NOM = "01";
    zelk::GLO_SINNOM = 0;
    ASSERT_TRUE(vord55::Access_CPR.Open());
  }
  void TearDown() override {
    vord55::Access_CPR.Close();
    ModuleTest::TearDown();
  }
  // The buffer after a read: found, description, first day.
  static std::string buffer(bool found) {
    return std::to_string(found) + " " + vord55::CPR.DESCRIPCION.str() + " " + std::to_string(vord55::CPR.F_INI);
  }
};

TEST_F(RunPayrollTest, PeriodsAreReadAsByTheMemoInAnyOrder) {
  zelk::RunPayroll payroll;
  // Each way of reading has its own memo, so neither can answer from what the other has fetched.
  rt::data::FetchMemo<vord55::CPR_Record> fast, plain;
  // The order goes forward, back and twice in a row to the same period, for found and missing
  // periods alike.
  const char* asked[] = {"01", "02", "09", "03", "01", "02", "09", "03", "02", "01", "03", "03", "09", "09", "01"};
  for (const char* prd : asked) {
    // The rows of SetUp give no MENSAJE, so this text would survive a read that set only some of
    // the fields.
    vord55::CPR.MENSAJE = "left over";
    const std::string expected = buffer(zelk::read_period("2024", "01", prd, plain));
    vord55::CPR.MENSAJE = "left over";
    EXPECT_EQ(buffer(payroll.read_period(vord55::CPR, "2024", "01", prd, fast)), expected) << prd;
    EXPECT_EQ(vord55::CPR.MENSAJE.str(), "") << prd;  // the whole buffer, cleared or read
  }
  EXPECT_TRUE(payroll.read_period(vord55::CPR, "2024", "01", "02", fast));
  EXPECT_EQ(vord55::CPR.DESCRIPCION.str(), "Quincena 02");
}

TEST_F(RunPayrollTest, APeriodThatCouldNotBeReadIsAskedAgain) {
  zelk::RunPayroll payroll;
  rt::data::FetchMemo<vord55::CPR_Record> periods;
  EXPECT_TRUE(payroll.read_period(vord55::CPR, "2024", "01", "01", periods));
  // With the table renamed the read of 02 fails, although 01 was read before. The failure must not
  // be remembered as a missing period, or the same question would still be refused once the table
  // is back.
  ASSERT_TRUE(db->exec("ALTER TABLE CPR RENAME TO CPR_OLD").ok());
  EXPECT_FALSE(payroll.read_period(vord55::CPR, "2024", "01", "02", periods));
  ASSERT_TRUE(db->exec("ALTER TABLE CPR_OLD RENAME TO CPR").ok());
  EXPECT_TRUE(payroll.read_period(vord55::CPR, "2024", "01", "02", periods));
  EXPECT_EQ(vord55::CPR.DESCRIPCION.str(), "Quincena 02");
  EXPECT_TRUE(payroll.read_period(vord55::CPR, "2024", "01", "01", periods));
  EXPECT_EQ(vord55::CPR.DESCRIPCION.str(), "Quincena 01");
}

TEST_F(RunPayrollTest, OtherPayrollsAreThoseOfAnotherTypeOrClassUnlessEveryPayrollIsAsked) {
  vord55::ACU.TIPO_NOM = "01";
  vord55::ACU.CLASE_NOM = "02";
  // The type is the same and the class differs, which is enough to make it another payroll.
  EXPECT_TRUE(zelk::RunPayroll().other(vord55::ACU));
  EXPECT_EQ(zelk::RunPayroll().other(vord55::ACU), zelk::other_payroll());
  vord55::ACU.CLASE_NOM = "01";
  EXPECT_FALSE(zelk::RunPayroll().other(vord55::ACU));
  vord55::ACU.CLASE_NOM = "02";
  zelk::GLO_SINNOM = 1;
  EXPECT_FALSE(zelk::RunPayroll().other(vord55::ACU));
  EXPECT_EQ(zelk::RunPayroll().other(vord55::ACU), zelk::other_payroll());
  // The flag is global and outlives the test, so it is put back.
  zelk::GLO_SINNOM = 0;
}

}  // namespace
