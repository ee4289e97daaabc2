// A run's memo of fetched rows: the first fetch of a key reads the database, later ones give the
// same row without it; a missing key stays missing and leaves the buffer; failures are not kept.
#include "rt/data/fetch_memo.h"

#include <gtest/gtest.h>

#include "support/temp.h"
#include "vord55/fixture.h"
#include "vord55/vord55.h"

namespace {

using namespace vord55;

TEST(FetchMemo, GivesEachKeysRowAsFirstReadAndRemembersMisses) {
  const std::string dir = testsupport::temp_dir();
  Fixture db(dir + "/memo.db");
  ASSERT_TRUE(db.add("EMP", {{"EMPLEADO", "E1"}, {"APELLIDO", "Sosa"}, {"NOMBRE", "Eva"}}).ok());
  ASSERT_TRUE(db.add("EMP", {{"EMPLEADO", "E2"}, {"APELLIDO", "Paz"}, {"NOMBRE", "Ana"}}).ok());
  ASSERT_TRUE(Access_EMP.UseFile().ok());
  rt::data::FetchMemo<EMP_Record> memo;
  auto fetch = [&](const char* code) {
    Access_EMP.clear();
    EMP.EMPLEADO = code;
    EMP.NOMBRE = "buffer";
    return memo.Fetch(Access_EMP, EMP_EMPLLAVE);
  };
  ASSERT_TRUE(fetch("E1").ok());
  EXPECT_EQ(EMP.APELLIDO.clip(), "Sosa");
  ASSERT_TRUE(db.exec("UPDATE EMP SET APELLIDO = 'Otro' WHERE EMPLEADO = 'E1'; DELETE FROM EMP WHERE EMPLEADO = 'E2'").ok());
  ASSERT_TRUE(fetch("E1").ok());  // as read the first time
  EXPECT_EQ(EMP.APELLIDO.clip(), "Sosa");
  EXPECT_EQ(EMP.NOMBRE.clip(), "Eva");
  ASSERT_TRUE(fetch("E1   ").ok());  // the same key as the database compares it
  EXPECT_EQ(EMP.APELLIDO.clip(), "Sosa");

  rt::data::Status missing = fetch("E9");
  EXPECT_EQ(missing.code, rt::data::kRecordNotFound);
  EXPECT_EQ(EMP.NOMBRE.clip(), "buffer");
  ASSERT_TRUE(db.add("EMP", {{"EMPLEADO", "E9"}, {"APELLIDO", "Luz"}}).ok());
  EXPECT_EQ(fetch("E9").code, rt::data::kRecordNotFound);  // a miss is remembered for the run
  EXPECT_EQ(EMP.NOMBRE.clip(), "buffer");

  // A failure is not remembered: the next fetch asks again.
  ASSERT_TRUE(db.exec("ALTER TABLE EMP RENAME TO EMP_OLD").ok());
  EXPECT_FALSE(fetch("E2").ok());
  ASSERT_TRUE(db.exec("ALTER TABLE EMP_OLD RENAME TO EMP").ok());
  EXPECT_EQ(fetch("E2").code, rt::data::kRecordNotFound);  // deleted meanwhile: read anew
  memo.clear();
  ASSERT_TRUE(fetch("E1").ok());
  EXPECT_EQ(EMP.APELLIDO.clip(), "Otro");
}

// A walk's rows in key order: a row of the same key as the one before reads nothing and leaves the
// buffer as it is; a missing key clears it; a failure is asked again on the next row.
TEST(FetchMemo, ForARowReadsOnlyWhenTheKeyChangesFromTheRowBefore) {
  const std::string dir = testsupport::temp_dir();
  Fixture db(dir + "/rows.db");
  ASSERT_TRUE(db.add("EMP", {{"EMPLEADO", "E1"}, {"APELLIDO", "Sosa"}}).ok());
  ASSERT_TRUE(Access_EMP.UseFile().ok());
  rt::data::FetchMemo<EMP_Record> memo;
  int keys_set = 0;
  auto row = [&](const std::string& code) {
    return memo.FetchForRow(Access_EMP, EMP_EMPLLAVE, code, [&] {
      ++keys_set;
      EMP.EMPLEADO = code;
    });
  };
  ASSERT_TRUE(row("E1"));
  EMP.NOMBRE = "kept";  // nothing else sets the buffer in a walk: a same-key row leaves it
  ASSERT_TRUE(row("E1"));
  EXPECT_EQ(keys_set, 1);
  EXPECT_EQ(EMP.NOMBRE.clip(), "kept");

  EMP.APELLIDO = "other";
  EXPECT_FALSE(row("E9"));
  EXPECT_EQ(EMP.APELLIDO.clip(), "");  // not there: the buffer is cleared
  EXPECT_FALSE(row("E9"));
  EXPECT_EQ(keys_set, 2);

  ASSERT_TRUE(db.exec("ALTER TABLE EMP RENAME TO EMP_OLD").ok());
  EXPECT_FALSE(row("E2"));
  ASSERT_TRUE(db.exec("ALTER TABLE EMP_OLD RENAME TO EMP").ok());
  ASSERT_TRUE(db.add("EMP", {{"EMPLEADO", "E2"}, {"APELLIDO", "Paz"}}).ok());
  ASSERT_TRUE(row("E2"));  // the failure was not kept: asked again
  EXPECT_EQ(EMP.APELLIDO.clip(), "Paz");
  EXPECT_EQ(keys_set, 4);

  memo.ForgetRow();  // a new walk reads its first row whatever the last one was
  ASSERT_TRUE(row("E2"));
  EXPECT_EQ(keys_set, 5);
}

}  // namespace
