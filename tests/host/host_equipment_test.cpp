// The equipment window run by the zelk program with a script, on the demo database: the range is
// picked through the lists, "Informe" starts the report on a thread of its own, and the program
// waits for it before it ends.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rt/data/connection.h"
#include "support/batch_program.h"

namespace {

namespace fs = std::filesystem;

// Runs a report from its window with a scripted operator and checks the LineFile against the
// database. The test makes a temporary home with a demo database and a script, starts zelk as a
// separate process and looks at its exit code and transcript. It then opens the same database
// itself, counts the items that belong in the range, and walks through the file comparing number,
// sex and order line by line. The file can be read right after the run because the program must
// not end before its report does.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::string f;
  for (std::istringstream in(line); std::getline(in, f, ',');) out.push_back(f);
  return out;
}

TEST(HostEquipment, AScriptPicksTheRangeThroughTheListsAndTheProgramWaitsForTheReport) {
  // mkdtemp replaces the six X's in place, so the string must be writable and home can be taken
  // from it only after the call.
  std::string tmpl = (fs::temp_directory_path() / "zelk-host-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path home = tmpl;
  const std::string db = (home / "demo.db").string();
  ASSERT_EQ(hosttest::run_program({.args = {"demo-db", db}, .home = home}).code, 0);
  {
    std::ofstream script(home / "equipos.json");
    // The list window is opened twice, once by each button, and so has two scenes: row 1 gives the
    // start of the range and row 2 its end, the F and M that the checks below expect.
    script << R"({"scenes": [
      {"window": "Equipos", "steps": [
        {"choose": "?GLO:CLASIF_INF", "text": "Sexo"},
        {"press": "?BUTTON3"}, {"press": "?BUTTON4"},
        {"choose": "?GLO:DISPONIBLE", "text": "No disponibles"},
        {"press": "Informe"}, {"press": "Salir"}]},
      {"window": "WEL:SEXOEQP", "steps": [{"row": "?List", "number": 1}, {"press": "?Close"}]},
      {"window": "WEL:SEXOEQP", "steps": [{"row": "?List", "number": 2}, {"press": "?Close"}]}]})";
  }
  const std::string base = (home / "equipos").string();
  const hosttest::Ran r = hosttest::run_program(
      {.args = {"run", "WEL:NOM602EQP", "--db", db, "--user", "admin", "--script",
                (home / "equipos.json").string(), "--dest", "Archivo", "--tmpfile", base},
       .home = home});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("ventana \"Generando Reportes...\" (WEL:NOM602REQP)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  archivo: " + base + ".syt"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("completado"), std::string::npos) << r.out;

  // F to M, items with an employee, in sex and code order, counted from 1.
  rt::data::Status st;
  auto c = rt::data::open_connection({rt::data::Kind::SQLite, db, {}}, st);
  ASSERT_TRUE(c) << st.message();
  auto cur = c->prepare("SELECT COUNT(*) FROM EQP WHERE SEXO >= 'F' AND SEXO <= 'M' AND EMPLEADO > ''", st);
  // cur is tested before step is called on it, so a query that could not be prepared fails here
  // with its message.
  ASSERT_TRUE(cur && cur->step() == rt::data::Step::Row) << st.message();
  const long expected = static_cast<long>(cur->column_real(0));
  // With 0 expected, an empty file would pass and the loop below would check nothing.
  ASSERT_GT(expected, 0);
  std::vector<std::string> lines;
  std::ifstream in(base + ".syt");
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(static_cast<long>(lines.size()), expected);
  std::string last_key;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> f = fields(lines[i]);
    // Fields 0 to 6 are used below, hence seven. An empty piece after the last comma is not
    // counted: "a,b," gives two fields.
    ASSERT_GE(f.size(), 7u) << lines[i];
    EXPECT_EQ(std::stol(f[0]), static_cast<long>(i + 1)) << lines[i];
    EXPECT_FALSE(f[1].empty()) << lines[i];
    EXPECT_TRUE(f[5] == "F" || f[5] == "M") << lines[i];
    const std::string key = f[5] + "|" + f[6];
    // Strictly less, so a repeated key fails as well as a wrong order. The empty last_key sorts
    // before the first line's key.
    EXPECT_LT(last_key, key) << lines[i];
    last_key = key;
  }
  std::error_code ec;
  fs::remove_all(home, ec);
}

}  // namespace
