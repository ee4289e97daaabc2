/*
 * Builds the name of a user's result file and makes the calls of one user wait for each other. A
 * refused name comes back as false with a ready log line in the second argument, and the lock
 * comes from a table with one mutex per user, filled on demand.
 */
#include "salpro_web.h"

#include <map>
#include <memory>

#include "kep55/kep55.h"
#include "kep55/web_request.h"
#include "vord55/globals.h"

namespace zelk {

namespace {

// "ana.1" passes; "a/b" fails at the slash, and "." and ".." fail at their first character.
bool plain_file_name(std::string_view s) {
  if (s.empty() || s[0] == '.') return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '-' || c == '.'))
      return false;
  return true;
}

}  // namespace

bool WebResultFileName(std::string& name, std::string& why) {
  const std::string folder = kep55::KEP_PATHVESTRAL.get().clip();
  const std::string user = vord55::GLO_USUARIO.get().clip();
  if (folder.empty()) {
    why = " Archivo de resultado: KEP:PATHVESTRAL no indica la carpeta";
    return false;
  }
  if (!plain_file_name(user)) {
    why = " Archivo de resultado: el usuario " + kep55::ShownRequest(user) +
          " no sirve como nombre de archivo (letras, cifras, \"_\", \"-\" y \".\", sin \".\" al comienzo)";
    return false;
  }
  // The name is already set when the length check refuses it, so a caller must go by the return
  // value.
  name = folder + "RptO_salpro91" + user + ".txt";
  if (rt::char_count(name) > 60) {
    why = " Archivo de resultado: " + name + " pasa de los 60 caracteres de KEP:TMPFILE";
    return false;
  }
  return true;
}

std::unique_lock<std::mutex> LockWebCallsOf(std::string_view user) {
  static std::mutex m;
  // Entries are not removed and the map is not destroyed, so the mutex pointer taken below stays
  // valid after m is released.
  static std::map<std::string, std::unique_ptr<std::mutex>, std::less<>>* locks =
      new std::map<std::string, std::unique_ptr<std::mutex>, std::less<>>;
  std::mutex* mine;
  {
    // Held for the lookup alone; waiting on the user's mutex under it would stop the calls of
    // other users too.
    std::lock_guard lock(m);
    auto& slot = (*locks)[std::string(rt::clip(user))];
    if (!slot) slot = std::make_unique<std::mutex>();
    mine = slot.get();
  }
  return std::unique_lock<std::mutex>(*mine);
}

}  // namespace zelk
