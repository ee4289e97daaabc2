#include "zelk/globals.h"

#include <gtest/gtest.h>

#include "rt/registry.h"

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

TEST(ModuleGlobals, AreKnownByNameWithoutRegardToCase) {
  rt::Variable* v = rt::Registry::global().find("glo:Prd_h");
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->set_text("01"));
  EXPECT_EQ(GLO_PRD_H.get().str(), "01");
  GLO_PRD_H = "";
}

}  // namespace
}  // namespace zelk
