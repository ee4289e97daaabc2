// O_CARGARCAD and O_CARGARCPR (every grouping line and every payroll period, in key order, each
// replacing its queue) and ODRIVERPEGAR.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "pasko/pasko.h"
#include "rt/date.h"
#include "support/pasko_fixture.h"
#include "vord55/vord55.h"

namespace pasko {
namespace {

// The loaders fill global queues, so both are freed after each test, before the base closes the
// database.
class LoadersTest : public pasko_test::PaskoTest {
 protected:
  void TearDown() override {
    vord55::GLO_QCAD.free();
    vord55::GLO_QCPR.free();
    PaskoTest::TearDown();
  }
};

// The rows are inserted out of key order on purpose: V2 comes before V1, and payroll 02 before 01.
// Insertion order would therefore fail the comparisons below.
TEST_F(LoadersTest, TheQueuesHoldEveryRowInKeyOrder) {
  for (auto [g, c, porcent] : {std::tuple{"V2", "0001", "50"}, {"V1", "0002", "100"}, {"V1", "0001", "25.5"}})
    ASSERT_TRUE(
        db->add("CAD", {{"AGRUPACION", g}, {"CONCEPTO", c}, {"SIGNO", "-"}, {"PORCENT", porcent}}).ok());
  for (auto [t, a, m] : {std::tuple{"02", "2024", "01"}, {"01", "2024", "02"}, {"01", "2023", "12"}})
    ASSERT_TRUE(db->add("CPR", {{"TIPO_NOM", t},
                                {"CLASE_NOM", "01"},
                                {"ANO", a},
                                {"MES", m},
                                {"PERIODO", "01"},
                                {"DESCRIPCION", std::string(a) + m},
                                {"F_INI", "2024-01-01"}})
                    .ok());
  vord55::GLO_QCAD.with([](auto& q) {  // whatever was there before goes
    q.buffer.AGRUPACION = "OLD";
    q.add();
  });
  O_CARGARCAD();
  O_CARGARCPR();
  std::vector<std::string> cad, cpr;
  vord55::GLO_QCAD.with([&](auto& q) {
    // std::to_string writes six decimals, so the stored "25.5" is expected as "25.500000".
    for (const auto& r : q.rows())
      cad.push_back(r.AGRUPACION.str() + r.CONCEPTO.str() + r.SIGNO.str() + std::to_string(r.PORCENT));
  });
  vord55::GLO_QCPR.with([&](auto& q) {
    for (const auto& r : q.rows())
      cpr.push_back(r.TIPO_NOM.str() + "/" + r.DESCRIPCION.str() + "/" + std::to_string(r.F_INI));
  });
  EXPECT_EQ(cad, (std::vector<std::string>{"V10001-25.500000", "V10002-100.000000", "V20001-50.000000"}));
  // F_INI is held as a day number, so the expected text is built from the same date conversion.
  const std::string jan = std::to_string(rt::date_from_ymd(2024, 1, 1));
  EXPECT_EQ(cpr, (std::vector<std::string>{"01/202312/" + jan, "01/202402/" + jan, "02/202401/" + jan}));
  EXPECT_TRUE(reports().empty());
}

TEST_F(LoadersTest, ATableThatCannotBeReadIsToldAndLeavesItsQueueEmpty) {
  // A first successful load puts one row in the queue. Only then does a count of 0 after the table
  // is dropped prove that the failed load emptied it, rather than that it had never been filled.
  ASSERT_TRUE(db->add("CPR", {{"TIPO_NOM", "01"}, {"ANO", "2024"}}).ok());
  O_CARGARCPR();
  ASSERT_EQ(vord55::GLO_QCPR.records(), 1u);
  exec("DROP TABLE CPR");
  O_CARGARCPR();
  EXPECT_EQ(vord55::GLO_QCPR.records(), 0u);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].find("No se pudo cargar el calendario de nomina"), std::string::npos)
      << reports()[0];
}

// "||" is the standard SQL operator for joining strings.
TEST_F(LoadersTest, TheDriversOperatorIsTheDatabasesOwn) {
  EXPECT_EQ(ODRIVERPEGAR(""), "||");
}

}  // namespace
}  // namespace pasko
