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

}  // namespace
