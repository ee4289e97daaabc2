#include "zelk/library.h"

#include <atomic>

#include "birnal/birnal.h"
#include "foska/foska.h"
#include "pasko/pasko.h"
#include "rt/data/manager.h"
#include "rumda/rumda.h"
#include "telvin/telvin.h"
#include "vord55/vord55.h"
#include "zelk/global_scopes.h"
#include "zelk/globals.h"

namespace zelk {
namespace {

struct Services {
  // Made in this order and destroyed in the reverse one: translator, error manager, INI manager.
  rt::TranslatorClass translator;
  rt::ErrorClass errors;
  rt::INIClass ini;
};

// Constant-initialised, so that they are usable whatever order the library's statics are made in.
std::atomic<Services*> services_ptr{nullptr};
std::atomic<rt::ErrorClass*> current_errors{nullptr};
std::atomic<rt::INIClass*> current_ini{nullptr};
// The host calls INIT and KILL on one thread; the atomics keep a racing caller from acting twice.
std::atomic<bool> init_done{false};
std::atomic<bool> kill_done{false};

Services& services() {
  if (!services_ptr.load()) DllGlobalInit();
  return *services_ptr.load();
}

}  // namespace

rt::ErrorClass& OwnErrors() {
  return services().errors;
}
rt::INIClass& OwnIni() {
  return services().ini;
}
rt::TranslatorClass& ModuleTranslator() {
  return services().translator;
}
rt::ErrorClass* CurrentErrors() {
  return current_errors.load();
}
rt::INIClass* CurrentIni() {
  return current_ini.load();
}
rt::ErrorStatusClass& ThreadErrorStatus() {
  return rt::thread_error_status();
}

void DllGlobalInit() {
  if (services_ptr.load()) return;
  apply_global_decisions();
  clear_module_data();
  // ThreadInit and ThreadTerm: every thread's error status is made when it starts and destroyed
  // when it ends.
  rt::install_error_status_hooks();
  auto* s = new Services;
  s->errors.Init(ThreadErrorStatus());
  s->ini.Init("ZELK.INI", 0, 0);
  current_ini = &s->ini;
  rt::ErrorClass* none = nullptr;
  current_errors.compare_exchange_strong(none, &s->errors);
  s->translator.Init();
  services_ptr = s;
}

void DllGlobalTerm() {
  Services* s = services_ptr.exchange(nullptr);
  if (!s) return;
  s->translator.Kill();
  s->ini.Kill();
  current_ini = nullptr;
  current_errors = nullptr;
  delete s;
  free_module_queues();
}

void ZELK_INIT(rt::ErrorClass* errors, rt::INIClass* ini) {
  if (init_done.exchange(true)) return;
  services();
  if (errors) current_errors = errors;
  if (ini) current_ini = ini;
  vord55::SetErrorsAll(CurrentErrors());
  vord55::VORD55_INIT(errors, ini);
  if (!errors) {
    // VORD55 passes a null manager on to its file managers as it is, and their errors would then
    // reach no one: the library's own manager stays in charge of them.
    vord55::SetErrorsAll(CurrentErrors());
    if (!rt::data::default_errors()) rt::data::set_default_errors(CurrentErrors());
  }
  birnal::BIRNAL_INIT(errors, ini);
  telvin::TELVIN_INIT(errors, ini);
  foska::FOSKA_INIT(errors, ini);
  pasko::PASKO_INIT(errors, ini);
  rumda::RUMDA_INIT(errors, ini);
}

void ZELK_KILL() {
  if (kill_done.exchange(true)) return;
  vord55::VORD55_KILL();
  birnal::BIRNAL_KILL();
  telvin::TELVIN_KILL();
  foska::FOSKA_KILL();
  pasko::PASKO_KILL();
  rumda::RUMDA_KILL();
}

}  // namespace zelk
