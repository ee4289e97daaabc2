#include "rt/global.h"

#include <atomic>

namespace rt::detail {

std::size_t next_slot_id() {
  static std::atomic<std::size_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

ThreadSlots& ThreadSlots::current() {
  thread_local ThreadSlots slots;
  return slots;
}

ThreadSlots::~ThreadSlots() {
  clear();
}

// Newest first; a value whose destructor touches another slot still finds it.
void ThreadSlots::clear() {
  while (!slots_.empty()) {
    std::shared_ptr<void> last = std::move(slots_.back().second);
    slots_.pop_back();
    last.reset();
  }
}

void* ThreadSlots::find(std::size_t owner) const {
  for (auto& [o, v] : slots_)
    if (o == owner) return v.get();
  return nullptr;
}

void ThreadSlots::put(std::size_t owner, std::shared_ptr<void> value) {
  for (auto& s : slots_)
    if (s.first == owner) {
      s.second = std::move(value);
      return;
    }
  slots_.emplace_back(owner, std::move(value));
}

void ThreadSlots::erase(std::size_t owner) {
  for (auto it = slots_.begin(); it != slots_.end(); ++it)
    if (it->first == owner) {
      std::shared_ptr<void> v = std::move(it->second);
      slots_.erase(it);
      return;
    }
}

}  // namespace rt::detail
