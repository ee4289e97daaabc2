/*
 * Runs each PASKO test in its own temporary folder, with a database, an error recorder and a
 * started PASKO, all undone in TearDown.
 */
#include "pasko_fixture.h"

#include <stdlib.h>

#include <filesystem>

#include "kep55/kep55.h"
#include "pasko/pasko.h"
#include "rt/data/connection.h"

namespace pasko_test {

void PaskoTest::SetUp() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "pasko-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  dir = tmpl;
  db = std::make_unique<vord55::Fixture>(dir + "/nomina.db");
  ASSERT_TRUE(db->ok()) << db->status().message();
  errors = std::make_unique<rt::ErrorClass>();
  // PASKO gets a raw pointer, so errors must outlive it; TearDown therefore calls PASKO_KILL
  // before resetting errors.
  pasko::PASKO_INIT(errors.get(), nullptr);
  kep55::KEP_USUARIO = "ana";
}

void PaskoTest::TearDown() {
  pasko::PASKO_KILL();
  // The connection is closed before the database object and its folder go.
  rt::data::close_thread_connection();
  db.reset();
  errors.reset();
  std::error_code ec;
  // With an error code, a failed removal doesn't throw.
  std::filesystem::remove_all(dir, ec);
}

rt::data::Connection& PaskoTest::conn() {
  rt::data::Status st;
  auto c = rt::data::thread_connection(st);
  if (!c) throw std::runtime_error(st.message());
  return *c;
}

void PaskoTest::exec(const std::string& sql) {
  rt::data::Status st = conn().exec(sql);
  ASSERT_TRUE(st.ok()) << st.message() << "\n" << sql;
}

std::vector<std::string> PaskoTest::reports() const {
  std::vector<std::string> out;
  for (auto& r : errors->recorded()) out.push_back(r.text);
  return out;
}

}  // namespace pasko_test
