/*
 * Gives the report tests their data and layouts: a table definition with one record buffer and one
 * file per thread, a set of 23 rows, and a SQLite database in a temporary folder. Building a
 * TestDb makes the folder, then the table and its rows, and last points the data layer at that
 * database. Readers for page files, plain files and program output let a test look at what a
 * report made. Two JSON layouts are registered during static initialisation, one for the report
 * and one with its progress controls in another order.
 */
#include "rptcls_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "rt/data/connection.h"
#include "rt/report/wmf.h"
#include "rt/ui/layout.h"

namespace rptcls {

const rt::data::TableDef& CON_Record::table() {
  // Built on the first call and shared by all threads afterwards. The key names given here are the
  // ones the two key functions look up, and the column names must match those in TestDb's CREATE
  // TABLE.
  static const rt::data::TableDef t{
      "CON",
      {rt::data::column<&Self::CODIGO>("CODIGO"), rt::data::column<&Self::NOMBRE>("NOMBRE"),
       rt::data::column<&Self::GRUPO>("GRUPO"), rt::data::column<&Self::VALOR>("VALOR")},
      {{"CONLLAVE", {"CODIGO"}, true}, {"CONLLAVE2", {"GRUPO", "CODIGO"}, true}}};
  return t;
}

CON_Record& CON() {
  // One buffer per thread, so reports running in different threads do not overwrite each other's
  // current record.
  thread_local CON_Record rec;
  return rec;
}

rt::data::FileManager& Access_CON() {
  // Tied to the buffer of the same thread: a record read through this file shows up in that
  // thread's CON().
  thread_local rt::data::FileManager f(CON_Record::table(), &CON());
  return f;
}

const rt::data::KeyDef& CON_CONLLAVE() {
  return CON_Record::table().key_ref("CONLLAVE");
}

const rt::data::KeyDef& CON_CONLLAVE2() {
  return CON_Record::table().key_ref("CONLLAVE2");
}

std::vector<Row> standard_rows() {
  std::vector<Row> rows;
  char code[8];
  for (int i = 1; i <= 23; ++i) {
    // Four digits and the terminator fit in the buffer, and the zero padding makes text order
    // equal number order: 2 gives "0002", which sorts before "0010".
    std::snprintf(code, sizeof code, "%04d", i);
    Row r{code, "Concepto " + std::string(code), "", 0};
    // Group A adds up to 360, B to 900 and C to 26.25 once the negative row is left out. A filter
    // from '0002' on takes 10 off group A, so the report's grand total is then 350 + 900 + 26.25 =
    // 1276.25.
    if (i <= 8) {
      r.grupo = "A";
      r.valor = i * 10;
    } else if (i <= 17) {
      r.grupo = "B";
      r.valor = 100;
    } else {
      r.grupo = "C";
      r.valor = i == 20 ? -99 : 5.25;
    }
    rows.push_back(r);
  }
  return rows;
}

Scratch::Scratch() {
  std::string t = (std::filesystem::temp_directory_path() / "rptcls-XXXXXX").string();
  // mkdtemp replaces the X's inside `t` itself, so the path is copied only after the call. A
  // failure is recorded but does not end the constructor.
  if (!::mkdtemp(t.data())) ADD_FAILURE() << "mkdtemp";
  path_ = t;
}

Scratch::~Scratch() {
  // With an error code remove_all reports a failed removal there instead of throwing, which a
  // destructor must not do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// `dir_` is declared before `path_`, so the folder exists when the file name is made from it, and
// it is removed when the TestDb goes.
TestDb::TestDb(const std::vector<Row>& rows) : path_(dir_.file("con.db")) {
  rt::data::Status st;
  auto c = rt::data::open_connection({rt::data::Kind::SQLite, path_, {}}, st, true);
  // Without a connection the object still gets built, but with no table and with the data layer
  // left as it was; the recorded failure tells why.
  if (!c) {
    ADD_FAILURE() << st.message();
    return;
  }
  std::string sql =
      "CREATE TABLE CON (CODIGO TEXT NOT NULL DEFAULT '', NOMBRE TEXT NOT NULL DEFAULT '', "
      "GRUPO TEXT NOT NULL DEFAULT '', VALOR REAL NOT NULL DEFAULT 0);";
  // Values go in by position, so their order follows the columns above. std::to_string writes six
  // decimals: 5.25 becomes 5.250000.
  for (const Row& r : rows)
    sql += "INSERT INTO CON VALUES ('" + r.codigo + "','" + r.nombre + "','" + r.grupo + "'," +
           std::to_string(r.valor) + ");";
  st = c->exec(sql);
  EXPECT_TRUE(st.ok()) << st.message();
  // Done last, so that the data layer is pointed at a database whose table and rows are already
  // there.
  st = rt::data::configure(rt::data::Kind::SQLite, path_);
  EXPECT_TRUE(st.ok()) << st.message();
}

std::vector<std::string> page_texts(const std::string& page_file) {
  rt::report::WmfPage page;
  rt::report::Status st = rt::report::read_wmf_file(page_file, page);
  // A page that cannot be read comes back as one text in angle brackets, so a comparison with the
  // expected texts fails and shows the reason.
  if (!st) return {"<" + st.message + ">"};
  std::vector<std::string> out;
  for (auto& t : page.texts())
    if (!t.empty()) out.push_back(t);
  return out;
}

std::string read_file(const std::string& path) {
  // Binary mode keeps the bytes as they are, and a file that cannot be opened gives an empty
  // string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int run_command(const std::string& command, std::string* output) {
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return -1;
  // The output is read to its end before pclose waits for the program; waiting first could hang on
  // a program blocked by a full pipe.
  std::string out;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  const int rc = ::pclose(p);
  if (output) *output = out;
  // A normal end gives the exit status, so `exit 3` answers 3. A program ended by a signal answers
  // -1, the same as a pipe that could not be opened.
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The layout of the test report: its progress window and its REPORT.
namespace {

// The break on CON:GRUPO needs records that arrive sorted by group, which the runner gets from the
// key CONLLAVE2. The band name ?DETAIL1 is the one the processor prints for a record, and the CON:
// names must be among those run_report binds.
const char kLayout[] = R"json({
  "module": "RPTCLS01",
  "locals": ["Progress:Thermometer"],
  "structures": {
    "ProgressWindow": {
      "title": "Generando Reportes...",
      "controls": [
        {"kind": "progress", "name": "?Progress:Thermometer", "use": "Progress:Thermometer"},
        {"kind": "string", "name": "?Progress:UserString", "text": ""},
        {"kind": "string", "name": "?Progress:PctText", "text": ""},
        {"kind": "button", "name": "?Progress:Cancel", "text": "Cancel"}
      ]
    },
    "REPORT": {
      "at": [500, 1000, 7500, 2400],
      "paper": "letter",
      "font": {"face": "Arial", "size": 8},
      "breaks": [{"name": "?GRUPO", "on": "CON:GRUPO"}],
      "bands": [
        {"kind": "page_header", "at": [500, 300, 7500, 600], "controls": [
          {"type": "text", "text": "Listado de Conceptos", "at": [0, 0, 3000, 180]},
          {"type": "string", "name": "?PAGECOUNT", "page_number": true, "picture": "pPagina <<<#p",
           "at": [6000, 0, 1400, 180]}]},
        {"kind": "group_header", "break": "?GRUPO", "at": [null, null, null, 200], "controls": [
          {"type": "text", "text": "Grupo :", "at": [0, 0, 800, 177]},
          {"type": "string", "use": "CON:GRUPO", "picture": "s2", "at": [800, 0, 400, 177]}]},
        {"kind": "detail", "name": "?DETAIL1", "at": [null, null, null, 200], "controls": [
          {"type": "string", "use": "CON:CODIGO", "picture": "s4", "at": [0, 0, 600, 177]},
          {"type": "string", "use": "CON:NOMBRE", "picture": "s30", "at": [700, 0, 3000, 177]},
          {"type": "string", "use": "CON:VALOR", "picture": "n-12.2", "at": [4000, 0, 1200, 177]}]},
        {"kind": "group_footer", "break": "?GRUPO", "at": [null, null, null, 200], "controls": [
          {"type": "text", "text": "Total Grupo", "at": [700, 0, 1500, 177]},
          {"type": "string", "use": "CON:VALOR", "picture": "n-12.2", "at": [4000, 0, 1200, 177],
           "total": {"kind": "sum"}}]},
        {"kind": "report_footer", "at": [null, null, null, 200], "controls": [
          {"type": "text", "text": "Total General", "at": [700, 0, 1500, 177]},
          {"type": "string", "use": "CON:VALOR", "picture": "n-12.2", "at": [4000, 0, 1200, 177],
           "total": {"kind": "sum", "reset": "never"}}]}
      ]
    }
  }
})json";

// A progress window whose controls are not in the order every report relies on.
const char kBadProgress[] = R"json({
  "module": "RPTCLS02",
  "locals": ["Progress:Thermometer"],
  "structures": {
    "ProgressWindow": {
      "title": "Generando Reportes...",
      "controls": [
        {"kind": "string", "name": "?Progress:UserString", "text": ""},
        {"kind": "progress", "name": "?Progress:Thermometer", "use": "Progress:Thermometer"},
        {"kind": "string", "name": "?Progress:PctText", "text": ""},
        {"kind": "button", "name": "?Progress:Cancel", "text": "Cancel"}
      ]
    }
  }
})json";

// The size leaves out the literal's closing zero byte, so only the JSON text is handed over. The
// two registrations differ in the module name inside the text.
const rt::ui::LayoutRegistration registered{"rptcls_fixture.cpp", kLayout, sizeof kLayout - 1};
const rt::ui::LayoutRegistration registered_bad{"rptcls_fixture.cpp", kBadProgress, sizeof kBadProgress - 1};

}  // namespace

}  // namespace rptcls
