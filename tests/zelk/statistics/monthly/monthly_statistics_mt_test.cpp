// Two monthly statistics at once on two threads print what each prints alone: each run adds its
// rows into month columns and queues of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "report_case.h"
#include "rt/registry.h"
#include "rt/thread.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

namespace fs = std::filesystem;

// SetUp fills the tables and globals on the test's own thread before a report starts, so the runs
// share one input and differ only in where they print.
class MonthlyTwoThreads : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    grant("Zelk:RptAcuMensual");
    vord55::GLO_DRIVERPEGAR = "||";
    const std::pair<const char*, const char*> globals[] = {
        {"GLO:ANOFIN", "2024"},
        {"GLO:MESFIN", "06"},
        {"GLO:NROMESES", "6"},
        {"GLO:ANOINI", "2024"},
        {"GLO:MESINI", "01"},
        {"GLO:CTROL_ANT", "0"},
        {"GLO:FILTRADO", "EMP.EMPLEADO >= 'E100' AND EMP.EMPLEADO <= 'E199'"},
        {"GLO:ORDEN", "EMP.AREA,EMP.EMPLEADO"}};
    for (const auto& [name, value] : globals) rt::Registry::global().find(name)->set_text(value);
    // The queue is emptied and its buffer cleared first, so the report groups by this one entry,
    // the area.
    vord55::GLO_QCL.with([](rt::Queue<vord55::QCL_Record>& q) {
      q.free();
      q.clear();
      q.buffer.CNS = 1;
      q.buffer.CLASIFICA = "Area";
      q.buffer.CAMPO = "EMP.AREA";
      q.add();
    });
    add("VSV", {{"IDVARIABLE", "Rpt:Logo"}});
    add("CPT", {{"CONCEPTO", "0100"}, {"DESCRIPCION", "Sueldo"}});
    add("CPT", {{"CONCEPTO", "0200"}, {"DESCRIPCION", "Bono"}});
    // Employees E101 to E130, all inside the filter, fall into areas A0, A1 and A2 by e % 3, ten
    // in each.
    for (int e = 1; e <= 30; ++e) {
      const std::string emp = "E" + std::to_string(100 + e);
      add("EMP", {{"EMPLEADO", emp},
                  {"APELLIDO", "Apellido"},
                  {"NOMBRE", emp},
                  {"AREA", "A" + std::to_string(e % 3)}});
      // Both concepts carry the same value in each of the six months (307 for E103), so an area's
      // month columns must all be equal.
      for (const char* c : {"0100", "0200"})
        for (const char* m : {"01", "02", "03", "04", "05", "06"})
          add("ACU", {{"EMPLEADO", emp},
                      {"CONCEPTO", c},
                      {"ANO", "2024"},
                      {"MES", m},
                      {"PERIODO", "01"},
                      {"VALOR", std::to_string(e * 100 + 7)}});
    }
  }
  // The classification queue is global and would otherwise keep its entry after this test.
  void TearDown() override {
    vord55::GLO_QCL.free();
    ModuleTest::TearDown();
  }
  // A folder for each run keeps the page files apart, since all share the prefix B.
  std::string out(const std::string& name) {
    fs::create_directories(dir->file(name));
    return dir->file(name) + "/B";
  }
  void run(const std::vector<std::string>& bases, bool at_once) {
    rt::ui::Script s;
    // One answer to the destination window for each run. Which run takes which answer does not
    // matter, because all outputs are compared with the same text.
    for (const auto& b : bases)
      s.window("Destino del Informe")
          .choose("?KEP:DESTINO", "MetaFile")
          .type("?KEP:TMPFILE", b)
          .press("?Aceptar");
    install(s);
    for (std::size_t i = 0; i < bases.size(); ++i) {
      ASSERT_EQ(zelk::start_procedure("ZELK:RPTACUMENSUAL"), zelk::CallResult::Done);
      // Waiting here ends one run before the next starts; without it the runs overlap and the wait
      // after the loop collects them.
      if (!at_once) {
        ASSERT_TRUE(rt::wait_for_threads(60000));
      }
    }
    ASSERT_TRUE(rt::wait_for_threads(60000));
    EXPECT_TRUE(headless->errors().empty());
  }
  // Joins the lines of B001.wmf, B002.wmf and so on up to the first missing number; no pages give
  // an empty list.
  static std::vector<std::string> printed(const std::string& base) {
    std::vector<std::string> out;
    for (int k = 1;; ++k) {
      char num[16];
      std::snprintf(num, sizeof num, "%03d", k);
      const std::string page = base + num + ".wmf";
      if (!fs::exists(page)) break;
      for (const auto& l : zelktest::page_lines(page, 1417)) out.push_back(l);
    }
    return out;
  }
};

TEST_F(MonthlyTwoThreads, AtOncePrintWhatEachPrintsAlone) {
  const std::string a = out("seq1"), b = out("seq2"), c = out("par1"), d = out("par2");
  run({a, b}, false);
  run({c, d}, true);
  const auto alone = printed(a);
  // Guards the comparisons below, as empty outputs would also be equal, and the access to the
  // first line.
  ASSERT_GT(alone.size(), 30u);
  // Area A0: E103, E106 .. E130, two concepts of 100 e + 7 a month each.
  EXPECT_EQ(alone[0], "A0  33140  33140  33140  33140  33140  33140  198840");
  // The second run alone must already match the first, so a difference in the next two points to
  // the overlap.
  EXPECT_EQ(printed(b), alone);
  EXPECT_EQ(printed(c), alone);
  EXPECT_EQ(printed(d), alone);
}

}  // namespace
