// What the run-log tests share: the module's test fixture with the user and company of the
// heading lines, and an opener that notes every file handed to it instead of showing it.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "vord55/globals.h"
#include "zelk/shell_open.h"
#include "zelk_test_support.h"

namespace zelktest {

class RunLogFixture : public ModuleTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The lines of a text file; none when it does not exist.
  static std::vector<std::string> lines(const std::string& path);
  // The files the desktop's opener was handed, in order.
  std::vector<std::string> opened() const { return lines(dir->file("opened")); }

 private:
  std::vector<zelk::ShellOpener> saved_openers_;
};

}  // namespace zelktest
