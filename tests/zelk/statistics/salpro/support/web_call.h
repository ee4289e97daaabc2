// A web host's call of ZEL:WINO_SALPRO91 on this thread, over the fixture of the average-salary
// detail: the result folder, the user, and what the call leaves behind.
#pragma once

#include <string>
#include <vector>

#include "salpro_fixture.h"

namespace zelktest {

class WebCallFixture : public SalproFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The call as the web host makes it on this thread; its GLOBALRESPONSE.
  rt::BYTE web_call(const std::string& request);
  // "01  M1  G1  " and the two dates as eight digits, then the flag.
  static std::string request(int from, int to, const char* flag = " ");
  std::string result_name() const { return dir->file("web/RptO_salpro91ana.txt"); }
  std::vector<std::string> result() const { return lines(result_name()); }
  std::vector<std::string> log() const { return lines(dir->file("RRU.TXT")); }
  static std::vector<std::string> lines(const std::string& path);
  // "Zelk:CptoProm" and the concept's "Prs:DivisorACU".
  void average_concept(const std::string& concept_code, const std::string& divisor);
};

}  // namespace zelktest
