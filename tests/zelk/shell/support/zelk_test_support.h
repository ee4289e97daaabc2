// What the module's window tests share: a temporary folder, a payroll fixture database with the
// rights store, the user context of a clerk, and a headless Display the test scripts.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "kep55/rights.h"
#include "rt/ui/headless.h"
#include "vord55/fixture.h"

namespace zelktest {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A database of the payroll schema (on the PostgreSQL server of ZELK_TEST_PG when it is set), the
// user "ana" of group "NOMINA" in application "ZELK", and a fresh headless Display.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the Display with one that follows `script`.
  void install(rt::ui::Script script);
  // The user's right to a procedure with its four flags.
  void grant(const std::string& procedure, rt::BYTE adi = 1, rt::BYTE mod = 1, rt::BYTE bor = 1,
             rt::BYTE veronly = 0);
  // A rule of the user's group for one control of the procedure.
  void rule(const std::string& procedure, const std::string& control, const std::string& noejec,
            const std::string& ver);
  void add(const std::string& table, const vord55::FieldValues& fields);
  // The reports menu's item (by its rights name) opens the window `title` of `procedure` on a thread
  // of its own, which the test's script then closes with "Salir".
  bool menu_item_opens(const std::string& item, const std::string& title, const std::string& procedure);

  std::unique_ptr<TempDir> dir;
  std::unique_ptr<vord55::Fixture> db;
  std::shared_ptr<rt::ui::HeadlessDisplay> headless;
};

}  // namespace zelktest
