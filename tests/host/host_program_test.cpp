// The zelk program, run as a separate process with its own home folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kep55/rights.h"
#include "support/batch_program.h"
#include "rt/data/backend.h"
#include "rt/data/connection.h"
#include "vord55/fixture.h"

namespace {

namespace fs = std::filesystem;

using hosttest::Ran;

// Starts the zelk program as a user would and judges it by its exit code, its two output streams
// and the files it leaves. Each test gets a new temporary home, which zelk() hands to the child
// process and TearDown removes, so no settings or local databases pass from one test to the next.
// Tests that depend on rights first fill a database from the test process, through
// database_with_menu_right or a vord55 fixture, and then start the program on it. Within one test
// the runs share the home, and some tests use that to look at a second run.
class HostProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's in this string, which is why home is set only
    // after it.
    std::string tmpl = (fs::temp_directory_path() / "zelk-host-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    home = tmpl;
  }
  void TearDown() override {
    // With an error code remove_all reports a failure instead of throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(home, ec);
  }

  // Runs the program with HOME set to the test's own folder and no XDG folders.
  Ran zelk(std::vector<std::string> args) { return hosttest::run_program({.args = std::move(args), .home = home}); }
  static std::string read(const std::string& path) { return hosttest::read_file(path); }
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // A payroll database where "ana" may run the menu.
  std::string database_with_menu_right(bool right) {
    std::string path = (home / "nomina.db").string();
    vord55::Fixture db(path, {}, false);
    EXPECT_TRUE(db.ok()) << db.status().message();
    rt::data::Status st;
    auto c = rt::data::open_connection({rt::data::Kind::SQLite, path, {}}, st);
    EXPECT_TRUE(c) << st.message();
    EXPECT_TRUE(kep55::put_user(*c, "ana", "Ana", "NOMINA").ok());
    kep55::Rights r;
    r.granted = true;
    r.adi = 1;
    // The user is stored in both cases, so the two menu tests differ in nothing but this right.
    if (right) {
      EXPECT_TRUE(kep55::put_rights(*c, "ana", "ZELK", "welk:Mnu", r).ok());
    }
    return path;
  }

  fs::path home;
};

TEST_F(HostProgram, ListShowsEveryProcedureAnd108ExportedNames) {
  Ran r = zelk({"list"});
  ASSERT_EQ(r.code, 0) << r.err;
  int rows = 0, exported = 0;
  std::vector<std::string> internal;
  // Matches one procedure row: name, title, exported or internal, and whether it is built. The
  // title is matched lazily, so it may hold blanks and still end before the blanks ahead of the
  // next column. Headings and other lines do not match and are skipped.
  std::regex row(R"(^(\S+)\s+(.+?)\s+(exported|internal)\s+(built|not built)$)");
  for (auto& l : lines(r.out)) {
    std::smatch m;
    if (!std::regex_match(l, m, row)) continue;
    ++rows;
    if (m[3] == "exported") {
      ++exported;
    } else {
      internal.push_back(m[1]);
    }
  }
  // The three checks belong together: 109 rows less the one internal procedure leave 108. Adding
  // or removing a procedure changes at least two of them.
  EXPECT_EQ(rows, 109);
  EXPECT_EQ(exported, 108);
  EXPECT_EQ(internal, std::vector<std::string>{"WEL:HCC673SR"});
  EXPECT_NE(r.out.find("ZELK:INIT"), std::string::npos);
  EXPECT_NE(r.out.find("ZELK:KILL"), std::string::npos);
  EXPECT_NE(r.out.find("WELK:MNU"), std::string::npos);
}

TEST_F(HostProgram, NamesThatCannotRunSaySoAndExitNonZero) {
  Ran listed = zelk({"list"});
  // Taken from the program's own list instead of being fixed here, so the test follows along as
  // reports get built. It stays empty when no report is left unbuilt, and the last check is then
  // skipped.
  std::string not_built;
  for (auto& l : lines(listed.out))
    if (l.size() > 10 && l.compare(l.size() - 10, 10, " not built") == 0 &&
        l.find("report") != std::string::npos) {
      not_built = l.substr(0, l.find(' '));
      break;
    }
  // Each row is a mistake in the command line itself, for which the program ends with 2.
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string says;
  } cases[] = {
      {{"run", "WEL:NOEXISTE"}, 2, "WEL:NOEXISTE no es un procedimiento"},
      {{"run", "WEL:HCC673SR"}, 2, "interno"},
      {{"run", "ZELK:INIT"}, 2, "entrada del módulo"},
      {{"run", "WELK:MNU", "--dest", "Fax"}, 2, "destino desconocido"},
      {{"run", "WELK:MNU", "--export", "PDF"}, 2, "formato de exportación desconocido"},
      {{"bailar"}, 2, "orden desconocida"},
  };
  for (const Case& c : cases) {
    // "bailar" has no second argument, so the size is tested before args[1] is read.
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    Ran r = zelk(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  if (!not_built.empty()) {
    Ran r = zelk({"run", not_built});
    // 3 sets a procedure that is known but not built apart from a name that is unknown, which
    // gives 2.
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find(not_built + " no está en esta versión"), std::string::npos) << r.err;
  }
}

TEST_F(HostProgram, TheMenuRunsInBatchShowingItsThirtyItemsForAUserWithItsRight) {
  std::string db = database_with_menu_right(true);
  Ran r = zelk({"run", "WELK:MNU", "--db", db, "--user", "ana"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("ventana \"Módulo de Informes\" (WELK:MNU)"), std::string::npos);
  int items = 0, menus = 0;
  // A menu line is known by its word, an item by four leading blanks and a quote as the first
  // other character. The test against npos comes before l is indexed, so a line of nothing but
  // blanks is passed over.
  for (auto& l : lines(r.out)) {
    if (l.find("menú \"") != std::string::npos) {
      ++menus;
    } else if (l.find("    ") == 0 && l.find_first_not_of(' ') != std::string::npos &&
               l[l.find_first_not_of(' ')] == '"') {
      ++items;
    }
  }
  EXPECT_EQ(menus, 5);
  EXPECT_EQ(items, 30);
  EXPECT_NE(r.out.find("\"Por &Agrupacion de Conceptos  \""), std::string::npos);  // trailing blanks kept
}

TEST_F(HostProgram, AUserWithoutTheRightGetsNoMenuAndTheRunFailsWithTheReason) {
  std::string db = database_with_menu_right(false);
  Ran r = zelk({"run", "WELK:MNU", "--db", db, "--user", "ana"});
  // 1 and not 2: the command was in order, but the procedure did not complete.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("WELK:MNU no se completó: la ventana no se abrió"), std::string::npos) << r.err;
  // The window's title must be missing too, since a window that was listed and then refused would
  // already have shown its content.
  EXPECT_EQ(r.out.find("Módulo de Informes"), std::string::npos);
}

TEST_F(HostProgram, SetRefusesUnknownGlobalsAndValuesThatDoNotFit) {
  std::string db = database_with_menu_right(true);
  Ran unknown = zelk({"run", "WELK:MNU", "--db", db, "--user", "ana", "--set", "GLO:NOEXISTE=1"});
  // An unknown name is a mistake in the command and gives 2, while a bad value for a known name
  // gives 1 below.
  EXPECT_EQ(unknown.code, 2);
  EXPECT_NE(unknown.err.find("GLO:NOEXISTE"), std::string::npos);
  // A value is taken as it is or not at all: never cut, wrapped or rounded.
  struct Case {
    std::string set;
    const char* why;
  } refused[] = {{"glo:sinnom=uno", "no es un número"},
                 {"GLO:CPT_D=00019", "tiene 5 caracteres y la variable guarda 4"},
                 {"GLO:CPT_D=" + std::string(10000, '9'), "tiene 10000 caracteres"},
                 {"GLO:SINNOM=256", "debe estar entre 0 y 255"},
                 {"GLO:SINNOM=-1", "debe estar entre 0 y 255"},
                 {"GLO:SINNOM=0.9", "debe ser un número entero"},
                 {"GLO:DESDE=00\xff", "no es texto UTF-8"}};
  // The rows stand at the edges: 5 characters where 4 fit, 256 and -1 just outside 0 to 255, and
  // 0.9 inside that range but not whole. The value of 10000 digits must be refused by its length,
  // and the byte 0xff can stand nowhere in UTF-8.
  for (const Case& c : refused) {
    Ran bad = zelk({"run", "WELK:MNU", "--db", db, "--user", "ana", "--set", c.set});
    // Cut to 40 characters so that a failure does not print the value of 10000 digits.
    EXPECT_EQ(bad.code, 1) << c.set.substr(0, 40);
    // The message must give the name as it was typed, up to the equals sign: for "glo:sinnom=uno"
    // this looks for "--set glo:sinnom=", in small letters.
    EXPECT_NE(bad.err.find("--set " + c.set.substr(0, c.set.find('=') + 1)), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find(c.why), std::string::npos) << bad.err;
    EXPECT_EQ(bad.out, "");  // refused before anything runs
  }
  // The accepted side of the same limits: four characters fill GLO:CPT_D, 255 is the highest
  // value, and 1.0 passes because it is whole. Giving GLO:SINNOM twice is no error.
  Ran good = zelk({"run", "WELK:MNU", "--db", db, "--user", "ana", "--set", "GLO:ANO_D=2024", "--set",
                   "GLO:CPT_D=0019", "--set", "GLO:SINNOM=255", "--set", "GLO:SINNOM=1.0"});
  EXPECT_EQ(good.code, 0) << good.err;
}

TEST_F(HostProgram, AMissingDatabaseIsAnErrorButWithoutSettingsTheDemoIsMadeOnFirstUse) {
  // A database named with --db has to be there already; the demo is made only when nothing was
  // named, as in the run below.
  Ran missing = zelk({"run", "WELK:MNU", "--db", (home / "no-existe.db").string()});
  EXPECT_EQ(missing.code, 4);
  EXPECT_NE(missing.err.find("no existe la base de datos"), std::string::npos) << missing.err;

  Ran first = zelk({});
  ASSERT_EQ(first.code, 0) << first.err;
  // With HOME set and no XDG folders, the data folder is .local/share below the home.
  fs::path demo = home / ".local/share/zelk/zelk.db";
  EXPECT_TRUE(fs::exists(demo));
  EXPECT_NE(first.err.find("base de datos de demostración creada"), std::string::npos);
  EXPECT_NE(first.out.find("Módulo de Informes"), std::string::npos);
  Ran again = zelk({});  // the second run uses it as it is
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.err.find("creada"), std::string::npos);
}

TEST_F(HostProgram, DemoDbWritesTheDemoDatabaseWhereAsked) {
  fs::path db = home / "demo.db";
  Ran r = zelk({"demo-db", db.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(db));
  EXPECT_NE(r.out.find("300 empleados"), std::string::npos) << r.out;
  Ran menu = zelk({"run", "WELK:MNU", "--db", db.string(), "--user", "admin"});
  EXPECT_EQ(menu.code, 0) << menu.err;
  // 0 and 101 lie just outside the range of 1 to 100 that the message gives.
  for (const char* scale : {"0", "101", "1000"}) {  // the command line takes what the writer takes
    Ran bad = zelk({"demo-db", db.string(), "--scale", scale});
    EXPECT_EQ(bad.code, 2) << scale;
    EXPECT_NE(bad.err.find("de 1 a 100"), std::string::npos) << bad.err;
  }
  // Without a target, no --db and no settings there is nowhere to write.
  Ran nowhere = zelk({"demo-db"});
  EXPECT_EQ(nowhere.code, 4);
  EXPECT_NE(nowhere.err.find("demo-db necesita"), std::string::npos) << nowhere.err;
  // Too many targets are a mistake in the command and give 2, unlike the missing target above,
  // which gives 4.
  EXPECT_EQ(zelk({"demo-db", "a.db", "b.db"}).code, 2);
}

TEST_F(HostProgram, AServerThatIsDownIsNamedAndNothingRuns) {
  // A host that begins with a slash is a socket folder to PostgreSQL, so this connection fails
  // without any network and the folder is what the message can name.
  Ran r = zelk({"run", "WEL:ACU610R", "--db", "host=/nonexistent/zelk-pg dbname=nomina", "--dest", "Archivo",
                "--tmpfile", (home / "acu").string()});
  EXPECT_EQ(r.code, 4) << r.out << r.err;
  EXPECT_NE(r.err.find("/nonexistent/zelk-pg"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("completado"), std::string::npos) << r.out;
  // The report's file must not even be started when the server cannot be reached.
  EXPECT_FALSE(fs::exists(home / "acu.syt"));
}

// The server goes away in the middle of a report: the 200th employee fetch ends the session that
// streams the accumulated values, while rows of it are still to come. The run stops with the
// server's name and never says "completado" nor offers its files as done; the program itself
// ends normally.
TEST_F(HostProgram, AServerThatGoesAwayDuringAReportStopsItWithTheServersName) {
  const char* server = std::getenv("ZELK_TEST_PG");
  if (!server || !*server) GTEST_SKIP() << "ZELK_TEST_PG is not set: no PostgreSQL server to test against";
  auto db = vord55::Fixture::on_server(server, {}, false);
  ASSERT_TRUE(db->ok()) << db->status().message();
  // One concept and one period, with the same codes that the 20000 accumulated rows and the --set
  // values below use; the report needs them to agree to have something to stream.
  ASSERT_TRUE(db->add("CPT", {{"CONCEPTO", "0001"}, {"DESCRIPCION", "Sueldo"}, {"TIPO", "1"}}).ok());
  ASSERT_TRUE(db->add("CPR", {{"TIPO_NOM", "01"},
                              {"CLASE_NOM", "M1"},
                              {"ANO", "2024"},
                              {"MES", "01"},
                              {"PERIODO", "01"},
                              {"DESCRIPCION", "Enero"},
                              {"F_INI", "2024-01-01"},
                              {"F_FIN", "2024-01-31"}})
                  .ok());
  rt::data::Status st;
  auto c = rt::data::open_connection(db->settings(), st);
  ASSERT_TRUE(c) << st.message();
  ASSERT_TRUE(kep55::put_user(*c, "ana", "Ana", "NOMINA").ok());
  kep55::Rights all{true, 1, 1, 1, 0};
  ASSERT_TRUE(kep55::put_rights(*c, "ana", "ZELK", "*", all).ok());
  // Numbers run from E00001 to E20000 in both tables, so each accumulated row has its employee.
  // EMP becomes a view whose condition calls ZELK_CORTE, and a sequence counts the calls. At the
  // 200th, the function ends the other sessions with an active query on ACU. It leaves its own
  // session alone, so the employee fetch itself goes on. The test is for equality, so the cut
  // comes once. VOLATILE keeps the server from working the function out once for the whole query.
  st = c->exec(
      "INSERT INTO ACU (EMPLEADO, CONCEPTO, ANO, MES, PERIODO, TIPO_NOM, CLASE_NOM, HORAS, VALOR) "
      "SELECT 'E' || lpad(CAST(g AS TEXT), 5, '0'), '0001', '2024', '01', '01', '01', 'M1', 1, 10 "
      "FROM generate_series(1, 20000) g;"
      "INSERT INTO EMP (EMPLEADO, APELLIDO, NOMBRE) SELECT 'E' || lpad(CAST(g AS TEXT), 5, '0'), 'Sosa', "
      "'Eva' "
      "FROM generate_series(1, 20000) g;"
      "ALTER TABLE EMP RENAME TO EMP_DATOS; CREATE SEQUENCE ZELK_LLAMADAS;"
      "CREATE FUNCTION ZELK_CORTE() RETURNS boolean LANGUAGE plpgsql VOLATILE AS $$BEGIN "
      "IF nextval('zelk_llamadas') = 200 THEN PERFORM pg_terminate_backend(pid) FROM pg_stat_activity "
      "WHERE pid <> pg_backend_pid() AND query LIKE '%FROM ACU %' AND state = 'active'; END IF; "
      "RETURN true; END$$;"
      "CREATE VIEW EMP AS SELECT * FROM EMP_DATOS WHERE ZELK_CORTE()");
  ASSERT_TRUE(st.ok()) << st.message();
  c.reset();

  Ran r = zelk({"run",       "WEL:ACU610R",
                "--db",      db->path(),
                "--user",    "ana",
                "--dest",    "Archivo",
                "--tmpfile", (home / "acu").string(),
                "--set",     "GLO:DESDE=0001",
                "--set",     "GLO:HASTA=0099",
                "--set",     "GLO:TIPO_NOM=01",
                "--set",     "GLO:CLASE_NOM=M1",
                "--set",     "GLO:ANO_D=2024",
                "--set",     "GLO:MES_D=01",
                "--set",     "GLO:PRD_D=01",
                "--set",     "GLO:ANO_H=2024",
                "--set",     "GLO:MES_H=01",
                "--set",     "GLO:PRD_H=01"});
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  // Cuts the host out of the connection text, which must hold a "host=" part: 5 skips that word,
  // and the name ends at the next blank. "host=db1 port=5432" gives "db1"; without a blank the
  // rest of the text is taken.
  std::string where(server);
  where = where.substr(where.find("host=") + 5);
  where = where.substr(0, where.find(' '));
  EXPECT_NE(r.out.find("detenido"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(where), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("completado"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("no se completó"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("Se perdió la conexión"), std::string::npos) << r.out;
  // The LineFile written up to the loss is not listed as a finished file.
  EXPECT_NE(r.out.find("archivo (incompleto): " + (home / "acu").string() + ".syt"), std::string::npos) << r.out;
  // The colon follows the word directly in this search, so the "archivo (incompleto): " line
  // required above does not match it.
  EXPECT_EQ(r.out.find("  archivo: "), std::string::npos) << r.out;
}

// ZEL:WINO_SALPRO91 as the web host in batch (KEP:PROCESO_WEB "Quib.exe") on the demo database:
// the exit code follows the call's response; a call that gives no result leaves none, only its
// run-log line; without the right to the window nothing is written at all.
TEST_F(HostProgram, TheWebHostInBatchExitsByTheCallsResponse) {
  const fs::path out = home / "zelk-output";
  // The file name ends in the user's name, which is admin in the rows that get past the right to
  // the window.
  const std::string result = (out / "web" / "RptO_salpro91admin.txt").string();
  struct Case {
    const char* what;
    const char* user;
    // 29 characters by place: in "01  01  PROM0008145000081631 " they are "01  ", "01  ", "PROM",
    // the day numbers 00081450 and 00081631, and a blank. The trailing blank is part of the
    // request and must stay.
    const char* request;
    int code;
    const char* log;  // the first run-log line; empty: no log at all
  } cases[] = {
      {"no right to the window", "consulta", "01  01  PROM0008145000081631 ", 1, ""},
      {"a date that is no day number", "admin", "01  01  PROM0008145X00081631 ", 1, " Solicitud no valida: "},
      {"a grouping without concepts", "admin", "01  01  NADA0008145000081631 ", 1,
       " Agrupacion NADA sin conceptos - Revise"},
      {"a whole call", "admin", "01  01  PROM0008145000081631 ", 0, " Imprime Zelk:CptoProm 0001 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    // The cases share one home, so a log left by the case before would supply the first line that
    // is checked here.
    fs::remove(out / "RRU.TXT", ec);
    // No --db is given: the first case makes the demo database in the home folder and the later
    // ones use it.
    Ran r = zelk({"run", "ZEL:WINO_SALPRO91", "--user", c.user, "--arg", c.request, "--set",
                  "KEP:PROCESO_WEB=Quib.exe"});
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    EXPECT_EQ(r.out.find("ventana \""), std::string::npos) << r.out;  // no window, whatever the end
    const std::vector<std::string> log = lines(read((out / "RRU.TXT").string()));
    // Without the right the call must stop before it logs anything, so the log file itself has to
    // be missing.
    if (!*c.log) {
      EXPECT_FALSE(fs::exists(out / "RRU.TXT"));
      continue;
    }
    ASSERT_FALSE(log.empty());
    // A comparison of the beginning only, since the expected texts leave out the rest of the line.
    EXPECT_EQ(log[0].rfind(c.log, 0), 0u) << log[0];
    if (c.code != 0) {
      EXPECT_EQ(log.size(), 1u);
      // Nothing removes the result file between cases, so this holds only while the row that
      // writes it stays last in the table.
      EXPECT_FALSE(fs::exists(result));
      continue;
    }
    EXPECT_NE(r.out.find("  archivo: " + result), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  archivo: " + (out / "RRU.TXT").string()), std::string::npos) << r.out;
    const std::vector<std::string> rows = lines(read(result));
    // The heading and one employee's two lines are the least that rows[0] to rows[2] need. In
    // general n employees give 2n + 1 lines, so 3 give 7, and the number must be odd.
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows[0].rfind("EMPLEADO|DOCTO_IDENT|", 0), 0u);
    EXPECT_EQ(rows.size() % 2, 1u);  // two summary lines per employee
    EXPECT_NE(rows[1].find("|NETO A PAGAR||||||0|0|0|"), std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find("|PROMEDIO MES||||||0|0|0|"), std::string::npos) << rows[2];
  }
}

}  // namespace
