#include "lists/key_rows.h"

#include <gtest/gtest.h>

#include "list_fixture.h"
#include "rt/browse.h"
#include "vord55/tables_payroll.h"

namespace {

using liststest::ListTest;
using Key = std::vector<std::string>;

std::vector<Key> keys(const std::vector<rt::BrowseRow>& rows) {
  std::vector<Key> out;
  for (auto& r : rows) out.push_back(r.key);
  return out;
}

// The rows read from the database page by page must be exactly those of the same rows held in
// memory, for every kind of key a browse hands over: whole, a prefix, between rows, past either end.
TEST_F(ListTest, PagesReadByKeyAgreeWithTheSameRowsInMemory) {
  // The periods of payroll 01/01, by the key after the payroll: year, month, period.
  rt::MemoryRowSource memory;
  for (const char* y : {"2023", "2024"})
    for (int m = 1; m <= 12; ++m)
      for (const char* p : {"01", "02"}) {
        char mm[3];
        std::snprintf(mm, sizeof mm, "%02d", m);
        if ((std::string(y) == "2023" && m == 12) || (std::string(y) == "2024" && m <= 6))
          memory.add({{y, mm, p}, {}});
      }
  vord55::CPR_Record scratch;
  lists::KeyRowSource db_rows(vord55::CPR_Record::table(), vord55::CPR_CPRLLAVE, {"01", "01"}, {}, &scratch);
  const Key probes[] = {{},
                        {"2024"},
                        {"2024", "03"},
                        {"2024", "03", "02"},
                        {"2024", "03", "015"},
                        {"2023", "12", "01"},
                        {"2022"},
                        {"2025"},
                        {"2024", "06", "02"},
                        {"2024 ", "03"},
                        {"20235"}};
  for (const Key& k : probes) {
    for (std::size_t n : {1u, 3u, 40u}) {
      SCOPED_TRACE(::testing::PrintToString(k) + " x" + std::to_string(n));
      EXPECT_EQ(keys(db_rows.read_from(k, n)), keys(memory.read_from(k, n)));
      EXPECT_EQ(keys(db_rows.read_after(k, n)), keys(memory.read_after(k, n)));
      EXPECT_EQ(keys(db_rows.read_before(k, n)), keys(memory.read_before(k, n)));
    }
  }
  EXPECT_EQ(memory.size(), 14u);
  EXPECT_TRUE(db_rows.status().ok());
  // another payroll's periods are never among them
  lists::KeyRowSource other(vord55::CPR_Record::table(), vord55::CPR_CPRLLAVE, {"02", "01"}, {}, &scratch);
  EXPECT_EQ(keys(other.read_from({}, 40)),
            (std::vector<Key>{{"2024", "01", "01"}, {"2024", "02", "01"}, {"2024", "03", "01"}}));
  EXPECT_TRUE(other.read_before({"2024"}, 40).empty());
}

TEST_F(ListTest, LoadReadsOnlyTheExactRowIntoTheScratchBuffer) {
  vord55::EMP_Record scratch;
  vord55::EMP.EMPLEADO = "E005";
  lists::KeyRowSource rows(vord55::EMP_Record::table(), vord55::EMP_EMPLLAVE, {}, {}, &scratch);
  EXPECT_TRUE(rows.load({"E150"}));
  EXPECT_EQ(scratch.APELLIDO.str(), "Apellido 150");
  EXPECT_FALSE(rows.load({"E151"}));
  EXPECT_EQ(vord55::EMP.EMPLEADO.str(), "E005");  // the thread's buffer is never touched
  EXPECT_EQ(vord55::EMP.APELLIDO.str(), "");
}

TEST_F(ListTest, AReadThatFailsIsHandedToTheErrorHandler) {
  vord55::AGC_Record scratch;
  lists::KeyRowSource rows(vord55::AGC_Record::table(), vord55::AGC_AGCLLAVE, {}, {}, &scratch);
  ASSERT_EQ(rows.read_from({}, 5).size(), 3u);
  int told = 0;
  rows.set_error_handler([&](const rt::data::Status&) { ++told; });
  ASSERT_TRUE(db->exec("DROP TABLE AGC").ok());
  EXPECT_TRUE(rows.read_after({"A001"}, 5).empty());
  EXPECT_FALSE(rows.status().ok());
  EXPECT_EQ(told, 1);
}

}  // namespace
