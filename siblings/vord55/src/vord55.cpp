#include "vord55/vord55.h"

#include <mutex>

#include "rt/data/connection.h"

namespace vord55 {

namespace {
std::mutex g_mutex;
bool g_started = false;
}  // namespace

void VORD55_INIT(rt::ErrorClass* errors, rt::INIClass*) {
  std::lock_guard lock(g_mutex);
  if (g_started) return;
  g_started = true;
  rt::data::set_default_errors(errors);
  SetErrorsAll(errors);
}

void VORD55_KILL() {
  std::lock_guard lock(g_mutex);
  if (!g_started) return;
  g_started = false;
  for (const FileEntry& f : files()) {
    rt::data::FileManager& m = f.access();
    while (m.IsOpen()) m.Close();
    m.SetErrors(nullptr);
  }
  Relate_RRU.Close();
  rt::data::set_default_errors(nullptr);
  rt::data::close_thread_connection();
}

}  // namespace vord55
