#include <gtest/gtest.h>

#include <thread>

#include "rt/error.h"
#include "support/payroll_fixture.h"
#include "support/temp.h"
#include "vord55/vord55.h"

namespace {

using namespace vord55;

TEST(Managers, RelationsOpenTheirRelatedFilesAndReportFailuresUnderTheProcedure) {
  auto db = testsupport::payroll_fixture(testsupport::temp_dir());
  rt::ErrorClass errors;
  EXPECT_EQ(SetErrorsAll(&errors), files().size());
  EXPECT_EQ(files().size(), 57u);  // 55 tables and the 2 work files

  Relate_ACU.SetOpenRelated();
  ASSERT_TRUE(Relate_ACU.Open().ok());
  EXPECT_TRUE(Access_ACU.IsOpen());
  EXPECT_TRUE(Access_EMP.IsOpen());
  EXPECT_TRUE(Access_CPR.IsOpen());
  EXPECT_TRUE(Access_NOM.IsOpen());
  ASSERT_TRUE(Access_EMP.UseFile().ok());
  ASSERT_TRUE(Access_EMP.UseFile().ok());  // once only
  EXPECT_EQ(Access_EMP.OpenCount(), 2);
  Relate_ACU.Close();
  EXPECT_FALSE(Access_ACU.IsOpen());
  EXPECT_EQ(Access_EMP.OpenCount(), 1);  // still used
  Access_EMP.Close();

  // A related table that is missing: nothing stays open, the error names the table and procedure.
  ASSERT_TRUE(db->exec("DROP TABLE NOM").ok());
  errors.SetProcedureName("wel:acu610r");
  rt::data::Status st = Relate_ACU.Open();
  EXPECT_EQ(st.code, rt::data::kFileNotFound);
  EXPECT_FALSE(Access_ACU.IsOpen());
  EXPECT_FALSE(Access_EMP.IsOpen());
  rt::ErrorReport last = errors.last_error();
  EXPECT_EQ(last.file, "NOM");
  EXPECT_EQ(last.procedure, "wel:acu610r");
  EXPECT_NE(last.text.find("no such table: NOM"), std::string::npos) << last.text;

  // A missing row is no error for the error manager; the buffer is left as it was.
  errors.clear_last_error();
  CPT.CONCEPTO = "9999";
  CPT.DESCRIPCION = "antes";
  EXPECT_EQ(Access_CPT.Fetch(CPT_CPTLLAVE).code, rt::data::kRecordNotFound);
  EXPECT_EQ(CPT.DESCRIPCION.str(), "antes");
  EXPECT_EQ(errors.last_error().code, 0);
  SetErrorsAll(nullptr);
}

TEST(Managers, TheRunLogIsMadeOnOpenAndTakesWholeLines) {
  std::string dir = testsupport::temp_dir();
  set_run_log_path(dir + "/RRU.TXT");
  ASSERT_TRUE(Relate_RRU.Open().ok());
  EXPECT_EQ(Relate_RRU.name(), dir + "/RRU.TXT");
  RRU.LINEA = "Para el proceso de Generación de Promedio Zelk:WinPromedio ";
  ASSERT_TRUE(Relate_RRU.Add().ok());
  RRU.LINEA = std::string(1600, 'x');  // cut to its 1500 characters
  ASSERT_TRUE(Relate_RRU.Add().ok());
  EXPECT_EQ(Relate_RRU.file().size(),
            static_cast<std::int64_t>(std::string("Para el proceso de Generación de Promedio "
                                                  "Zelk:WinPromedio\n")
                                          .size() +
                                      1501));
  // While this thread holds the file, another thread's instance takes the first free numbered one
  // and keeps it while open; once the first is let go, the next instance takes it again.
  std::string second, third, after;
  std::thread([&] {
    ASSERT_TRUE(Relate_RRU.Open().ok());
    second = Relate_RRU.name();
    std::thread([&] {
      ASSERT_TRUE(Relate_RRU.Open().ok());
      third = Relate_RRU.name();
      Relate_RRU.Close();
    }).join();
    Relate_RRU.Close();
  }).join();
  EXPECT_EQ(second, dir + "/RRU-2.TXT");
  EXPECT_EQ(third, dir + "/RRU-3.TXT");
  // Reset empties the log it holds and keeps it open.
  ASSERT_TRUE(Relate_RRU.Reset().ok());
  EXPECT_EQ(Relate_RRU.file().size(), 0);
  RRU.LINEA = "otra";
  ASSERT_TRUE(Relate_RRU.Add().ok());
  EXPECT_EQ(Relate_RRU.file().size(), 5);
  Relate_RRU.Close();
  std::thread([&] {
    ASSERT_TRUE(Relate_RRU.Open().ok());
    after = Relate_RRU.name();
    Relate_RRU.Close();
  }).join();
  EXPECT_EQ(after, dir + "/RRU.TXT");
  set_run_log_path("RRU.TXT");
}

TEST(Globals, TheDataLibrarysGlobalsAreRegisteredByName) {
  for (const char* name :
       {"GLO:EMPRESA", "GLO:USUARIO", "GLO:FECHA", "GLO:HORA", "GLO:TIPO_NOM", "GLO:CLASE_NOM", "GLO:E_D",
        "GLO:E_H", "GLO:DRIVERPEGAR", "GLO:FILTRADO", "GLO:ORDEN", "GLO:RPMTO", "GLO:CAMRPMTO",
        "GLO:DESCPMTO", "GLOBALREQUEST", "GLOBALRESPONSE", "VCRREQUEST"})
    EXPECT_NE(rt::Registry::global().find(name), nullptr) << name;
  EXPECT_EQ(GLO_DRIVERPEGAR.get().str(), "||");
  GLO_FILTRADO = std::string(12000, 'a');  // CSTRING(10040) keeps 10039
  EXPECT_EQ(GLO_FILTRADO.get().str().size(), 10039u);
  GLO_FILTRADO = "";
  GLO_QCL.with([](auto& q) {
    q.clear();
    q.buffer.CNS = 1;
    q.buffer.CAMPO = "ACU.AREA";
    q.add();
  });
  EXPECT_EQ(GLO_QCL.records(), 1u);
  GLO_QCL.free();
}

}  // namespace
