// The payroll schema on a PostgreSQL server: fixtures in schemas of their own, and a database
// copied into the server. Skipped unless ZELK_TEST_PG holds a connection string.
#include <gtest/gtest.h>

#include <cstdlib>

#include "rt/data/connection.h"
#include "rt/date.h"
#include "support/temp.h"
#include "vord55/demo.h"
#include "vord55/fixture.h"
#include "vord55/schema.h"
#include "vord55/vord55.h"

namespace {

using rt::data::Status;
using rt::data::Step;

// Gives null both for an unset variable and for an empty one, so each of the two means that the
// tests are skipped.
const char* server() {
  const char* s = std::getenv("ZELK_TEST_PG");
  return s && *s ? s : nullptr;
}

// Runs a counting statement over a connection of its own, so neither the thread's connection nor
// the configured database has a say in the result. Every failure gives -1, which no real count can
// equal, so the caller's comparison fails as well.
long count(const rt::data::Settings& where, const std::string& sql) {
  Status st;
  auto c = rt::data::open_connection(where, st);
  EXPECT_TRUE(c) << st.message();
  if (!c) return -1;
  auto cur = c->prepare(sql, st);
  EXPECT_TRUE(cur) << st.message();
  if (!cur || cur->step() != Step::Row) return -1;
  return static_cast<long>(cur->column_int(0));
}

TEST(ServerFixture, EachFixtureHasASchemaOfItsOwnThatGoesWithIt) {
  if (!server()) GTEST_SKIP() << "ZELK_TEST_PG is not set: no PostgreSQL server to test against";
  auto a = vord55::Fixture::on_server(server());
  ASSERT_TRUE(a->ok()) << a->status().message();
  ASSERT_TRUE(a->add("CPT", {{"CONCEPTO", "0001"}, {"DESCRIPCION", "Sueldo"}}).ok());
  // The last argument keeps this fixture from configuring the data layer, which stays on the first
  // one.
  auto b = vord55::Fixture::on_server(server(), {}, false);
  ASSERT_TRUE(b->ok()) << b->status().message();
  EXPECT_NE(a->path(), b->path());
  // The first fixture already holds one CPT row, so 0 here shows that the two schemas do not share
  // the table.
  EXPECT_EQ(count(b->settings(), "SELECT COUNT(*) FROM CPT"), 0);

  // The data layer reads the first one (the second did not configure it).
  vord55::Access_CPT.clear();
  // The key goes into the record's buffer and fetch fills the same buffer. As it was cleared just
  // before, the description compared below can only come from the database.
  vord55::CPT.CONCEPTO = "0001";
  ASSERT_TRUE(vord55::Access_CPT.fetch(vord55::CPT_CPTLLAVE).ok()) << vord55::Access_CPT.status().message();
  EXPECT_EQ(vord55::CPT.DESCRIPCION.str(), "Sueldo");
  Status st;
  auto conn = rt::data::thread_connection(st);
  ASSERT_TRUE(conn) << st.message();
  EXPECT_TRUE(vord55::check_schema(*conn).ok());
  // The handle and the thread's connection are given up before the first fixture is destroyed, so
  // this test no longer holds a connection to a schema that is about to go.
  conn.reset();
  rt::data::close_thread_connection();
  vord55::Access_CPT.reset_walk();

  // Copied first, because the reset on the next line destroys the object that path() belongs to.
  const std::string gone = a->path();
  a.reset();
  auto c = rt::data::open_connection({rt::data::Kind::PostgreSQL, gone, {}}, st);
  EXPECT_FALSE(c);
  EXPECT_EQ(st.code, rt::data::kFileNotFound) << st.message();
  // The configuration outlives the test, so it is taken off the server for the tests that follow.
  rt::data::configure(rt::data::Kind::SQLite, "");
}

TEST(ServerFixture, ACopiedDatabaseKeepsEveryValueAndReplacesTheOldTablesWhole) {
  if (!server()) GTEST_SKIP() << "ZELK_TEST_PG is not set: no PostgreSQL server to test against";
  std::string dir = testsupport::temp_dir();
  {
    // The block ends the source fixture before the copy, which then opens the file by its path
    // alone.
    vord55::Fixture src(dir + "/src.db", {}, false);
    ASSERT_TRUE(src.ok()) << src.status().message();
    // Texts that the copy must escape, an exact real, a date and no date.
    ASSERT_TRUE(src.add("EMP", {{"EMPLEADO", "E1"},
                                {"APELLIDO", "Tab\tNueva\nlínea \\N \\ fin"},
                                {"NOMBRE", "Ñandú 'x'"},
                                {"F_INGRESO", "2020-02-29"}})
                    .ok());
    // No F_INGRESO is given here. After the copy it has to read as 0, the value for no date.
    ASSERT_TRUE(src.add("EMP", {{"EMPLEADO", "E2"}, {"APELLIDO", ""}}).ok());
    ASSERT_TRUE(
        src.add("ACU",
                {{"EMPLEADO", "E1"}, {"CONCEPTO", "0001"}, {"VALOR", "0.1"}, {"HORAS", "-1234567.891"}})
            .ok());
  }
  auto dst = vord55::Fixture::on_server(server(), {}, false);
  ASSERT_TRUE(dst->ok()) << dst->status().message();
  ASSERT_TRUE(dst->add("CPT", {{"CONCEPTO", "9999"}}).ok());  // replaced by the copy
  std::uint64_t rows = 0;
  Status st = vord55::copy_database(dir + "/src.db", dst->settings(), &rows);
  ASSERT_TRUE(st.ok()) << st.message();
  // Two rows of EMP and one of ACU.
  EXPECT_EQ(rows, 3u);
  // The source has no CPT rows, so the row 9999 must be gone: a table that is empty in the source
  // is emptied too, not skipped or merged.
  EXPECT_EQ(count(dst->settings(), "SELECT COUNT(*) FROM CPT"), 0);
  EXPECT_EQ(count(dst->settings(), "SELECT COUNT(*) FROM ACU WHERE VALOR = 0.1 AND HORAS = -1234567.891"), 1);

  ASSERT_TRUE(rt::data::configure(rt::data::Kind::PostgreSQL, dst->path()).ok());
  vord55::Access_EMP.clear();
  vord55::EMP.EMPLEADO = "E1";
  ASSERT_TRUE(vord55::Access_EMP.fetch(vord55::EMP_EMPLLAVE).ok()) << vord55::Access_EMP.status().message();
  EXPECT_EQ(vord55::EMP.APELLIDO.str(), "Tab\tNueva\nlínea \\N \\ fin");
  EXPECT_EQ(vord55::EMP.NOMBRE.str(), "Ñandú 'x'");
  EXPECT_EQ(vord55::EMP.F_INGRESO, rt::date_from_iso("2020-02-29"));
  // The buffer is not cleared between the two fetches and still holds E1's date, so the 0 below
  // also shows that a missing date overwrites the earlier value.
  vord55::EMP.EMPLEADO = "E2";
  ASSERT_TRUE(vord55::Access_EMP.fetch(vord55::EMP_EMPLLAVE).ok());
  EXPECT_EQ(vord55::EMP.F_INGRESO, 0);

  // A source that is not a payroll database changes nothing on the server.
  rt::data::close_thread_connection();
  EXPECT_FALSE(vord55::copy_database(dir + "/no-existe.db", dst->settings()).ok());
  EXPECT_EQ(count(dst->settings(), "SELECT COUNT(*) FROM EMP"), 2);
  rt::data::configure(rt::data::Kind::SQLite, "");
}

}  // namespace
