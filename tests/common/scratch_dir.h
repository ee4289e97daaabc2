// A private folder for one test program's files, removed with everything in it when the program
// ends, so that runs of the suite leave nothing behind.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace testcommon {

inline std::string scratch_dir(std::string_view prefix) {
  struct Made {
    std::mutex m;
    std::vector<std::string> dirs;
    ~Made() {
      std::error_code ec;
      for (const std::string& d : dirs) std::filesystem::remove_all(d, ec);
    }
  };
  static Made made;
  std::string tmpl = ::testing::TempDir() + std::string(prefix) + "XXXXXX";
  const bool ok = mkdtemp(tmpl.data()) != nullptr;
  EXPECT_TRUE(ok) << "mkdtemp " << tmpl;
  if (ok) {
    std::lock_guard lock(made.m);
    made.dirs.push_back(tmpl);
  }
  return tmpl;
}

}  // namespace testcommon
