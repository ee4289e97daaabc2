/*
 * Starts and stops the library's shared state under one mutex. VORD55_INIT hands the caller's
 * error manager to the file managers, and VORD55_KILL closes the files and detaches it.
 */
#include "vord55/vord55.h"

#include <mutex>

#include "rt/data/connection.h"
#include "rt/library.h"

namespace vord55 {

namespace {
std::mutex g_mutex;
bool g_started = false;

rt::LibraryServices& services() {
  static rt::LibraryServices s("VORD55");
  return s;
}
}  // namespace

void VORD55_INIT(rt::ErrorClass* errors, rt::INIClass* ini) {
  std::lock_guard lock(g_mutex);
  // Runs on every call, unlike the steps below, which wait for a VORD55_KILL before running again.
  services().init(errors, ini);
  if (g_started) return;
  g_started = true;
  // Without a manager of the caller's, the file managers keep the one they have.
  if (!errors) return;
  rt::data::set_default_errors(errors);
  SetErrorsAll(errors);
}

void VORD55_KILL() {
  std::lock_guard lock(g_mutex);
  services().kill();
  if (!g_started) return;
  g_started = false;
  for (const FileEntry& f : files()) {
    rt::data::FileManager& m = f.access();
    while (m.IsOpen()) m.Close();
    m.SetErrors(nullptr);
  }
  // The log and the connection closed here are the calling thread's own.
  Relate_RRU.Close();
  rt::data::set_default_errors(nullptr);
  rt::data::close_thread_connection();
}

}  // namespace vord55
