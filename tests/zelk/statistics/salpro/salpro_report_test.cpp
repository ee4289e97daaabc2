// O_SALPRO and the detail report WEL:RPTO_SALPRO that explains it: the amount by the report's own
// rules, the report's figures by the kind chosen, and the report's refused statements.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "pasko/pasko.h"
#include "rt/number.h"
#include "rt/text.h"
#include "rt/thread.h"
#include "support/salpro_fixture.h"
#include "zelk/procedures.h"

namespace {

using namespace zelktest;

class SalproReportTest : public SalproFixture {};

TEST_F(SalproReportTest, OSalproCountsThePeriodsAndWeighsTheRows) {
  struct Case {
    const char* what;
    const char *grouping, *tipo, *clase;
    int from, to;
    rt::BYTE hours;
    double amount;
  } cases[] = {
      // January ends on the first date and April starts on the last: February and March count,
      // with the row of February that another payroll paid; -50 % for "-", 0 % gives 0.
      {"periods at the dates", "G1", "01", "M1", k31Jan2024, k01Apr2024, 0, 1000 - 100 + 0 + 100 + 1000},
      {"hours", "G1", "01", "M1", k31Jan2024, k01Apr2024, 1, 8 - 1 + 0 + 1 + 8},
      {"a day more on each side", "G1", "01", "M1", k31Dec2023, k30Apr2024, 0, 4000},
      // The fortnight payroll's only period is in February: every payroll's rows of that period.
      {"another payroll's calendar", "G1", "02", "Q2", k01Jan2024, k31May2024, 0, 1000},
      {"a period without a state never counts", "G1", "01", "M1", k01May2024, k31May2024, 0, 0},
      {"no period of the payroll", "G1", "09", "X9", k01Jan2024, k31May2024, 0, 0},
      {"the first date after the last", "G1", "01", "M1", k31Mar2024, k01Feb2024, 0, 0},
      {"no first date", "G1", "01", "M1", 0, k31Mar2024, 0, 0},
      {"no last date", "G1", "01", "M1", k01Feb2024, 0, 0, 0},
      {"a blank grouping", "", "01", "M1", k31Jan2024, k01Apr2024, 0, 0},
      {"a grouping without lines", "G9", "01", "M1", k31Jan2024, k01Apr2024, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DOUBLE_EQ(pasko::O_SALPRO(c.grouping, "E001", c.tipo, c.clase, c.from, c.to, c.hours), c.amount);
    EXPECT_TRUE(pasko::SalproLastRead());
  }
}

TEST_F(SalproReportTest, AReadFailureAnswersZeroAndIsKept) {
  ASSERT_TRUE(db->exec("DROP TABLE CPR").ok());
  EXPECT_EQ(pasko::O_SALPRO("G1", "E001", "01", "M1", k31Jan2024, k01Apr2024, 0), 0);
  EXPECT_FALSE(pasko::SalproLastRead());
  EXPECT_EQ(pasko::O_SALPRO("", "E001", "01", "M1", k31Jan2024, k01Apr2024, 0), 0);
  EXPECT_TRUE(pasko::SalproLastRead());  // each call has its own outcome
}

// The detail explains the average: its employee total of values is what O_SALPRO answers, with and
// without the last contract (E002's seniority date lies inside the dates).
TEST_F(SalproReportTest, TheReportsEmployeeTotalIsOSalpro) {
  set("GLO:E_D", "E001");
  set("GLO:E_H", "E002");
  set("GLO:F_D", std::to_string(k01Jan2024));
  set("GLO:F_H", std::to_string(k30Apr2024));
  set("GLO:TIPODATO", "Valor");
  for (const char* fantg : {"0", "1"}) {
    SCOPED_TRACE(fantg);
    set("GLO:FANTG", fantg);
    run_report("WEL:RPTO_SALPRO", "Archivo");
    std::map<std::string, double> totals;
    for (const std::string& line : line_file()) {
      const std::string employee = line.substr(0, line.find(','));
      std::size_t field = 0, pos = 0;
      for (; field < 9; ++field) pos = line.find(',', pos) + 1;
      totals[employee] += *rt::parse_number(line.substr(pos, line.find(',', pos) - pos));
    }
    for (const auto& [employee, seniority] : {std::pair<const char*, int>{"E001", 0}, {"E002", k01Mar2024 + 9}}) {
      const int start = std::string(fantg) == "1" ? std::max(k01Jan2024, seniority) : k01Jan2024;
      EXPECT_NEAR(totals[employee], pasko::O_SALPRO("G1", employee, "01", "M1", start, k30Apr2024, 0), 0.005)
          << employee;
    }
    EXPECT_GT(totals["E001"], 0);
  }
}

TEST_F(SalproReportTest, TheKindOfFiguresChoosesTheColumnsAndTheirHeadings) {
  set("GLO:E_D", "E002");
  set("GLO:E_H", "E002");
  set("GLO:F_D", std::to_string(k01Mar2024));
  set("GLO:F_H", std::to_string(k31Mar2024));
  struct Case {
    const char* tipodato;
    const char* headings;  // the second heading row; empty when there is none
    const char* detail;
  } cases[] = {{"Horas", "Horas", "0001  Concepto 0001  2024  03  01  4.00  +  100.00"},
               {"Valor", "Valor", "0001  Concepto 0001  2024  03  01  910.00  +  100.00"},
               {"Ambas", "Horas  Valor", "0001  Concepto 0001  2024  03  01  4.00  910.00  +  100.00"},
               {"aMBAS  ", "Horas  Valor", "0001  Concepto 0001  2024  03  01  4.00  910.00  +  100.00"},
               {"Otra", "", "0001  Concepto 0001  2024  03  01  +  100.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tipodato);
    set("GLO:TIPODATO", c.tipodato);
    run_report("WEL:RPTO_SALPRO", "MetaFile");
    const auto page = first_page();
    ASSERT_GE(page.size(), 4u);
    std::size_t at = 1;
    if (*c.headings) {
      EXPECT_EQ(page[at++], c.headings);
    }
    EXPECT_EQ(page[at], "Empleado  E002  Pérez Luis");
    EXPECT_EQ(page[at + 1], c.detail);
  }
}

// A statement the database refuses stops with the error number, a blank and the driver's text;
// the statement is neither shown nor copied. Going on leaves that employee without rows and the
// run goes on. The schema changes once the report's files are open (its progress window opens
// after them).
TEST_F(SalproReportTest, ARefusedStatementShowsTheNumberAndTheDriversText) {
  set("GLO:E_D", "E001");
  set("GLO:E_H", "E002");
  set("GLO:F_D", std::to_string(k01Jan2024));
  set("GLO:F_H", std::to_string(k30Apr2024));
  struct Case {
    const char *table, *column;
  } cases[] = {{"CPR", "ESTADO"}, {"ACU", "PERIODO"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const std::string rename = std::string("ALTER TABLE ") + c.table + " RENAME COLUMN " + c.column + " TO ";
    bool changed = false;
    rt::ui::Script s;
    s.window("Destino del Informe").choose("?KEP:DESTINO", "Archivo").type("?KEP:TMPFILE", dir->file("B")).press("?Aceptar");
    s.on_message("", rt::ui::ButtonIgnore);  // go on, whatever the engine's words
    install(s);
    headless->set_log([&](const std::string& line) {
      if (!changed && line.rfind("open ProgressWindow", 0) == 0) changed = db->exec(rename + "OTRA").ok();
    });
    ASSERT_EQ(zelk::call_procedure("WEL:RPTO_SALPRO"), zelk::CallResult::Done);
    ASSERT_TRUE(changed);
    ASSERT_TRUE(db->exec(std::string("ALTER TABLE ") + c.table + " RENAME COLUMN OTRA TO " + c.column).ok());
    std::vector<std::string> stops;
    for (const auto& m : headless->messages())
      if (m.request.box.caption == "Error") stops.push_back(m.request.box.text);
    ASSERT_EQ(stops.size(), 2u);  // one per employee: the run went on
    EXPECT_EQ(stops[0].rfind("90 ", 0), 0u) << stops[0];  // the number, not the runtime's text
    EXPECT_NE(rt::upper(stops[0]).find(c.column), std::string::npos) << stops[0];
    EXPECT_EQ(stops[0].find("SELECT"), std::string::npos) << stops[0];
    EXPECT_TRUE(headless->clipboard_writes().empty());
    EXPECT_TRUE(line_file().empty());
    EXPECT_EQ(rt::GLOBALRESPONSE.get(), rt::RequestCompleted);
  }
}

}  // namespace
