/*
 * Prepares the process as a web host would leave it, makes the call on the calling thread and
 * reads back the files it wrote. SetUp runs the payroll fixture first, because the result folder
 * is created under its directory; TearDown clears the host name and the folder global before the
 * base goes.
 */
#include "web_call.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kep55/kep55.h"
#include "rt/thread.h"
#include "vord55/globals.h"
#include "zelk/procedures.h"

namespace zelktest {

void WebCallFixture::SetUp() {
  SalproFixture::SetUp();
  std::filesystem::create_directories(dir->file("web"));
  kep55::KEP_PATHVESTRAL = dir->file("web") + "/";
  vord55::GLO_USUARIO = "ana";
  kep55::set_thread_host_name("Quib.exe");
}

void WebCallFixture::TearDown() {
  kep55::clear_thread_host_name();
  kep55::KEP_PATHVESTRAL = "";
  SalproFixture::TearDown();
}

rt::BYTE WebCallFixture::web_call(const std::string& req) {
  rt::GLOBALRESPONSE = 0;
  EXPECT_EQ(zelk::call_procedure("ZEL:WINO_SALPRO91", req), zelk::CallResult::Done);
  return rt::GLOBALRESPONSE.get();
}

std::string WebCallFixture::request(int from, int to, const char* flag) {
  // Two dates of eight digits and the terminator take 17 bytes: 81450 and 81480 give
  // "0008145000081480".
  char dates[20];
  std::snprintf(dates, sizeof dates, "%08d%08d", from, to);
  return std::string("01  M1  G1  ") + dates + flag;
}

std::vector<std::string> WebCallFixture::lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

void WebCallFixture::average_concept(const std::string& concept_code, const std::string& divisor) {
  add("VSV", {{"IDVARIABLE", "Zelk:CptoProm"}, {"VALOR", concept_code}});
  // An empty divisor leaves the concept without a CVR row.
  if (!divisor.empty())
    add("CVR", {{"CONCEPTO", concept_code}, {"VARIABLE_", "Prs:DivisorACU"}, {"DATO", divisor}});
}

}  // namespace zelktest
