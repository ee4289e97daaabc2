// O_CNSHSL: the salary history entry in force today for the employee in the EMP buffer.
#include <gtest/gtest.h>

#include "pasko/pasko.h"
#include "rt/date.h"
#include "support/pasko_fixture.h"
#include "vord55/tables_payroll.h"

namespace pasko {
namespace {

// Employee 100 has a past, a current and a future entry. Employee 1000 shares the prefix and has a
// later start than 100's current entry, so a prefix match would return 7777 instead of 3000.
class SalaryTest : public pasko_test::PaskoTest {
 protected:
  void SetUp() override {
    PaskoTest::SetUp();
    struct H {
      const char *employee, *from, *salary, *percent;
    } rows[] = {{"100", "2020-01-01", "1000", "0"},
                {"100", "2023-06-01", "3000", "30"},
                {"100", "2999-01-01", "9000", "0"},  // not yet in force
                {"1000", "2024-01-01", "7777", "0"}};
    for (const H& h : rows)
      ASSERT_TRUE(db->add("HSL", {{"EMPLEADO", h.employee},
                                  {"F_INICIAL", h.from},
                                  {"SALARIO", h.salary},
                                  {"PORCENTAJE", h.percent}})
                      .ok());
  }
};

TEST_F(SalaryTest, TheEntryInForceTodayFillsTheBuffer) {
  // Both buffers are cleared first, so what HSL holds afterwards can only come from the call.
  rt::clear_record(vord55::EMP);
  vord55::EMP.EMPLEADO = "100";
  rt::clear_record(vord55::HSL);
  EXPECT_EQ(O_CNSHSL(), 0);
  EXPECT_EQ(vord55::HSL.SALARIO, 3000);
  EXPECT_EQ(vord55::HSL.PORCENTAJE, 30);
  EXPECT_EQ(vord55::HSL.F_INICIAL, rt::date_from_ymd(2023, 6, 1));
  EXPECT_EQ(vord55::HSL.EMPLEADO, "100");
}

// Return code 1 means no entry and 2 a failed read. The 55 is a marker: it must survive when
// nothing is found. "10" is a prefix of "100" and must not match it.
TEST_F(SalaryTest, AnEmployeeWithoutHistoryLeavesTheBuffer) {
  vord55::HSL.SALARIO = 55;
  for (const char* employee : {"200", "10", ""}) {
    vord55::EMP.EMPLEADO = employee;
    EXPECT_EQ(O_CNSHSL(), 1) << employee;
    EXPECT_EQ(vord55::HSL.SALARIO, 55) << employee;
  }
  exec("DROP TABLE HSL");
  vord55::EMP.EMPLEADO = "100";
  EXPECT_EQ(O_CNSHSL(), 2);
  // One report in total, so the three lookups without a result reported nothing.
  EXPECT_EQ(reports().size(), 1u);
}

}  // namespace
}  // namespace pasko
