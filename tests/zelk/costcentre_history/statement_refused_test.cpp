// The monthly reports read by statement when the database refuses it: the statement, word for
// word with its blanks and the months joined as entered, goes to the clipboard; the stop box
// names the table between the two texts; going on, no row is read and no line written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "rt/registry.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

class HcmStatementRefused : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    for (auto [g, v] : {std::pair{"GLO:CCOSTO_D", "1101"},
                        {"GLO:CCOSTO_H", "O'Neil"},
                        {"GLO:ANO_D", "2023"},
                        {"GLO:MES_D", "11"},
                        {"GLO:ANO_H", "2024"},
                        {"GLO:MES_H", "2"},
                        {"GLO:DRIVERPEGAR", "||"}})
      rt::Registry::global().find(g)->set_text(v);
    add("VSV", {{"IDVARIABLE", "Rpt:Logo"}});
    add("HCM", {{"ANO", "2023"}, {"MES", "11"}, {"CCOSTO", "1101"}, {"CONCEPTO", "0001"}, {"VALOR", "10"}});
  }
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const auto& m : headless->messages())
      if (m.request.box.caption == "Error") out.push_back(m.request.box.text);
    return out;
  }
};

TEST_F(HcmStatementRefused, TheStatementGoesToTheClipboardAndTheStopBoxNamesTheTable) {
  const std::string where =
      " SELECT * FROM HCM  WHERE  HCM.CCOSTO >= '1101' AND  HCM.CCOSTO <= 'O''Neil' AND  HCM.ANO ||"
      " HCM.MES  >=  '202311' AND  HCM.ANO || HCM.MES  <= '20242'";
  struct Case {
    const char* report;
    std::string statement;
  } cases[] = {
      {"WEL:HCM643SR", where + " ORDER BY HCM.ANO,HCM.MES,HCM.CCOSTO,HCM.CONCEPTO"},
      {"WEL:HCM644R", where + " ORDER BY HCM.CCOSTO,HCM.CONCEPTO,HCM.ANO,HCM.MES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    grant(std::string(zelk::find_procedure(c.report)->key));
    rt::ui::Script s;
    s.window("Destino del Informe")
        .choose("?KEP:DESTINO", "Archivo")
        .type("?KEP:TMPFILE", dir->file(c.report + 4))
        .press("?Aceptar");
    s.on_message("HCM", rt::ui::ButtonIgnore);
    install(s);
    // Once the report's files are open (its progress window opens after them) the month column
    // goes away, so that the statement is refused.
    bool changed = false;
    headless->set_log([&](const std::string& line) {
      if (!changed && line.rfind("open ProgressWindow", 0) == 0)
        changed = db->exec("ALTER TABLE HCM RENAME COLUMN MES TO MES_X").ok();
    });
    ASSERT_EQ(zelk::call_procedure(c.report), zelk::CallResult::Done);
    ASSERT_TRUE(changed);
    EXPECT_EQ(headless->clipboard_writes(), std::vector<std::string>{c.statement});
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find(" HCM "), std::string::npos) << boxes()[0];
    EXPECT_NE(boxes()[0].find("MES"), std::string::npos) << boxes()[0];
    std::ifstream lines(dir->file(std::string(c.report + 4) + ".syt"));
    EXPECT_TRUE(lines.good());
    EXPECT_EQ(lines.peek(), std::ifstream::traits_type::eof());
    ASSERT_TRUE(db->exec("ALTER TABLE HCM RENAME COLUMN MES_X TO MES").ok());
  }
}

}  // namespace
