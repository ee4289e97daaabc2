#include "temp.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace testsupport {
std::string temp_dir() {
  std::string tmpl = ::testing::TempDir() + "vord55XXXXXX";
  EXPECT_NE(mkdtemp(tmpl.data()), nullptr);
  return tmpl;
}
}  // namespace testsupport
