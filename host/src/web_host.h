// The web host in this program: where its result files and the run log go, and its call on the
// web server, POST /api/webhost/salpro91.
//
// The call: body {"request": "<text>"}, the 29-character request of ZEL:WINO_SALPRO91 (docs/web.md).
// It is checked before anything runs (400 with the reason: not JSON of that form, longer than 29
// characters, not printable ASCII, a bad date); it then runs on a procedure thread of its own in
// web-host mode for that thread only, as the session's user, one call at a time (another call
// meanwhile: 409). The answer, once the call has ended: {"response": 1 or 2, "result": index or
// null, "log": index or null}, indices into the files of this run (/api/files/<index>). No part of
// a request names a file, a folder or a user.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "module.h"
#include "setup.h"

namespace httplib {
class Server;
}

namespace host {

// KEP:PATHVESTRAL: [output] web-folder, else <output folder>/web/, made with mode 0700 and always
// ending in "/"; the run log: [output] run-log, else <output folder>/RRU.TXT. False with the reason
// when the folder cannot be made.
bool apply_web_host_settings(const Setup& setup, std::vector<std::string>& errors);

namespace web {

inline constexpr const char* kWebHostProcedure = "ZEL:WINO_SALPRO91";
inline constexpr const char* kWebHostName = "Quib.exe";

class WebHostRoute {
 public:
  explicit WebHostRoute(ModuleLibrary& module) : module_(module) {}
  // Adds the route; the server's checks (session, Host, Origin, JSON, size) come first.
  void add_to(httplib::Server& server);

 private:
  ModuleLibrary& module_;
  std::atomic<bool> busy_{false};
};

}  // namespace web
}  // namespace host
