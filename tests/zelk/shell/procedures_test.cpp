/*
 * Checks the fixed catalogue of procedures and the table of bodies registered for them. The
 * catalogue cases test counts, module names and lookup; the table cases register a body, call it
 * by name and read the result. Registered bodies stay in the table after a test.
 */
#include "zelk/procedures.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "rt/thread.h"

namespace zelk {
namespace {

TEST(ProcedureCatalog, HoldsEveryProcedureOnceWithItsKind) {
  const auto& all = procedure_catalog();
  std::set<std::string_view> names;
  int reports = 0, windows = 0, exported = 0, entry = 0;
  for (auto& p : all) {
    EXPECT_TRUE(names.insert(p.name).second) << p.name;
    reports += p.kind == ProcKind::Report;
    windows += p.kind == ProcKind::Window;
    exported += p.exported;
    entry += p.kind == ProcKind::EntryPoint;
  }
  // Reports, windows and entry points make 79 + 20 + 2 = 101, so 8 entries are of other kinds. A
  // new procedure changes the total and the count of its kind.
  EXPECT_EQ(all.size(), 109u);  // 107 procedures and the two entry points
  EXPECT_EQ(reports, 79);
  EXPECT_EQ(windows, 20);
  EXPECT_EQ(entry, 2);
  EXPECT_EQ(exported, 108);  // only WEL:HCC673SR is internal
  EXPECT_FALSE(find_procedure("WEL:HCC673SR")->exported);
}

TEST(ProcedureCatalog, LayoutModulesAreUniqueAndInRange) {
  std::set<std::string_view> modules;
  for (auto& p : procedure_catalog()) {
    if (p.kind == ProcKind::EntryPoint) {
      EXPECT_TRUE(p.module.empty());
      continue;
    }
    // The length must hold before the digits are cut out: substr(4) of "ZELK008" is "008", read as
    // 8. The range 2 to 108 has 107 numbers for 107 procedures, so with unique names each number
    // is used once.
    ASSERT_EQ(p.module.size(), 7u) << p.name;
    int n = std::stoi(std::string(p.module.substr(4)));
    EXPECT_GE(n, 2);
    EXPECT_LE(n, 108);
    EXPECT_TRUE(modules.insert(p.module).second) << p.module;
  }
  EXPECT_EQ(find_procedure("WEL:ACU610R")->module, "ZELK008");
}

TEST(ProcedureCatalog, FindsByNameWithoutRegardToCaseAndKeepsKeysAsStored) {
  const ProcedureInfo* p = find_procedure("wel:men03052");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->name, "WEL:MEN03052");
  EXPECT_EQ(p->key, "Wel:men03052");
  EXPECT_EQ(document_key(p->key), "Wel_men03052");
  EXPECT_EQ(find_procedure("WEL:NOPE"), nullptr);
  EXPECT_EQ(find_procedure("ZELK:WINCLA")->arg, ArgKind::String);
}

TEST(ProcedureTable, CallsBuiltProceduresAndSaysWhyOthersCannotRun) {
  // The table keeps the body after the test: it must not refer to the test's locals.
  auto seen = std::make_shared<std::string>();
  register_procedure("ZELK:WINCLA", [seen](std::string_view arg) { *seen = std::string(arg); });
  EXPECT_EQ(call_procedure("zelk:wincla", "ACU"), CallResult::Done);
  EXPECT_EQ(*seen, "ACU");
  EXPECT_EQ(call_procedure("WEL:NOPE"), CallResult::Unknown);
  for (const ProcedureInfo& p : procedure_catalog())  // the first one this build does not have
    if (p.kind != ProcKind::EntryPoint && !is_built(p.name)) {
      EXPECT_EQ(call_procedure(p.name), CallResult::NotBuilt) << p.name;
      break;
    }
  // A name outside the catalogue is refused with an exception, so registering cannot add a
  // procedure.
  EXPECT_THROW(register_procedure("WEL:NOPE", [](std::string_view) {}), std::logic_error);
}

TEST(ProcedureTable, RuntimeStopEndsOnlyTheProcedure) {
  int code = -1;
  // The handler refers to the local code, so it must be taken out again before the test returns.
  rt::set_stop_handler([&](int c, const std::string&) { code = c; });
  register_procedure("WEL:RPTWAD", [](std::string_view) { throw rt::RuntimeStop(411, "again"); });
  EXPECT_EQ(call_procedure("WEL:RPTWAD"), CallResult::Stopped);
  EXPECT_EQ(code, 411);
  rt::set_stop_handler({});
}

}  // namespace
}  // namespace zelk
