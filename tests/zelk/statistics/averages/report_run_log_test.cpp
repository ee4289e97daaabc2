// A logged report run without its window keeps a log of its own: opened and emptied when it
// starts, closed when it ends, recorded as a file of the run and offered when it holds lines.
// Under a window's open log the report only adds its lines to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "kep55/kep55.h"
#include "rt/registry.h"
#include "vord55/tables_work.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

std::vector<std::string> lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class ReportRunLog : public zelktest::ModuleTest {};

TEST_F(ReportRunLog, TheReportAloneKeepsItsOwnLogAndUnderAWindowAddsToItsLog) {
  grant("Zelk:RptPromedio");
  add("VSV", {{"IDVARIABLE", "Rpt:Logo"}});
  add("EMP", {{"EMPLEADO", "E001"}, {"APELLIDO", "Gómez"}, {"NOMBRE", "Ana"}});
  for (const auto& [name, value] : {std::pair{"GLO:AGRUPA", "V1"},
                                    {"GLO:AGRUPA_HR", ""},
                                    {"GLO:DENOMINA", "30"},
                                    {"GLO:F_D", "81450"},
                                    {"GLO:F_H", "81480"},
                                    {"GLO:FILTRADO", "EMP.EMPLEADO = 'E001'"},
                                    {"GLO:ORDEN", "EMP.EMPLEADO"}})
    rt::Registry::global().find(name)->set_text(value);
  const std::string log = dir->file("RRU.TXT");
  const std::string incident = " Empleado E001 Gómez Ana sin acumulado Para agrupacion de valor V1";
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window);
    std::ofstream(log) << " una linea anterior\n";
    if (window) {
      ASSERT_TRUE(vord55::Relate_RRU.Open().ok());
    }
    const auto before = kep55::written_files();
    rt::ui::Script s;
    s.window("Destino del Informe")
        .choose("?KEP:DESTINO", "Archivo")
        .type("?KEP:TMPFILE", dir->file("B"))
        .press("?Aceptar");
    install(s);
    ASSERT_EQ(zelk::call_procedure("ZELK:RPTPROMEDIO"), zelk::CallResult::Done);
    EXPECT_EQ(vord55::Relate_RRU.IsOpen(), window);
    vord55::Relate_RRU.Close();
    const std::vector<std::string> expected = window
                                                  ? std::vector<std::string>{" una linea anterior", incident}
                                                  : std::vector<std::string>{incident};
    EXPECT_EQ(lines(log), expected);
    const auto written = kep55::written_files();
    EXPECT_EQ(std::count(written.begin(), written.end(), log) - std::count(before.begin(), before.end(), log),
              window ? 0 : 1);
    EXPECT_EQ(headless->files().size(), window ? 0u : 1u);
  }
}

}  // namespace
