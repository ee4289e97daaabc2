// The equipment inventory across threads: the two lists opened at the same moment, and the window
// that starts its report on a thread of its own with the selection of that moment, twice in a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "report_case.h"
#include "rt/thread.h"
#include "vord55/globals.h"
#include "zelk/equipment.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace zelktest {
namespace {

using rt::ui::Script;
using V = std::vector<std::string>;

class EquipmentThreads : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    for (const char* key : {"Wel:nom602Eqp", "wel:nom602rEqp", "Wel:EstadoEqp", "Wel:SexoEqp"}) grant(key);
    // The six items of the report cases.
    const ReportCase c =
        parse_case(ZELK_SOURCE_DIR "/tests/zelk/reference/cases/nom602reqp_by_state_linefile.case");
    for (const CaseTable& t : c.tables)
      for (const auto& row : t.rows) {
        vord55::FieldValues fields;
        for (std::size_t i = 0; i < row.size(); ++i) fields.push_back({t.columns[i], row[i]});
        add(t.name, fields);
      }
    zelk::GLO_DESDE = "";
    zelk::GLO_HASTA = "";
  }
  void destinations(Script& s, int n) {
    for (int k = 1; k <= n; ++k)
      s.window("Destino del Informe")
          .choose("?KEP:DESTINO", "Archivo")
          .type("?KEP:TMPFILE", dir->file(std::to_string(k)))
          .press("?Aceptar");
  }
  // The codes (7th field) of each LineFile written, whichever report took which dialog.
  std::vector<V> codes(int n) {
    std::vector<V> out;
    for (int k = 1; k <= n; ++k) {
      V c;
      std::ifstream in(dir->file(std::to_string(k) + ".syt"));
      for (std::string l; std::getline(in, l);) {
        std::size_t at = 0;
        for (int f = 0; f < 6; ++f) at = l.find(',', at) + 1;
        c.push_back(l.substr(at, l.find(',', at) - at));
      }
      out.push_back(c);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(EquipmentThreads, ListsOpenedAtTheSameMomentShowThreeEntriesEach) {
  zelk::QCLE.free();
  zelk::QCLS.free();
  Script s;
  for (const char* list : {"WEL:ESTADOEQP", "WEL:ESTADOEQP", "WEL:SEXOEQP", "WEL:SEXOEQP"})
    s.window(list).press("?Cancel");
  install(s);
  for (const char* list : {"WEL:ESTADOEQP", "WEL:ESTADOEQP", "WEL:SEXOEQP", "WEL:SEXOEQP"})
    ASSERT_TRUE(rt::start_thread([list] {
      rt::GLOBALREQUEST = rt::RequestSelect;
      zelk::call_procedure(list);
    }));
  ASSERT_TRUE(rt::wait_for_threads(60000));
  const auto windows = headless->windows();
  ASSERT_EQ(windows.size(), 4u);
  for (const auto& w : windows) EXPECT_EQ(w.last.find("?List")->rows.size(), 3u) << w.procedure;
  EXPECT_EQ(zelk::QCLE.records(), 3u);
  EXPECT_EQ(zelk::QCLS.records(), 3u);
}

// "Informe", a new classification and range, "Informe" again: two reports on their own threads,
// each with the selection of its click; the window goes on meanwhile.
TEST_F(EquipmentThreads, InformeTwiceStartsTwoReportsEachWithItsOwnSelection) {
  Script s;
  s.window("Equipos")
      .press("?BUTTON3")  // Bueno, the last follows
      .press("Informe")
      .choose("?GLO:CLASIF_INF", "Sexo")
      .choose("?GLO:DISPONIBLE", "Disponible")
      .press("?BUTTON3")  // F, the last follows
      .press("Informe")
      .press("Salir");
  s.window("WEL:ESTADOEQP").choose_row("?List", 1).press("?Close");
  s.window("WEL:SEXOEQP").choose_row("?List", 1).press("?Close");
  destinations(s, 2);
  install(s);
  ASSERT_EQ(zelk::call_procedure("WEL:NOM602EQP"), zelk::CallResult::Done);
  ASSERT_TRUE(rt::wait_for_threads(60000));
  EXPECT_TRUE(headless->errors().empty()) << headless->errors()[0];
  EXPECT_TRUE(headless->unused_steps().empty()) << headless->unused_steps()[0];
  // By state, Bueno to Bueno, all; by sex, F to F, available only.
  EXPECT_EQ(codes(2), (std::vector<V>{{"EQ-01"}, {"EQ-01", "EQ-03", "EQ-05"}}));
  int reports = 0;
  for (const auto& w : headless->windows()) reports += w.procedure == "WEL:NOM602REQP";
  EXPECT_EQ(reports, 2);
}

TEST_F(EquipmentThreads, AReportStartedWithASelectionListsItWhateverTheGlobalsHold) {
  zelk::GLO_CLASIF_INF = "Sexo";
  zelk::GLO_DESDE = "A";
  zelk::GLO_HASTA = "z";
  zelk::GLO_DISPONIBLE = "T";
  zelk::BuildEquipmentFilter();
  zelk::EquipmentSelection malo{"Estado",
                                "Malo",
                                "Regular",
                                "N",
                                "EQP:estado,EQP:codequipo,EQP:empleado",
                                "EQP:estado >= glo:desde AND EQP:estado <= glo:hasta and EQP:empleado > ''"};
  Script s;
  destinations(s, 1);
  install(s);
  ASSERT_EQ(zelk::start_equipment_report(malo), zelk::CallResult::Done);
  ASSERT_TRUE(rt::wait_for_threads(60000));
  EXPECT_EQ(codes(1), (std::vector<V>{{"EQ-02"}}));
  EXPECT_EQ(vord55::GLO_ORDEN.get().str(), "EQP:sexo,EQP:codequipo,EQP:empleado");  // the globals untouched
}

}  // namespace
}  // namespace zelktest
