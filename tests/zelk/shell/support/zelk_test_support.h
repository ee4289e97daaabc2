// What the module's window tests share: a temporary folder, a payroll fixture database with the
// rights store, the user context of a clerk, and a headless Display the test scripts.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "kep55/rights.h"
#include "rt/ui/headless.h"
#include "vord55/fixture.h"

namespace zelktest {

// Holds the first thread that reaches it until another lets it go: a test stops one window or
// report at a chosen moment while another runs. Later threads pass.
class Gate {
 public:
  void pass_first() {
    std::unique_lock lock(m_);
    if (held_) return;
    held_ = true;
    cv_.notify_all();
    cv_.wait(lock, [&] { return released_; });
  }
  bool wait_held() {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, std::chrono::seconds(60), [&] { return held_; });
  }
  void release() {
    {
      std::lock_guard lock(m_);
      released_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool held_ = false, released_ = false;
};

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
