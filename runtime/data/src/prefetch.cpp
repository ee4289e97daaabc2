/*
 * Opens a statement and takes its first step on a worker thread, then hands both to the caller.
 * The worker writes cursor_ and first_ without a lock, so the caller may touch them only after
 * finish has joined it.
 */
#include "prefetch.h"

#include <pthread.h>

#include <system_error>

namespace rt::data::detail {

PrefetchJob::PrefetchJob(std::string sql, PrefetchHooks hooks) : sql_(std::move(sql)), hooks_(std::move(hooks)) {
  try {
    worker_ = std::thread([this] {
      pthread_setname_np(pthread_self(), kPrefetchThreadName);
      cursor_ = hooks_.open();
      if (cursor_) first_ = cursor_->step();
    });
  } catch (const std::system_error&) {
    // No thread exists to join; with this false, cancel and take return at once.
    active_ = false;
    if (hooks_.release) hooks_.release();
  }
}

PrefetchJob::~PrefetchJob() {
  cancel();
}

// Joins the worker (interrupted first when asked) and, unless the cursor is to be taken, frees
// what it made.
void PrefetchJob::finish(bool interrupt) {
  if (interrupt && hooks_.interrupt) hooks_.interrupt();
  worker_.join();
  active_ = false;
}

void PrefetchJob::cancel() {
  if (!active_) return;
  finish(true);
  if (cursor_)
    cursor_.reset();
  else if (hooks_.release)
    hooks_.release();
}

std::unique_ptr<Cursor> PrefetchJob::take(Step& first) {
  if (!active_) return nullptr;
  finish(false);
  if (cursor_ && first_ != Step::Error) {
    first = first_;
    // finish has cleared active_, so the destructor leaves the taken cursor alone.
    return std::move(cursor_);
  }
  if (cursor_)
    cursor_.reset();
  else if (hooks_.release)
    hooks_.release();
  return nullptr;
}

}  // namespace rt::data::detail
