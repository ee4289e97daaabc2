// Rights and per-control rules as the windows, reports and the menu ask for them.
#include "kep55/rights.h"

#include "kep55/kep55.h"
#include "notice.h"

#include <optional>

#include "rt/thread.h"

namespace kep55 {

namespace {
// The `optional` tells "not set" from "set to an empty name": an empty name still overrides the
// shared one.
rt::ThreadLocal<std::optional<std::string>> thread_host;
}  // namespace

void set_thread_host_name(std::string_view name) {
  thread_host.get() = std::string(name);
}

void clear_thread_host_name() {
  thread_host.get().reset();
}

// The thread's own name comes first, and `KEP_PROCESO_WEB` is used when the thread has none.
// `web_host_mode`, and through it every `notice`, depends on this answer.
std::string host_name() {
  const std::optional<std::string>& own = thread_host.get();
  return own ? *own : KEP_PROCESO_WEB.get().str();
}

bool web_host_mode() {
  return rt::equal_nocase(rt::clip(host_name()), "Quib.exe");
}

namespace detail {

unsigned notice(const std::string& text, const std::string& caption, rt::ui::Icon icon) {
  if (web_host_mode()) return rt::ui::ButtonOk;
  return rt::ui::message(text, caption, icon, rt::ui::ButtonOk);
}

}  // namespace detail

// `find_rights` clears its result when it fails, so the four shared flags are written before the
// checks and end at zero on a refusal rather than keeping an earlier procedure's values. The
// pending printer is also settled before a box can wait for the user.
BYTE O_VERIFI(std::string_view user, std::string_view application, std::string_view procedure) {
  Rights r;
  rt::data::Status st = find_rights(user, application, procedure, r);
  KEP_A_ADI = r.adi;
  KEP_A_MOD = r.mod;
  KEP_A_BOR = r.bor;
  KEP_A_VERONLY = r.veronly;
  detail::take_pending_printer(procedure, st.ok() && r.granted);
  if (!st.ok()) {
    detail::notice("No se pudieron leer los derechos del usuario " + rt::clip(user) + "|" + st.message(),
                   "Derechos de usuario", rt::ui::Icon::Hand);
    return 0;
  }
  if (!r.granted) {
    detail::notice("El usuario " + rt::clip(user) + " no tiene derecho a ejecutar|" + rt::clip(procedure),
                   "Derechos de usuario");
    return 0;
  }
  return 1;
}

std::string LEERSPR(std::string_view application, std::string_view procedure) {
  bool any = false;
  if (rt::data::Status st = has_control_rules(application, procedure, any); !st.ok()) {
    detail::notice(
        "No se pudieron leer las reglas por control de " + rt::clip(procedure) + "|" + st.message(),
        "Derechos de usuario", rt::ui::Icon::Hand);
    return "0";
  }
  return any ? "1" : "0";
}

// The answer has two fixed positions, the `sccnoejec` character and then the `sccver` one, with a
// space for an empty value: "1" with "D" gives "1D", and "1" alone gives "1 ".
std::string LEERSCC(std::string_view application, std::string_view procedure, std::string_view control,
                    std::string_view group) {
  ControlRule rule;
  bool found = false;
  if (!find_control_rule(application, procedure, control, group, rule, found).ok() || !found) return "0 ";
  std::string noejec = rt::cut(rule.sccnoejec, 1), ver = rt::cut(rule.sccver, 1);
  return (noejec.empty() ? " " : noejec) + (ver.empty() ? " " : ver);
}

}  // namespace kep55
