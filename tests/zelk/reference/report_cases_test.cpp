// Every report case file of cases/, and the ten reference listings as one table, end to end.
#include "report_case_runner.h"
#include "support/listing_table.h"

namespace zelktest {

ZELK_REPORT_CASES(ZELK_SOURCE_DIR "/tests/zelk/reference/cases");

namespace {

class ListingTable : public ReportCases {};

// Each listing over its fixture: the LineFile of "Archivo", then, on the same rows, the page list
// of "MetaFile".
TEST_P(ListingTable, WritesItsLineFileAndItsPageList) {
  const ListingCase& l = listing_case(GetParam());
  ReportCase archivo;
  archivo.file = l.procedure + " Archivo";
  archivo.procedure = l.procedure;
  archivo.destino = "Archivo";
  archivo.tables = l.tables;
  archivo.expect["linefile"] = l.linefile;
  archivo.expect["response"] = {"1"};
  run_case(archivo);

  ReportCase metafile;
  metafile.file = l.procedure + " MetaFile";
  metafile.procedure = l.procedure;
  metafile.destino = "MetaFile";
  metafile.expect["pagelist"] = {l.pagelist, "$OUT/B001.wmf"};
  run_case(metafile);
}

std::vector<std::string> procedures() {
  std::vector<std::string> out;
  for (const ListingCase& l : listing_cases()) out.push_back(l.procedure);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Files, ListingTable, ::testing::ValuesIn(procedures()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n = info.param;
                           for (char& ch : n)
                             if (ch == ':') ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace zelktest
