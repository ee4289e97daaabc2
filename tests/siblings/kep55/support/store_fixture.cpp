/*
 * Builds a private world for each test: a folder, a database inside it, the signed-on user and an
 * empty display script. Tests then reach the database through the thread's connection and read the
 * boxes from the current display.
 */
#include "store_fixture.h"

#include "kep55/kep55.h"
#include "rt/data/connection.h"
#include "rt/thread.h"

namespace kep55_test {

void StoreTest::SetUp() {
  dir = std::make_unique<TempDir>();
  db = std::make_unique<vord55::Fixture>(dir->file("nomina.db"));
  ASSERT_TRUE(db->ok()) << db->status().message();
  kep55::KEP_USUARIO = "ana";
  kep55::KEP_APLICACION = "ZELK";
  kep55::KEP_GRUPO = "NOMINA";
  kep55::KEP_PROCESO_WEB = "";
  rt::GLOBALREQUEST = 0;
  install(rt::ui::Script{});
}

void StoreTest::TearDown() {
  rt::ui::install_display(nullptr);
  // The connection must close before the database fixture and the folder beneath it are removed.
  rt::data::close_thread_connection();
  db.reset();
  dir.reset();
}

void StoreTest::install(rt::ui::Script script) {
  // Replacing the display also drops the messages recorded so far, so box_texts() starts empty
  // again.
  headless = std::make_shared<rt::ui::HeadlessDisplay>(std::move(script));
  rt::ui::install_display(headless);
}

rt::data::Connection& StoreTest::conn() {
  rt::data::Status st;
  auto c = rt::data::thread_connection(st);
  if (!c) throw std::runtime_error("no connection: " + st.message());
  return *c;
}

std::string StoreTest::scalar(const std::string& sql) {
  rt::data::Status st;
  auto cur = conn().prepare(sql, st);
  if (!cur) throw std::runtime_error(st.message());
  if (cur->step() != rt::data::Step::Row) return "";
  return std::string(cur->column_text(0));
}

std::vector<std::string> StoreTest::box_texts() const {
  std::vector<std::string> out;
  for (auto& m : headless->messages()) out.push_back(m.request.box.text);
  return out;
}

}  // namespace kep55_test
