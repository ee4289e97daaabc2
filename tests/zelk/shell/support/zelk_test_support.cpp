/*
 * Sets up and takes down what each window test runs in: a temporary folder, a payroll database,
 * the globals that name the user, and a headless display. SetUp makes the folder first, because
 * the file database and the run log live in it. TearDown goes the other way: threads end first,
 * then the display, the connection, the database and the folder. The helpers write rights and
 * rules through the calling thread's connection, so they belong between the two.
 */
#include "zelk_test_support.h"

#include <stdlib.h>

#include <cstdlib>
#include <stdexcept>

#include "kep55/kep55.h"
#include "rt/data/connection.h"
#include "rt/thread.h"
#include "vord55/files.h"
#include "vord55/tables_work.h"
#include "zelk/procedures.h"

namespace zelktest {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "zelk-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in tmpl itself, so path_ can be taken only after it succeeds.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

// The error_code form keeps a failed removal from throwing, which inside a destructor would end
// the program.
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

namespace {
rt::data::Connection& connection() {
  rt::data::Status st;
  auto c = rt::data::thread_connection(st);
  if (!c) throw std::runtime_error("no connection: " + st.message());
  return *c;
}
}  // namespace

void ModuleTest::SetUp() {
  dir = std::make_unique<TempDir>();
  // With ZELK_TEST_PG every test gets a schema of its own on that server, the rights store in it.
  const char* server = std::getenv("ZELK_TEST_PG");
  // A variable set to the empty string counts as not set and gives the file database.
  if (server && *server)
    db = vord55::Fixture::on_server(server);
  else
    db = std::make_unique<vord55::Fixture>(dir->file("payroll.db"));
  ASSERT_TRUE(db->ok()) << db->status().message();
  kep55::KEP_USUARIO = "ana";
  kep55::KEP_APLICACION = "ZELK";
  kep55::KEP_GRUPO = "NOMINA";
  kep55::KEP_CNFOPCION = "7.2  ";
  ASSERT_TRUE(kep55::put_group(connection(), "NOMINA", "Nómina").ok());
  ASSERT_TRUE(kep55::put_user(connection(), "ana", "Ana Pérez", "NOMINA").ok());
  rt::GLOBALREQUEST = 0;
  rt::GLOBALRESPONSE = 0;
  vord55::set_run_log_path(dir->file("RRU.TXT"));  // a logged run writes into the test's folder
  install(rt::ui::Script{});
}

void ModuleTest::TearDown() {
  // Threads a test left running may still use the display, the database and the folder.
  rt::wait_for_threads(10000);
  rt::ui::install_display(nullptr);
  // A walk a test left open keeps its statement on the server; the schema can only go without it.
  for (const auto& f : vord55::files()) f.access().reset_walk();
  rt::data::close_thread_connection();
  vord55::set_run_log_path("RRU.TXT");
  db.reset();
  dir.reset();
}

void ModuleTest::install(rt::ui::Script script) {
  headless = std::make_shared<rt::ui::HeadlessDisplay>(std::move(script));
  rt::ui::install_display(headless);
}

void ModuleTest::grant(const std::string& procedure, rt::BYTE adi, rt::BYTE mod, rt::BYTE bor,
                       rt::BYTE veronly) {
  kep55::Rights r;
  r.granted = true;
  r.adi = adi;
  r.mod = mod;
  r.bor = bor;
  r.veronly = veronly;
  ASSERT_TRUE(kep55::put_rights(connection(), "ana", "ZELK", procedure, r).ok());
}

void ModuleTest::rule(const std::string& procedure, const std::string& control, const std::string& noejec,
                      const std::string& ver) {
  // The rule goes to "NOMINA", the group SetUp gives "ana", so it applies to her.
  kep55::ControlRule r{control, noejec, ver};
  ASSERT_TRUE(kep55::put_control_rule(connection(), "ZELK", procedure, "NOMINA", r).ok());
}

bool ModuleTest::menu_item_opens(const std::string& item, const std::string& title, const std::string& procedure) {
  grant("welk:Mnu");
  rt::ui::Script s;
  s.window("WELK:MNU").press(item);
  s.window(title).press("Salir");
  install(s);
  if (zelk::call_procedure("WELK:MNU") != zelk::CallResult::Done) return false;
  rt::wait_for_threads(10000);
  bool opened = false;
  for (const auto& w : headless->windows())
    if (w.procedure == procedure && w.title == title && w.scene >= 0 && w.closed) opened = true;
  // A left-over step means the script stopped short, for example because a window came up under
  // another title.
  return opened && headless->unused_steps().empty();
}

void ModuleTest::add(const std::string& table, const vord55::FieldValues& fields) {
  auto st = db->add(table, fields);
  ASSERT_TRUE(st.ok()) << st.message();
}

}  // namespace zelktest
