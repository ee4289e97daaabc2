// Two period-range windows open at once, each on its own thread as the menu starts them: each
// window's report prints that window's ranges, whatever the other window sets, edits or looks up
// while the first one's report runs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "report_case.h"
#include "rt/registry.h"
#include "rt/thread.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

namespace fs = std::filesystem;
using rt::ui::Script;

// The headless Display, except that the first destination dialog waits until it is let go: its
// report has started (the user pressed "Informe") and is held there while the other window works.
class HeldDisplay : public rt::ui::HeadlessDisplay {
 public:
  using HeadlessDisplay::HeadlessDisplay;

  void window_idle(rt::ui::Window& w) override {
    if (w.title() == "Destino del Informe") gate.pass_first();
    HeadlessDisplay::window_idle(w);
  }
  zelktest::Gate gate;
};

const char* const kConcepts[] = {"0001", "0002", "0003", "0020", "0021"};

class TwoWindows : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    grant("Wel:men03052");
    grant("wel:acu610r");
    for (const char* g : {"GLO:ANO_D", "GLO:MES_D", "GLO:PRD_D", "GLO:ANO_H", "GLO:MES_H", "GLO:PRD_H", "GLO:DESDE",
                          "GLO:HASTA", "GLO:TIPO_INF", "GLO:CLASIF_INF"})
      rt::Registry::global().find(g)->set_text("");
    const std::pair<const char*, const char*> start[] = {
        {"GLO:TIPO_NOM", "01"}, {"GLO:CLASE_NOM", "M1"}, {"GLO:SINNOM", "0"}, {"GLO:DRIVERPEGAR", "||"}};
    for (const auto& [name, value] : start) rt::Registry::global().find(name)->set_text(value);
    add("EMP", {{"EMPLEADO", "E001"}, {"APELLIDO", "Gómez"}, {"NOMBRE", "Ana"}});
    for (const char* c : kConcepts) add("CPT", {{"CONCEPTO", c}, {"DESCRIPCION", std::string("Concepto ") + c}, {"TIPO", "1"}});
    for (const char* nom : {"01", "02"}) {
      add("NOM", {{"TIPO_NOM", nom}, {"CLASE_NOM", "M1"}, {"DESCRIPCION", std::string("Nomina ") + nom}});
      for (const char* year : {"2023", "2024"})
        for (int m = 1; m <= 12; ++m) {
          const std::string mes = (m < 10 ? "0" : "") + std::to_string(m);
          add("CPR", {{"TIPO_NOM", nom}, {"CLASE_NOM", "M1"}, {"ANO", year}, {"MES", mes}, {"PERIODO", "01"},
                      {"DESCRIPCION", std::string(year) + "-" + mes}});
          for (const char* c : kConcepts)
            add("ACU", {{"EMPLEADO", "E001"}, {"CONCEPTO", c}, {"ANO", year}, {"MES", mes}, {"PERIODO", "01"},
                        {"TIPO_NOM", nom}, {"CLASE_NOM", "M1"}, {"HORAS", "1"}, {"VALOR", nom[1] == '1' ? "100" : "7"}});
        }
    }
  }

  std::string base(const char* name) {
    fs::create_directories(dir->file(name));
    return dir->file(name) + "/B";
  }
  static void destination(Script& s, const std::string& base) {
    s.window("Destino del Informe").choose("?KEP:DESTINO", "MetaFile").type("?KEP:TMPFILE", base).press("?Aceptar");
  }
  // The period range a window starts with (its entries are filled from the lists): what this
  // thread holds when the window starts.
  static void periods(const char* first_year, const char* first_month, const char* last_year,
                      const char* last_month) {
    const std::pair<const char*, const char*> values[] = {
        {"GLO:ANO_D", first_year}, {"GLO:MES_D", first_month}, {"GLO:PRD_D", "01"},
        {"GLO:ANO_H", last_year},  {"GLO:MES_H", last_month},  {"GLO:PRD_H", "01"}};
    for (const auto& [name, value] : values) rt::Registry::global().find(name)->set_text(value);
  }
  // Window A is held at its report's destination dialog while window B runs its whole scene;
  // then A's report goes on. Each window starts from the periods set just before it starts.
  void run(Script s, const std::function<void()>& periods_a, const std::function<void()>& periods_b) {
    auto held = std::make_shared<HeldDisplay>(std::move(s));
    headless = held;
    rt::ui::install_display(held);
    periods_a();
    ASSERT_EQ(zelk::start_procedure("WEL:MEN03052"), zelk::CallResult::Done);
    ASSERT_TRUE(held->gate.wait_held());
    periods_b();
    ASSERT_EQ(zelk::start_procedure("WEL:MEN03052"), zelk::CallResult::Done);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (rt::running_threads() > 1 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(rt::running_threads(), 1u) << "window B did not end";
    held->gate.release();
    ASSERT_TRUE(rt::wait_for_threads(60000));
    EXPECT_TRUE(headless->errors().empty()) << headless->errors()[0];
  }

  // What a run printed: its header's period range, the concepts, the periods of each concept and
  // the amounts of the first detail.
  struct Printed {
    std::string header;
    std::set<std::string> concepts;
    std::map<std::string, int> periods_of;
    std::set<std::string> amounts;
  };
  static Printed printed(const std::string& base) {
    Printed p;
    std::string code;
    for (int k = 1;; ++k) {
      char num[16];
      std::snprintf(num, sizeof num, "%03d.wmf", k);
      if (!fs::exists(base + num)) break;
      for (const std::string& l : zelktest::page_lines(base + num, 0)) {
        if (auto at = l.find("Periodo  del :"); at != std::string::npos) p.header = l.substr(at, 50);
        if (l.rfind("Concepto :  ", 0) == 0) {
          code = l.substr(12, 4);
          p.concepts.insert(code);
          ++p.periods_of[code];
        }
        if (l.rfind("E001  ", 0) == 0) p.amounts.insert(l.substr(l.find("1.00") + 6, 3));
      }
    }
    return p;
  }
  std::string entry(int window, const char* control) {
    int seen = 0;
    for (const auto& w : headless->windows())
      if (w.title == "En rangos de Periodos" && seen++ == window)
        if (const rt::ui::ControlView* c = w.last.find(control)) return c->value.empty() ? c->text : c->value;
    return "?";
  }
};

TEST_F(TwoWindows, EachReportPrintsItsOwnWindowsRanges) {
  const std::string a = base("a"), b = base("b");
  Script s;
  s.window("En rangos de Periodos").type("?GLO:DESDE", "0001").type("?GLO:HASTA", "0003").press("Informe").press("Salir");
  s.window("En rangos de Periodos").type("?GLO:DESDE", "0020").type("?GLO:HASTA", "0021").press("Informe").press("Salir");
  destination(s, a);
  destination(s, b);
  run(std::move(s), [] { periods("2024", "01", "2024", "03"); }, [] { periods("2023", "06", "2023", "07"); });
  const Printed pa = printed(a), pb = printed(b);
  EXPECT_EQ(pa.concepts, (std::set<std::string>{"0001", "0002", "0003"}));
  EXPECT_EQ(pa.header.substr(0, 44), "Periodo  del :  2024  01  01  Al  2024  03  ");
  for (const auto& [c, n] : pa.periods_of) EXPECT_EQ(n, 3) << c;
  EXPECT_EQ(pb.concepts, (std::set<std::string>{"0020", "0021"}));
  EXPECT_EQ(pb.header.substr(0, 44), "Periodo  del :  2023  06  01  Al  2023  07  ");
  for (const auto& [c, n] : pb.periods_of) EXPECT_EQ(n, 2) << c;
  EXPECT_EQ(entry(0, "?GLO:HASTA"), "0003");
  EXPECT_EQ(entry(1, "?GLO:HASTA"), "0021");
}

TEST_F(TwoWindows, ARunningReportsRangeDoesNotMoveWhileTheOtherWindowEditsOrLooksUp) {
  const std::string a = base("a");
  Script s;
  s.window("En rangos de Periodos").type("?GLO:DESDE", "0001").type("?GLO:HASTA", "0002").press("Informe").press("Salir");
  // B types a new first year and concept, and picks payroll 02 in the payroll list.
  s.window("En rangos de Periodos")
      .type("?GLO:ANO_D", "2024").type("?GLO:DESDE", "0002").press("?CallLookup").press("Salir");
  s.window("NOM:SLCNOM").choose_row("?List", 2).press("?Select");
  destination(s, a);
  const auto both = [] { periods("2023", "01", "2024", "12"); };
  run(std::move(s), both, both);
  const Printed pa = printed(a);
  EXPECT_EQ(pa.concepts, (std::set<std::string>{"0001", "0002"}));
  EXPECT_EQ(pa.header.substr(0, 44), "Periodo  del :  2023  01  01  Al  2024  12  ");
  for (const auto& [c, n] : pa.periods_of) EXPECT_EQ(n, 24) << c;
  EXPECT_EQ(pa.amounts, std::set<std::string>{"100"}) << "rows of payroll 01 only";
  EXPECT_EQ(entry(0, "?GLO:TIPO_NOM"), "01");
  EXPECT_EQ(entry(1, "?GLO:TIPO_NOM"), "02");
  EXPECT_EQ(rt::Registry::global().find("GLO:TIPO_NOM")->text(), "01");
}

}  // namespace
