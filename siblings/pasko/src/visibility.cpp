// O_VERSELFSV: the row-visibility rules of the current user over the slots of KEP:SELFSV. The
// rules are read once a second per thread at most, so that a long report asks the database once
// per second and not once per row, and a changed rule counts from the next second on.
#include <chrono>

#include "kep55/kep55.h"
#include "kep55/rights.h"
#include "pasko/pasko.h"
#include "report.h"

namespace pasko {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRulesLifetime = std::chrono::seconds(1);

struct RulesCache {
  bool loaded = false;
  std::string user;
  Clock::time_point when;
  std::vector<kep55::VisibilityRule> rules;
  bool reported = false;  // the last failure was reported; cleared by the next success
};
rt::ThreadLocal<RulesCache> g_cache;

// Null when the rules cannot be read.
const std::vector<kep55::VisibilityRule>* rules_of(const std::string& user) {
  RulesCache& c = g_cache.get();
  const Clock::time_point now = Clock::now();
  if (c.loaded && c.user == user && now - c.when < kRulesLifetime) return &c.rules;
  c.loaded = false;
  rt::data::Status st = kep55::visibility_rules(user, c.rules);
  if (!st.ok()) {
    if (!c.reported)
      detail::report(st.code,
                     "No se pudieron leer las reglas de visibilidad del usuario " + user +
                         "; no se muestra la fila: " + st.message(),
                     "KVS");
    c.reported = true;
    return nullptr;
  }
  c = {true, user, now, std::move(c.rules), false};
  return &c.rules;
}

bool in_range(const std::string& value, const kep55::VisibilityRule& r) {
  return (r.from.empty() || rt::compare_padded(value, r.from) >= 0) &&
         (r.to.empty() || rt::compare_padded(value, r.to) <= 0);
}

}  // namespace

void ForgetVisibilityRules() { g_cache.get().loaded = false; }

rt::BYTE O_VERSELFSV(rt::BYTE, rt::BYTE) {
  const std::string user = kep55::store_key(kep55::KEP_USUARIO.get().view());
  const std::vector<kep55::VisibilityRule>* rules = rules_of(user);
  if (!rules) return 0;
  if (rules->empty()) return 1;
  const kep55::SELFSV_t& row = kep55::KEP_SELFSV.get();
  for (int slot = 1; slot <= kep55::kSelfsvSlots; ++slot) {
    const std::string value = rt::upper(rt::clip(row.slot(slot).view()));
    if (value.empty()) continue;
    bool ruled = false, allowed = false;
    for (const kep55::VisibilityRule& r : *rules) {
      if (r.slot != slot) continue;
      ruled = true;
      allowed = allowed || in_range(value, r);
    }
    if (ruled && !allowed) return 0;
  }
  return 1;
}

}  // namespace pasko
