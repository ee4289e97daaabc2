// ZEL:WINO_SALPRO91 and ZEL:RPTO_SALPRO91 for the web host: the request, the result file with its
// detail or summary lines, the run log, and every way a call ends without a result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kep55/kep55.h"
#include "kep55/rights.h"
#include "rt/data/connection.h"
#include "rt/text.h"
#include "rt/thread.h"
#include "support/web_call.h"
#include "vord55/globals.h"
#include "zelk/built_selection.h"
#include "zelk/globals.h"

namespace {

using namespace zelktest;
namespace fs = std::filesystem;

constexpr const char* kHeading =
    "EMPLEADO|DOCTO_IDENT|NOMBRE_COMPLETO|CONCEPTO|DESCRIPCION_CONCEPTO|PERIODO|DES_PER|FECHA_INICIAL|FECHA_FINAL|"
    "HORAS|VALOR_DEVENGADO|VALOR_DEDUCCION|VALOR|NOM_CCO|NOM_OFI|";
constexpr const char* kEmployees =
    " LOC:FILTRADO SELECT * FROM EMP  WHERE  EMP.TIPO_NOM  >= '01' AND EMP.CLASE_NOM <= 'M1' AND EMP.ESTADO = '' "
    "ORDER BY EMP.EMPLEADO";

class WebCallTest : public WebCallFixture {
 protected:
  void revoke(const std::string& procedure) {
    rt::data::Status st;
    kep55::Rights none;
    ASSERT_TRUE(kep55::put_rights(*rt::data::thread_connection(st), "ana", "ZELK", procedure, none).ok());
  }
  // An earlier call's result, which a call that gives none must not leave behind.
  void earlier_result() { std::ofstream(result_name()) << "de una llamada anterior\n"; }
};

TEST_F(WebCallTest, TheRequestIsReadIntoTheGlobalsOrRefused) {
  struct Case {
    std::string request;
    const char* stored;  // type|class|grouping|first|last|flag; empty: refused
    const char* reason;
  } cases[] = {
      {request(k01Mar2024, k31Mar2024), "01|M1|G1  |81510|81540| ", ""},
      {"0102M1X9G1  " + std::string("0008151000081540") + " ", "01|M1|G1  |81510|81540| ", ""},  // two of four
      {"01  M1  G1  ", "01|M1|G1  |0|0| ", ""},                     // 12 characters: no dates
      {request(k01Mar2024, k31Mar2024, "1") + "DE MAS", "01|M1|G1  |81510|81540|1", ""},  // cut after 29
      {"01  M1  G1  0008151X00081540 ", "", "la fecha inicial no es un número de día de ocho cifras"},
      {"01  M1  G1  000815100008 540 ", "", "la fecha final no es un número de día de ocho cifras"},
      {"01  M1  G1  2024030100081540 ", "", "la fecha inicial pasa del último día"},  // year, month, day
      {"01  M1  G1  0299462400081540 ", "", "la fecha inicial pasa del último día"},
      {"01  M1  G\x01  0008151000081540 ", "", "lleva caracteres que no son ASCII imprimibles"},
      {"01  M1  Gñ  0008151000081540 ", "", "lleva caracteres que no son ASCII imprimibles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    for (const char* g : {"GLO:TIPO_NOM91", "GLO:CLASE_NOM91", "GLO:AGRUP_CPT_D", "GLO:CLASIFICADO91"}) set(g, "-");
    set("GLO:F_D", "7");
    set("GLO:F_H", "7");
    earlier_result();
    const rt::BYTE response = web_call(c.request);
    const std::string stored = rt::clip(global("GLO:TIPO_NOM91")) + "|" + rt::clip(global("GLO:CLASE_NOM91")) + "|" +
                               global("GLO:AGRUP_CPT_D") + "|" + global("GLO:F_D") + "|" + global("GLO:F_H") + "|" +
                               global("GLO:CLASIFICADO91");
    if (*c.stored) {
      EXPECT_EQ(stored, c.stored);
      EXPECT_EQ(response, rt::RequestCompleted);
      ASSERT_FALSE(result().empty());
      EXPECT_EQ(result()[0], kHeading);
      continue;
    }
    EXPECT_EQ(stored, "||-|7|7|-");  // nothing taken; the payroll was cleared by the opening
    EXPECT_EQ(response, rt::RequestCancelled);
    EXPECT_FALSE(fs::exists(result_name()));
    const auto l = log();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].rfind(std::string(" Solicitud no valida: ") + c.reason, 0), 0u) << l[0];
    EXPECT_EQ(l[0].find('\x01'), std::string::npos);
  }
  EXPECT_TRUE(headless->windows().empty());
  EXPECT_TRUE(headless->messages().empty());
}

TEST_F(WebCallTest, TheHostsNameChoosesTheMode) {
  kep55::clear_thread_host_name();
  struct Case {
    const char* name;
    bool web;
  } cases[] = {{"Quib.exe", true}, {"QUIB.EXE", true}, {"quib.exe   ", true}, {"/opt/Quib.exe", false},
               {" Quib.exe", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kep55::KEP_PROCESO_WEB = c.name;
    EXPECT_EQ(kep55::web_host_mode(), c.web);
    install(rt::ui::Script{});
    web_call(request(k01Mar2024, k31Mar2024));
    EXPECT_EQ(headless->windows().empty(), c.web);  // window mode opens its window (and nobody answers)
  }
  kep55::KEP_PROCESO_WEB = "";
  // The name the host sets for a thread wins over the process-wide one, both ways.
  kep55::set_thread_host_name("otro.exe");
  kep55::KEP_PROCESO_WEB = "Quib.exe";
  EXPECT_FALSE(kep55::web_host_mode());
  kep55::KEP_PROCESO_WEB = "";
}

// "Zelk:CptoProm" names the average concept: two summary lines per employee, with the amount of
// O_SALPRO from his start date and the monthly average; a divisor of 0 counts as 91. The run log
// holds the trace of every step.
TEST_F(WebCallTest, WithAnAverageConceptEachEmployeeGetsTwoSummaryLines) {
  average_concept("0001", "0");
  EXPECT_EQ(web_call(request(k01Mar2024, k31Mar2024)), rt::RequestCompleted);
  EXPECT_EQ(result(), (std::vector<std::string>{
                          kHeading,
                          "E001|1001|Gómez Ana|NETO A PAGAR||||||0|0|0|1000|||",
                          "E001|1001|Gómez Ana|PROMEDIO MES||||||0|0|0|330|||",
                          "E002|1002|Pérez Luis|NETO A PAGAR||||||0|0|0|910|||",
                          "E002|1002|Pérez Luis|PROMEDIO MES||||||0|0|0|300|||",
                      }));
  EXPECT_EQ(log(), (std::vector<std::string>{
                       " Imprime Zelk:CptoProm 0001 Prs:DivisorACU 0 GLO:TIPO_NOM91 01 GLO:CLASE_NOM91 M1",
                       kEmployees,
                       " ANTES O_SALPRO glo:agrup_cpt_d G1   EMP:EMPLEADO E001 EMP:Tipo_Nom 01 EMP:Clase_Nom M1 "
                       "F_INI$ 01.03.2024 F_FIN$ 31.03.2024",
                       " ANTES O_SALPRO TNM:TIPO_NOM 01 TNM:HRS_DIA 8",
                       " DESPUES O_SALPRO PROMEDIO 1000 Prs:DivisorACU 91",
                       " LOC:PROMEDIOMES 330 PROMEDIO 1000 Prs:DivisorACU 91",
                       " ANTES O_SALPRO glo:agrup_cpt_d G1   EMP:EMPLEADO E002 EMP:Tipo_Nom 01 EMP:Clase_Nom M1 "
                       "F_INI$ 10.03.2024 F_FIN$ 31.03.2024",
                       " ANTES O_SALPRO TNM:TIPO_NOM 01 TNM:HRS_DIA 8",
                       " DESPUES O_SALPRO PROMEDIO 910 Prs:DivisorACU 91",
                       " LOC:PROMEDIOMES 300 PROMEDIO 910 Prs:DivisorACU 91",
                   }));
  // Both files are files of the run; the run's own names stay in the shared globals.
  const auto written = kep55::written_files();
  for (const std::string& f : {result_name(), dir->file("RRU.TXT")})
    EXPECT_NE(std::find(written.begin(), written.end(), f), written.end()) << f;
  EXPECT_EQ(kep55::KEP_TMPFILE.get().clip(), result_name());
  EXPECT_EQ(rt::clip(kep55::KEP_DESTINO.get().str()), "ARCHIVO");
  EXPECT_EQ(kep55::KEP_PROCESO.get().str(), "Zel:RptO_salpro91");
}

// Without an average concept the detail lines follow the heading: the rows from each employee's
// start date, as recorded, without the last two columns.
TEST_F(WebCallTest, WithoutAnAverageConceptTheDetailLinesFollow) {
  EXPECT_EQ(web_call(request(k01Mar2024, k31Mar2024)), rt::RequestCompleted);
  EXPECT_EQ(result(), (std::vector<std::string>{
                          kHeading,
                          "E001|1001|Gómez Ana|0001|Concepto 0001|2024-03-01|Periodo 03|01.03.2024|31.03.2024|"
                          "000000000000008|000000000001000|000000000001000|000000000001000|",
                          "E002|1002|Pérez Luis|0001|Concepto 0001|2024-03-01|Periodo 03|01.03.2024|31.03.2024|"
                          "000000000000004|000000000000910|000000000000910|000000000000910|",
                      }));
  const auto l = log();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[1], kEmployees);
}

TEST_F(WebCallTest, ACallWithoutAResultLeavesNoResultFile) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::string request;
    std::string line;  // the run log's line
  } cases[] = {
      {"no right to the report", [&] { revoke("Zel:RptO_salpro91"); }, request(k01Mar2024, k31Mar2024),
       "El usuario ana no tiene derecho a ejecutar Zel:RptO_salpro91"},
      {"a grouping without concepts", [] {}, "01  M1  G9  0008151000081540 ", " Agrupacion G9   sin conceptos - Revise"},
      {"a selection the module did not build",
       [] { vord55::GLO_FILTRADO = "EMP.EMPLEADO = 'E001') OR (1=1"; }, request(k01Mar2024, k31Mar2024, "1"),
       " Seleccion no valida: el texto de GLO:FILTRADO no lo armo el modulo; no se ejecuta"},
      {"a result that cannot be written", [&] {
         fs::remove(result_name());
         fs::create_directories(result_name() + "/dentro");  // a folder by that name
       },
       request(k01Mar2024, k31Mar2024), " No se pudo escribir el archivo "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();  // a fresh database and run log for each way
    earlier_result();  // in the folder of the call: it goes
    c.prepare();
    EXPECT_EQ(web_call(c.request), rt::RequestCancelled);
    EXPECT_FALSE(fs::is_regular_file(result_name()));
    const auto l = log();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].rfind(c.line, 0), 0u) << l[0];
    EXPECT_TRUE(headless->messages().empty());
    TearDown();
  }
  SetUp();
}

// Without the right to the window nothing at all is read, logged or written: the earlier result
// stays and there is no run log.
TEST_F(WebCallTest, WithoutTheRightToTheWindowNothingIsWritten) {
  earlier_result();
  revoke("Zel:WinO_SalPro91");
  EXPECT_EQ(web_call(request(k01Mar2024, k31Mar2024)), rt::RequestCancelled);
  EXPECT_EQ(result(), std::vector<std::string>{"de una llamada anterior"});
  EXPECT_FALSE(fs::exists(dir->file("RRU.TXT")));
  EXPECT_TRUE(headless->messages().empty());
}

// A refused statement is a run-log line and the call gives no result, though the run went on.
TEST_F(WebCallTest, ARefusedStatementEndsWithoutAResult) {
  zelk::RememberBuiltSelection("EMP.NO_HAY = 'x'");
  vord55::GLO_FILTRADO = "EMP.NO_HAY = 'x'";
  EXPECT_EQ(web_call(request(k01Mar2024, k31Mar2024, "1")), rt::RequestCancelled);
  EXPECT_FALSE(fs::exists(result_name()));
  const auto l = log();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[1].rfind(" LOC:FILTRADO SELECT * FROM EMP  WHERE  EMP.TIPO_NOM  >= '01' AND EMP.CLASE_NOM <= 'M1' AND "
                       "EMP.ESTADO = '' AND EMP.NO_HAY = 'x' ORDER BY EMP.EMPLEADO",
                       0),
            0u)
      << l[1];
  EXPECT_EQ(l[2].rfind(" Error tabla EMP ", 0), 0u) << l[2];
  EXPECT_NE(rt::upper(l[2]).find("NO_HAY"), std::string::npos) << l[2];
  // A selection the module built is applied.
  zelk::RememberBuiltSelection("EMP.EMPLEADO = 'E002'");
  vord55::GLO_FILTRADO = "EMP.EMPLEADO = 'E002'";
  EXPECT_EQ(web_call(request(k01Mar2024, k31Mar2024, "1")), rt::RequestCompleted);
  ASSERT_EQ(result().size(), 2u);
  EXPECT_EQ(result()[1].rfind("E002|", 0), 0u);
}

// The user's part of the result's name must be a plain file name, and the whole name must fit the
// 60 characters of KEP:TMPFILE; otherwise the call is refused and no file is written anywhere.
TEST_F(WebCallTest, TheResultsNameIsAPlainFileNameThatFits) {
  const std::string folder = dir->file("web") + "/";
  const std::size_t room = 60 - folder.size() - std::string("RptO_salpro91.txt").size();
  struct Case {
    std::string user;
    bool taken;
  } cases[] = {{"ana", true},          {"../ana", false},       {"a/b", false},
               {".ana", false},        {"ana b", false},        {"", false},
               {"ana;rm", false},      {std::string(room, 'u'), true}, {std::string(room + 1, 'u'), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    vord55::GLO_USUARIO = c.user;
    fs::remove_all(dir->file("web"));
    fs::create_directories(dir->file("web"));
    const rt::BYTE response = web_call(request(k01Mar2024, k31Mar2024));
    std::vector<std::string> made;
    for (const auto& e : fs::recursive_directory_iterator(dir->file("web"))) made.push_back(e.path().string());
    if (c.taken) {
      EXPECT_EQ(response, rt::RequestCompleted);
      EXPECT_EQ(made, std::vector<std::string>{folder + "RptO_salpro91" + c.user + ".txt"});
      continue;
    }
    EXPECT_EQ(response, rt::RequestCancelled);
    EXPECT_TRUE(made.empty());
    const auto l = log();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].rfind(" Archivo de resultado: ", 0), 0u) << l[0];
  }
  EXPECT_FALSE(fs::exists(dir->file("ana")));
  EXPECT_FALSE(fs::exists(dir->file("b")));
}

}  // namespace
