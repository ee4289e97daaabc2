// The interactive run: the menu shown in the browser through the web Display.
#pragma once

#include <string>
#include <vector>

#include "module.h"
#include "options.h"
#include "setup.h"

namespace host {

// True when `zelk` was started without a command and the browser should show it: the build has
// the web server, and ZELK_WEB=1 is set or (without ZELK_WEB=0) stdout is a terminal.
bool web_wanted(const Options& o, const std::vector<std::string>& args);

// Serves the module on 127.0.0.1, prints the address, runs `procedure` (the menu) and waits until
// every procedure thread has ended; windows the menu opened stay open when it closes.
int run_web(const Options& o, ModuleLibrary& module, const Procedure& procedure, const Setup& setup);

}  // namespace host
