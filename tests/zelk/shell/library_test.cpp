/*
 * Checks how the library starts, stops, unloads and looks once loaded. The life-cycle scenarios
 * are plain functions, each run in a child process; they clear the event log, make their calls and
 * compare the log with the expected order of the siblings. Inside them CHECK counts failures and
 * finish() turns the count into the exit code, which is what the parent test judges. The
 * LoadedLibrary cases run in the test process itself.
 */
#include "zelk/library.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rt/data/manager.h"
#include "rt/library.h"
#include "vord55/files.h"
#include "zelk/globals.h"

namespace {

// The once-flags belong to the process: every start-up and shut-down case runs in a fresh one.
class LibraryLifecycle : public ::testing::Test {
 protected:
  // The "threadsafe" style runs the test program again for the child instead of only forking, so
  // the child does not inherit flags already set in the parent.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

int g_failures = 0;
// A failure noted by the test framework in the child would not reach the parent, so it is printed
// and counted here. The scenario goes on, and one run shows all its failed checks.
void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "FAILED: %s\n", what);
    ++g_failures;
  }
}
#define CHECK(cond) check((cond), #cond)
// Every scenario must end here: EXPECT_EXIT fails if the function simply returns.
[[noreturn]] void finish() {
  std::exit(g_failures == 0 ? 0 : 1);
}

const std::vector<std::string> kSiblings = {"VORD55", "BIRNAL", "TELVIN", "FOSKA", "PASKO", "RUMDA"};

struct Calls {
  std::vector<std::string> libraries;
  bool arguments_as_given = true;
};
// Collects the libraries that logged the given call, in log order. For INIT it also compares the
// managers by address; for other calls, or when nothing was logged, the flag stays true.
Calls calls(const std::string& call, const rt::ErrorClass* errors = nullptr,
            const rt::INIClass* ini = nullptr) {
  Calls c;
  for (const auto& e : rt::library_events()) {
    if (e.call != call) continue;
    c.libraries.push_back(e.library);
    if (call == "INIT") c.arguments_as_given = c.arguments_as_given && e.errors == errors && e.ini == ini;
  }
  return c;
}
// The six siblings in their order (VORD55 shows in the log only when it writes there).
bool in_order(const std::vector<std::string>& seen, int times = 1) {
  // Two logs are accepted: all six names per round, or the five without VORD55. With one round, a
  // second start of the siblings would make the log too long and fail.
  std::vector<std::string> want, without;
  for (int i = 0; i < times; ++i)
    for (auto& s : kSiblings) {
      want.push_back(s);
      if (s != "VORD55") without.push_back(s);
    }
  return seen == want || seen == without;
}
bool every_file_manager_reports_to(const rt::ErrorClass* e) {
  for (const auto& f : vord55::files())
    if (f.access().Errors() != e) return false;
  // An empty list of files gives false, so the check cannot pass without having looked at a file
  // manager.
  return !vord55::files().empty();
}

void init_without_managers() {
  CHECK(zelk::CurrentErrors() == &zelk::OwnErrors());
  CHECK(zelk::CurrentIni() == &zelk::OwnIni());
  rt::clear_library_events();
  zelk::ZELK_INIT(nullptr, nullptr);
  CHECK(zelk::CurrentErrors() == &zelk::OwnErrors());
  CHECK(zelk::CurrentIni() == &zelk::OwnIni());
  CHECK(every_file_manager_reports_to(&zelk::OwnErrors()));
  CHECK(rt::data::default_errors() == &zelk::OwnErrors());  // file managers of later threads too
  // The default null arguments are meant: the siblings must receive the nulls as passed, not the
  // library's own managers.
  Calls c = calls("INIT");
  CHECK(in_order(c.libraries));
  CHECK(c.arguments_as_given);
  finish();
}

void init_with_an_ini_manager_only() {
  // The library keeps the address of this local. finish() leaves through std::exit, which does not
  // unwind the stack, so the object still exists while exit handlers run.
  rt::INIClass host_ini;
  rt::clear_library_events();
  zelk::ZELK_INIT(nullptr, &host_ini);
  CHECK(zelk::CurrentIni() == &host_ini);
  CHECK(zelk::CurrentErrors() == &zelk::OwnErrors());
  Calls c = calls("INIT", nullptr, &host_ini);
  CHECK(in_order(c.libraries));
  CHECK(c.arguments_as_given);
  finish();
}

void init_with_an_error_manager() {
  rt::ErrorClass host_errors;
  rt::clear_library_events();
  zelk::ZELK_INIT(&host_errors, nullptr);
  CHECK(zelk::CurrentErrors() == &host_errors);
  CHECK(zelk::CurrentIni() == &zelk::OwnIni());
  // Making the host's manager current is not enough: file managers that already exist must be
  // switched to it as well.
  CHECK(every_file_manager_reports_to(&host_errors));
  CHECK(calls("INIT", &host_errors, nullptr).arguments_as_given);
  finish();
}

void init_kill_init() {
  rt::clear_library_events();
  zelk::ZELK_INIT(nullptr, nullptr);
  zelk::ZELK_KILL();
  zelk::ZELK_INIT(nullptr, nullptr);  // nothing: only the first INIT acts, KILL does not undo it
  zelk::ZELK_KILL();                  // nothing
  CHECK(in_order(calls("INIT").libraries));
  CHECK(in_order(calls("KILL").libraries));
  auto events = rt::library_events();
  // The last event is a KILL, so the second INIT logged nothing after the first shut-down.
  CHECK(!events.empty() && events.back().call == "KILL");
  // The library's own objects outlive KILL.
  CHECK(zelk::CurrentErrors() == &zelk::OwnErrors());
  CHECK(zelk::CurrentIni() == &zelk::OwnIni());
  finish();
}

// KILL reaches the siblings even though nothing was started, and it does not use up the one INIT:
// of the two that follow, the first still acts.
void kill_before_init() {
  rt::clear_library_events();
  zelk::ZELK_KILL();
  CHECK(in_order(calls("KILL").libraries));
  CHECK(calls("INIT").libraries.empty());
  zelk::ZELK_INIT(nullptr, nullptr);
  zelk::ZELK_INIT(nullptr, nullptr);
  CHECK(in_order(calls("INIT").libraries));
  finish();
}

void unload() {
  // Both queues get a record first, so that the zero counts below prove that unloading emptied
  // them.
  zelk::QRT.with([](auto& q) { q.add(); });
  zelk::QCLE.with([](auto& q) {
    q.buffer.ESTADO = "Bueno";
    q.add();
  });
  zelk::DllGlobalTerm();
  CHECK(zelk::CurrentErrors() == nullptr);
  CHECK(zelk::CurrentIni() == nullptr);
  CHECK(zelk::QRT.records() == 0);
  CHECK(zelk::QCLE.records() == 0);
  finish();
}

TEST_F(LibraryLifecycle, InitWithoutManagersKeepsTheLibrarysOwnAndStartsTheSiblingsWithNulls) {
  EXPECT_EXIT(init_without_managers(), ::testing::ExitedWithCode(0), "");
}
TEST_F(LibraryLifecycle, InitWithOnlyAnIniManagerMakesItCurrent) {
  EXPECT_EXIT(init_with_an_ini_manager_only(), ::testing::ExitedWithCode(0), "");
}
TEST_F(LibraryLifecycle, InitWithAnErrorManagerHandsItToEveryFileManager) {
  EXPECT_EXIT(init_with_an_error_manager(), ::testing::ExitedWithCode(0), "");
}
TEST_F(LibraryLifecycle, OnlyTheFirstInitAndTheFirstKillAct) {
  EXPECT_EXIT(init_kill_init(), ::testing::ExitedWithCode(0), "");
}
TEST_F(LibraryLifecycle, KillBeforeInitStopsTheSiblingsAndInitStillActsOnce) {
  EXPECT_EXIT(kill_before_init(), ::testing::ExitedWithCode(0), "");
}
TEST_F(LibraryLifecycle, UnloadingClearsTheCurrentManagersAndFreesTheQueues) {
  EXPECT_EXIT(unload(), ::testing::ExitedWithCode(0), "");
}

TEST(LoadedLibrary, HasItsServiceObjectsAndTheIniFileOfItsOwnName) {
  EXPECT_EQ(zelk::CurrentErrors(), &zelk::OwnErrors());
  EXPECT_EQ(zelk::CurrentIni(), &zelk::OwnIni());
  // Only the file name is compared; the folder is left open.
  EXPECT_EQ(zelk::OwnIni().path().filename(), "ZELK.INI");
}

TEST(LoadedLibrary, QueuesAreEmptyWithBlankBuffersAndTheMonthColumnsBlank) {
  for (std::size_t i = 1; i <= zelk::QPER.size(); ++i) {
    auto e = zelk::QPER.get(i);
    EXPECT_EQ(e.PERIODO.str(), "      ");
    EXPECT_EQ(e.MES.str(), std::string(15, ' '));
  }
  // Positions count from 1, and 15 lies past the end: reading there throws instead of giving a
  // blank record.
  EXPECT_THROW(zelk::QPER.get(15), std::out_of_range);
  EXPECT_EQ(zelk::QRCP.records(), 0u);
  zelk::QRT.with([](auto& q) {
    EXPECT_EQ(q.buffer.CAMPOT.str(), std::string(255, ' '));
    EXPECT_EQ(q.buffer.GRVAL[13], 0.0);
  });
}

TEST(LoadedLibrary, QueueFieldsAreNamedAsTheReportsNameThem) {
  using Q = rt::Queue<zelk::QRT_Record>;
  // Field numbers count from 1 and each element of a group has its own. GRVAL takes 6 to 19,
  // fourteen fields, so its last element, GRVAL[13], is TOTAL.
  EXPECT_EQ(Q::field_count(), 19u);
  EXPECT_EQ(Q::field_number("QRT:CAMPOT"), 1u);
  EXPECT_EQ(Q::field_number("QRT:GRVAL:VAL1"), 6u);
  EXPECT_EQ(Q::field_number("QRT:GRVAL:TOTAL"), 19u);
  EXPECT_EQ(rt::Queue<zelk::QRC_Record>::field_number("QRC:GRVAL:VAL13"), 15u);
  EXPECT_EQ(rt::Queue<zelk::QRCP_Record>::field_number("QRCP:CPTDESCIP"), 4u);
  EXPECT_EQ(rt::Queue<zelk::QCLS_Record>::field_number("QCLS:DESCRIPCION"), 2u);
  // A value goes to its element of the group.
  zelk::QRC.with([](auto& q) {
    q.field("QRC:GRVAL:VAL2")->set_real(12.5);
    EXPECT_EQ(q.buffer.GRVAL[1], 12.5);
    // The queue outlives this test, so the value is cleared for those that follow.
    q.clear();
  });
}

}  // namespace
