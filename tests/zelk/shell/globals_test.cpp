/*
 * Checks the module's globals from three sides: the typed variables, the registry that finds them
 * by name, and the table that decides their scope. The variables are shared by the whole test
 * process, so a case that writes one sets it back to empty.
 */
#include "zelk/globals.h"

#include <gtest/gtest.h>

#include <set>

#include "rt/registry.h"
#include "rt/text.h"
#include "zelk/global_scopes.h"

namespace zelk {
namespace {

TEST(ModuleGlobals, StartEmptyOrBlankAsDeclared) {
  EXPECT_EQ(GLO_ANO_D.get().str(), "");
  EXPECT_EQ(GLO_SINNOM.get(), 0);
  EXPECT_EQ(GLO_ANOINI.get().str(), "    ");
  EXPECT_EQ(GLO_MESFIN.get().str(), "  ");
  EXPECT_EQ(GLO_CLASIFICADO91.get().str(), " ");
  EXPECT_EQ(GLO_NOMBRE_ASC4.get().str(), std::string(255, ' '));
}

TEST(ModuleGlobals, ValuesLongerThanTheirWidthAreCut) {
  GLO_CPT_D = "00123";
  EXPECT_EQ(GLO_CPT_D.get().str(), "0012");
  GLO_ANO_D = "20245";
  EXPECT_EQ(GLO_ANO_D.get().str(), "2024");
  GLO_CPT_D = "";
  GLO_ANO_D = "";
}

// The value is written through the registry and read through the typed variable, which shows that
// both reach the same storage.
TEST(ModuleGlobals, AreKnownByNameWithoutRegardToCase) {
  rt::Variable* v = rt::Registry::global().find("glo:Prd_h");
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->set_text("01"));
  EXPECT_EQ(GLO_PRD_H.get().str(), "01");
  GLO_PRD_H = "";
}

TEST(ModuleGlobals, OneTableDecidesEveryGlobalOfTheModuleAndItsLibraries) {
  std::set<std::string> decided;
  for (const GlobalDecision& d : global_decisions()) {
    EXPECT_TRUE(decided.insert(rt::upper(d.name)).second) << d.name << " is decided twice";
    EXPECT_EQ(rt::global_scope(d.name), d.scope) << d.name;
  }
  // The other direction: a registered GLO: or KEP: name that has a scope must also stand in the
  // table. Names without a scope are passed over.
  for (const std::string& name : rt::Registry::global().names()) {
    const std::string key = rt::upper(name);
    if ((key.rfind("GLO:", 0) == 0 || key.rfind("KEP:", 0) == 0) && rt::global_scope(name)) {
      EXPECT_TRUE(decided.count(key)) << name << " is not in the table of zelk/shell/src/global_scopes.cpp";
    }
  }
  EXPECT_EQ(rt::global_scope("GLO:DESDE"), rt::GlobalScope::Window);
  EXPECT_EQ(rt::global_scope("KEP:USUARIO"), rt::GlobalScope::Process);
}

}  // namespace
}  // namespace zelk
