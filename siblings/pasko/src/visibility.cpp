// O_VERSELFSV: the row-visibility rules of the current user over the slots of KEP:SELFSV. The
// rules are read once a second per thread at most, so that a long report asks the database once
// per second and not once per row, and a changed rule counts from the next second on. The last
// answer is kept with the slots it was given for: a report asks for the same employee and concept
// for row after row.
#include <chrono>
#include <cstdint>
#include <tuple>
#include <utility>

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
  std::uint64_t load = 0;  // which reading of the rules `rules` is
};
rt::ThreadLocal<RulesCache> g_cache;

// The thread's last question and its answer under one reading of the rules.
struct LastAnswer {
  std::string user_text;  // KEP:USUARIO as it stood
  std::string user;       // and its kept form
  std::uint64_t load = 0;  // 0: no answer kept
  kep55::SELFSV_t row;
  rt::BYTE answer = 0;
};
rt::ThreadLocal<LastAnswer> g_last;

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
  c = {true, user, now, std::move(c.rules), false, c.load + 1};
  return &c.rules;
}

bool in_range(const std::string& value, const kep55::VisibilityRule& r) {
  return (r.from.empty() || rt::compare_padded(value, r.from) >= 0) &&
         (r.to.empty() || rt::compare_padded(value, r.to) <= 0);
}

auto slots(const kep55::SELFSV_t& s) {
  return std::tie(s.EMPLEADO.str(), s.SLOT02.str(), s.CONCEPTO.str(), s.SLOT04.str(), s.SLOT05.str(), s.SLOT06.str(),
                  s.SLOT07.str(), s.AREA.str(), s.SLOT09.str(), s.SLOT10.str(), s.SLOT11.str(), s.SLOT12.str(),
                  s.SLOT13.str(), s.SLOT14.str(), s.SLOT15.str(), s.SLOT16.str(), s.SLOT17.str(), s.DPTO.str(),
                  s.CCOSTO.str(), s.SLOT20.str());
}
static_assert(std::tuple_size_v<decltype(slots(std::declval<const kep55::SELFSV_t&>()))> == kep55::kSelfsvSlots);

bool same_slots(const kep55::SELFSV_t& a, const kep55::SELFSV_t& b) {
  return slots(a) == slots(b);
}

rt::BYTE answer(const std::vector<kep55::VisibilityRule>& rules, const kep55::SELFSV_t& row) {
  for (int slot = 1; slot <= kep55::kSelfsvSlots; ++slot) {
    const std::string value = rt::upper(rt::clip(row.slot(slot).view()));
    if (value.empty()) continue;
    bool ruled = false, allowed = false;
    for (const kep55::VisibilityRule& r : rules) {
      if (r.slot != slot) continue;
      ruled = true;
      allowed = allowed || in_range(value, r);
    }
    if (ruled && !allowed) return 0;
  }
  return 1;
}

}  // namespace

void ForgetVisibilityRules() { g_cache.get().loaded = false; }

rt::BYTE O_VERSELFSV(rt::BYTE, rt::BYTE) {
  LastAnswer& last = g_last.get();
  const rt::CString<21> user_text = kep55::KEP_USUARIO.get();
  if (last.user_text != user_text.str()) {
    last.user_text = user_text.str();
    last.user = kep55::store_key(user_text.view());
    last.load = 0;
  }
  const std::vector<kep55::VisibilityRule>* rules = rules_of(last.user);
  if (!rules) return 0;
  if (rules->empty()) return 1;
  const std::uint64_t load = g_cache.get().load;
  const kep55::SELFSV_t& row = kep55::KEP_SELFSV.get();
  if (last.load == load && same_slots(last.row, row)) return last.answer;
  last.answer = answer(*rules, row);
  last.row = row;
  last.load = load;
  return last.answer;
}

}  // namespace pasko
