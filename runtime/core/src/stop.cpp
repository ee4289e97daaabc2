/*
 * Holds the first stop cause until it is cleared. 0 means no request, so a cause of 0 asks for
 * nothing.
 */
#include "rt/stop.h"

#include <atomic>

namespace rt {

namespace {
std::atomic<int> stop_cause{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler sets it");
}  // namespace

void request_stop(int cause) noexcept {
  int none = 0;
  // Succeeds only from 0: a later cause does not replace the first.
  stop_cause.compare_exchange_strong(none, cause);
}

int stop_requested() noexcept {
  return stop_cause.load();
}

void clear_stop_request() noexcept {
  stop_cause.store(0);
}

}  // namespace rt
