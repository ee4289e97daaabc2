/*
 * Gives each test a known user and company and replaces the shell openers with a script that
 * records the paths it receives, then puts the saved openers back.
 */
#include "run_log_fixture.h"

#include <filesystem>

#include "kep55/kep55.h"

namespace zelktest {

void RunLogFixture::SetUp() {
  ModuleTest::SetUp();
  kep55::KEP_PROCESO_WEB = "";
  vord55::GLO_USUARIO = "ana";
  vord55::GLO_EMPRESA = "Empresa de Prueba S.A.";
  saved_openers_ = zelk::shell_openers();
  const std::string script = dir->file("opener.sh");
  // Appending one line per call keeps the order of the calls. The temporary stream closes at the
  // end of this statement, before the script can run.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << dir->file("opened") << "'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  zelk::set_shell_openers({{script}});
  zelk::set_shell_open_wait(5000);
}

void RunLogFixture::TearDown() {
  zelk::set_shell_openers(saved_openers_);
  zelk::set_shell_open_wait(3000);
  ModuleTest::TearDown();
}

std::vector<std::string> RunLogFixture::lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace zelktest
