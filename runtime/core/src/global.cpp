/*
 * Holds per-thread values in slots found by owner id, and a process-wide list of named globals
 * whose scope can be set by rule. Window threads carry an id of their own, and the listed objects
 * are told to inherit or forget values under it. The slots belong to one thread and need no lock,
 * while the lists and rules share one mutex.
 */
#include "rt/global.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "rt/text.h"

namespace rt::detail {

std::size_t next_slot_id() {
  // Relaxed order is enough because callers need only distinct ids, not ordering between threads.
  static std::atomic<std::size_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

ThreadSlots& ThreadSlots::current() {
  thread_local ThreadSlots slots;
  return slots;
}

ThreadSlots::~ThreadSlots() {
  clear();
  // Left without storage: a value of another thread-local that is reset after this one ended
  // (a queue freed at exit) finds no slot instead of freed memory.
  std::vector<std::uint32_t>().swap(at_);
  decltype(slots_)().swap(slots_);
}

// Newest first; a value whose destructor touches another slot still finds it.
void ThreadSlots::clear() {
  while (!slots_.empty()) {
    std::shared_ptr<void> last = std::move(slots_.back().second);
    // The slot is unlisted before the value is destroyed, so a destructor that looks up its own
    // owner gets nullptr, and a value it puts back is picked up by the loop.
    at_[slots_.back().first] = 0;
    slots_.pop_back();
    last.reset();
  }
}

// Asked for on every use of a thread's value: one look by owner, not a walk of every slot.
void* ThreadSlots::find(std::size_t owner) const {
  // at_ holds a position plus one, so 0 means no value. A first put for owner 5 grows at_ to six
  // entries and sets at_[5] to 1, which is slots_[0].
  if (owner >= at_.size() || at_[owner] == 0) return nullptr;
  return slots_[at_[owner] - 1].second.get();
}

void ThreadSlots::put(std::size_t owner, std::shared_ptr<void> value) {
  if (owner >= at_.size()) at_.resize(owner + 1, 0);
  if (at_[owner] != 0) {
    slots_[at_[owner] - 1].second = std::move(value);
    return;
  }
  slots_.emplace_back(owner, std::move(value));
  at_[owner] = static_cast<std::uint32_t>(slots_.size());
}

void ThreadSlots::erase(std::size_t owner) {
  if (owner >= at_.size() || at_[owner] == 0) return;
  const std::size_t i = at_[owner] - 1;
  // Holding the value in v delays its destructor until the indexes are mended. With owners 3, 7
  // and 9 stored in that order, erasing 7 moves 9 to index 1 and at_[9] from 3 to 2.
  std::shared_ptr<void> v = std::move(slots_[i].second);
  slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(i));
  at_[owner] = 0;
  for (std::size_t k = i; k < slots_.size(); ++k) at_[slots_[k].first] = static_cast<std::uint32_t>(k + 1);
}

}  // namespace rt::detail

namespace rt {

namespace {

struct Scopes {
  std::mutex m;
  std::vector<detail::ScopedGlobal*> globals;
  std::vector<detail::Inherited*> inherited;
  std::unordered_map<std::string, GlobalScope> rules;  // by upper-case name
};

Scopes& scopes() {
  static Scopes* s = new Scopes;  // outlives every global, also at process exit
  return *s;
}

// Zero means that no id was adopted; new_window_thread counts from 1, and forget_window_values
// ignores zero.
thread_local std::uint64_t tl_window_thread = 0;

}  // namespace

// The rules are kept so that a global enlisted later picks up its scope. Updating the listed ones
// under the same lock leaves no gap in which a global could miss both.
void set_global_scopes(std::span<const GlobalScopeRule> rules) {
  Scopes& s = scopes();
  std::lock_guard lock(s.m);
  for (const auto& r : rules) s.rules[upper(r.name)] = r.scope;
  for (detail::ScopedGlobal* g : s.globals)
    if (auto it = s.rules.find(upper(g->name())); it != s.rules.end()) g->set_scope(it->second);
}

// Answers from listed globals, so a name that has only a rule gives nullopt.
std::optional<GlobalScope> global_scope(std::string_view name) {
  Scopes& s = scopes();
  const std::string key = upper(name);
  std::lock_guard lock(s.m);
  for (detail::ScopedGlobal* g : s.globals)
    if (upper(g->name()) == key) return g->scope();
  return std::nullopt;
}

namespace detail {

void ScopedGlobal::enlist() {
  if (listed_) return;
  Scopes& s = scopes();
  {
    std::lock_guard lock(s.m);
    if (auto it = s.rules.find(upper(name_)); it != s.rules.end()) scope_.store(it->second);
    s.globals.push_back(this);
    s.inherited.push_back(this);
  }
  listed_ = true;
  // Runs after the block above has released the scopes lock, so the registry is not entered with
  // that mutex held.
  Registry::global().add(name_, this);
}

ScopedGlobal::~ScopedGlobal() {
  delist();
}

void ScopedGlobal::delist() {
  if (!listed_) return;
  listed_ = false;
  Registry::global().remove(name_, this);
  Scopes& s = scopes();
  std::lock_guard lock(s.m);
  std::erase(s.globals, this);
  std::erase(s.inherited, static_cast<Inherited*>(this));
}

// Joins the inheritance list alone: scope rules and global_scope do not reach this object.
void Inherited::join_inheritance() {
  Scopes& s = scopes();
  std::lock_guard lock(s.m);
  s.inherited.push_back(this);
}

void Inherited::leave_inheritance() {
  Scopes& s = scopes();
  std::lock_guard lock(s.m);
  std::erase(s.inherited, this);
}

std::uint64_t window_thread() {
  return tl_window_thread;
}

std::uint64_t new_window_thread() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void inherit_window_values(std::uint64_t from, std::uint64_t to) {
  Scopes& s = scopes();
  std::lock_guard lock(s.m);
  // The lock is held during these calls, so an inherit or forget implementation must not enlist,
  // join or leave: the mutex is not recursive.
  for (Inherited* g : s.inherited) g->inherit(from, to);
}

void adopt_window_thread(std::uint64_t id) {
  tl_window_thread = id;
}

void forget_window_values(std::uint64_t thread) {
  if (thread == 0) return;
  Scopes& s = scopes();
  std::lock_guard lock(s.m);
  for (Inherited* g : s.inherited) g->forget(thread);
}

}  // namespace detail

}  // namespace rt
