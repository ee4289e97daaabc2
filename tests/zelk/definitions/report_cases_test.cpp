// Every report case file of cases/, the eleven definition listings as one table, and the order of
// the concepts by priority under each value of "SIRP:PrioridadCVR", end to end.
#include <fstream>
#include <sstream>

#include "report_case_runner.h"
#include "support/definition_table.h"

namespace zelktest {

ZELK_REPORT_CASES(ZELK_SOURCE_DIR "/tests/zelk/definitions/cases");

namespace {

class DefinitionTable : public ReportCases {};

// Each listing over the one fixture: the LineFile of "Archivo", then the page list of "MetaFile".
TEST_P(DefinitionTable, WritesItsLineFileAndItsPageList) {
  const DefinitionCase* d = nullptr;
  for (const DefinitionCase& c : definition_cases())
    if (c.procedure == GetParam()) d = &c;
  ASSERT_NE(d, nullptr);
  ReportCase archivo;
  archivo.file = d->procedure + " Archivo";
  archivo.procedure = d->procedure;
  archivo.destino = "Archivo";
  archivo.tables = definition_fixture();
  archivo.globals = definition_globals();
  archivo.expect["linefile"] = d->linefile;
  archivo.expect["response"] = {"1"};
  run_case(archivo);

  ReportCase metafile = archivo;
  metafile.file = d->procedure + " MetaFile";
  metafile.destino = "MetaFile";
  metafile.tables.clear();  // the rows are there already
  metafile.expect = {{"pagelist", {d->pagelist, "$OUT/B001.wmf"}}};
  run_case(metafile);
}

std::vector<std::string> procedures() {
  std::vector<std::string> out;
  for (const DefinitionCase& c : definition_cases()) out.push_back(c.procedure);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Files, DefinitionTable, ::testing::ValuesIn(procedures()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n = info.param;
                           for (char& ch : n)
                             if (ch == ':') ch = '_';
                           return n;
                         });

// The concept code and the priority of each line after the heading.
std::vector<std::string> codes_and_priorities(const std::string& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string cell; std::getline(s, cell, ',');) f.push_back(cell);
    out.push_back(f.at(0) + " " + f.at(3));
  }
  return out;
}

// "S" in any case and with trailing blanks takes the priority from the concept's variable when
// it is a whole number above 0 (blanks around it allowed); anything else keeps the stored one.
// Every concept of type "1" comes before those of type "2"; equal priorities keep the order of the stored priority, then of the code.
TEST_F(ReportCases, ConceptsByPriorityFollowTheirVariableOnlyWhenTheSystemVariableSaysS) {
  const std::vector<std::string> from_variables = {"0005 5", "0001 7", "0003 7", "0002 8", "0011 0", "0021 1"};
  const std::vector<std::string> stored = {"0002 2", "0001 3", "0005 5", "0003 7", "0011 0", "0021 1"};
  struct Case {
    const char* value;
    const std::vector<std::string>& order;
  } cases[] = {{"S", from_variables}, {"s", from_variables}, {"S ", from_variables},
               {"SI", stored},        {"N", stored},         {"", stored}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.value + "\"");
    SetUp();
    ReportCase r;
    r.file = "WEL:NOM651";
    r.procedure = "WEL:NOM651";
    r.destino = "Archivo";
    r.tables = {{"VSV", {"IDVARIABLE", "VALOR"}, {{"Rpt:Logo", ""}, {"SIRP:PrioridadCVR", c.value}}},
                {"CPT",
                 {"CONCEPTO", "DESCRIPCION", "TIPO", "PRIORIDAD"},
                 {{"0021", "Aporte", "2", "1"},
                  {"0011", "Ajuste", "2", "0"},
                  {"0005", "Comisiones", "1", "5"},
                  {"0003", "Recargo", "1", "7"},
                  {"0002", "Bonificación", "1", "2"},
                  {"0001", "Sueldo", "1", "3"}}},
                {"CVR",
                 {"CONCEPTO", "VARIABLE_", "DATO"},
                 {{"0001", "Prioridad", "7"},
                  {"0002", "Prioridad", " 8 "},
                  {"0003", "Prioridad", "0"},
                  {"0005", "Prioridad", "x9"},
                  {"0021", "Prioridad", "-4"}}}};
    run_case(r);
    EXPECT_EQ(codes_and_priorities(dir->file("out") + "/B.syt"), c.order);
    TearDown();
  }
}

}  // namespace
}  // namespace zelktest
