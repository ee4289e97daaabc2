// The payroll calendar's pages: each period concept and variable in the cell of its title, and the
// page header naming the payroll of the row it heads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "report_case_runner.h"
#include "rt/report/wmf.h"
#include "rt/text.h"

namespace zelktest {
namespace {

using V = std::vector<std::string>;

class Calendar : public ReportCases {
 protected:
  std::string page(int n) const { return dir->file("out") + "/B00" + std::to_string(n) + ".wmf"; }
  // Where each text stands on the page: its origin, or the middle of its box when it has one.
  std::map<std::string, int> x_of(const std::string& file) const {
    rt::report::WmfPage p;
    EXPECT_TRUE(rt::report::read_wmf_file(file, p)) << file;
    std::map<std::string, int> out;
    for (const auto& op : p.ops)
      if (op.kind == rt::report::WmfOp::Kind::Text)
        out[rt::clip(rt::trim_left(op.text))] = op.clipped ? op.clip.x + op.clip.w / 2 : op.x;
    return out;
  }
  // The third line of the page header: reference, user, payroll, time.
  std::string header_payroll(int n) const {
    for (const std::string& l : page_lines(page(n), 0))
      if (l.rfind("Ref - Wel:Nom601r", 0) == 0) return l;
    return "<no header on page " + std::to_string(n) + ">";
  }
};

TEST_F(Calendar, EachConceptAndVariableStandsInTheCellOfItsTitle) {
  run_case(parse_case(ZELK_SOURCE_DIR "/tests/zelk/reference/cases/nom601r_period_titles.case"));
  const std::map<std::string, int> x = x_of(page(1));
  auto at = [&](const std::string& text) {
    auto it = x.find(text);
    EXPECT_NE(it, x.end()) << text;
    return it == x.end() ? -100000 : it->second;
  };
  // A text stands in cell k when its middle is less than half a cell (781) from the middle of
  // title k.
  for (int k = 1; k <= 10; ++k) {
    SCOPED_TRACE(k);
    const int cell = at("Concepto " + std::to_string(k));
    EXPECT_EQ(at("Variable " + std::to_string(k)), cell);
    EXPECT_LT(std::abs(at(std::to_string(10 + k)) - cell), 781 / 2);
    if (k != 3) {  // 3 is zero: blank
      EXPECT_LT(std::abs(at(std::to_string(100 * k)) - cell), 781 / 2);
    }
  }
}

// The first page heads the first payroll; the next page, whose rows are all of the second
// payroll, heads that one with its own description.
TEST_F(Calendar, ThePageHeaderNamesThePayrollOfItsRows) {
  ReportCase c;
  c.file = "calendars on two pages";
  c.procedure = "WEL:NOM601R";
  c.destino = "MetaFile";
  c.globals = {{"GLO:TIPO_D", "01"}, {"GLO:CLASE_D", "01"}, {"GLO:TIPO_H", "02"}, {"GLO:CLASE_H", "01"}};
  CaseTable nom{"NOM", {"TIPO_NOM", "CLASE_NOM", "DESCRIPCION"}, {}};
  nom.rows = {{"01", "01", "Mensual administrativa"}, {"02", "01", "Quincenal operativa"}};
  CaseTable cpr{"CPR", {"TIPO_NOM", "CLASE_NOM", "ANO", "MES", "PERIODO", "DESCRIPCION"}, {}};
  for (const char* tipo : {"01", "02"})
    for (int m = 1; m <= 13; ++m) {
      const std::string mes = (m < 10 ? "0" : "") + std::to_string(m);
      cpr.rows.push_back({tipo, "01", "2024", mes, "01", std::string("Periodo ") + tipo + "-" + mes});
    }
  c.tables = {nom, cpr};
  run_case(c);
  ASSERT_TRUE(std::filesystem::exists(page(2)));
  const V two = page_lines(page(2), 1552);
  ASSERT_FALSE(two.empty());
  for (const std::string& l : two) ASSERT_NE(l.find("Periodo 02-"), std::string::npos) << l;
  EXPECT_NE(header_payroll(1).find("  01  01  Mensual administrativa  Hora :"), std::string::npos)
      << header_payroll(1);
  EXPECT_NE(header_payroll(2).find("  02  01  Quincenal operativa  Hora :"), std::string::npos)
      << header_payroll(2);
}

}  // namespace
}  // namespace zelktest
