/*
 * Sends an error report to the calling thread's last error, to a status object that counts
 * reports, and then either to an installed sink or to a bounded list and stderr. The status used
 * is the one the thread bound with Init, or else the thread's own default, made on first use.
 * Procedure names, last errors and bindings are held per thread and take no lock; the mutex guards
 * the sink and the list, which threads share.
 */
#include "rt/error.h"

#include <cstdio>
#include <deque>
#include <mutex>

#include "rt/global.h"
#include "rt/thread.h"

namespace rt {

// The token's value is not used. Init keeps a weak_ptr to it, which expires once the token's last
// owner is gone.
ErrorStatusClass::ErrorStatusClass() : alive_(std::make_shared<int>(0)) {}
ErrorStatusClass::~ErrorStatusClass() = default;

void ErrorStatusClass::record(const ErrorReport& r) {
  last_ = r;
  ++count_;
}

void ErrorStatusClass::clear() {
  last_ = ErrorReport{};
  count_ = 0;
}

namespace {

ThreadLocal<std::shared_ptr<ErrorStatusClass>>& thread_status_slot() {
  static auto* slot = new ThreadLocal<std::shared_ptr<ErrorStatusClass>>();  // used up to process exit
  return *slot;
}

}  // namespace

ErrorStatusClass& thread_error_status() {
  auto& p = thread_status_slot().get();
  if (!p) p = std::make_shared<ErrorStatusClass>();
  return *p;
}

bool has_thread_error_status() {
  auto& slot = thread_status_slot();
  return slot.made() && slot.get() != nullptr;
}

void make_thread_error_status() {
  thread_error_status();
}

void destroy_thread_error_status() {
  auto& slot = thread_status_slot();
  if (slot.made()) slot.get().reset();
}

// The once flag makes repeated calls harmless: without it a second call would register both hooks
// again.
void install_error_status_hooks() {
  static std::once_flag once;
  std::call_once(once, [] {
    add_thread_start_hook(make_thread_error_status);
    add_thread_end_hook(destroy_thread_error_status);
  });
}

struct ErrorClass::Impl {
  struct Binding {
    ErrorStatusClass* status = nullptr;
    std::weak_ptr<int> alive;
  };
  ThreadLocal<std::string> name;
  ThreadLocal<ErrorReport> last;
  ThreadLocal<Binding> bound;

  std::mutex m;
  Sink sink;
  std::deque<ErrorReport> recorded;

  ErrorStatusClass& status_here() {
    Binding& b = bound.get();
    // A binding holds a raw pointer, which cannot show that its status was destroyed; the expired
    // token does, and the report then goes to the thread's default status.
    if (b.status && !b.alive.expired()) return *b.status;
    return thread_error_status();
  }
};

ErrorClass::ErrorClass() : impl_(std::make_unique<Impl>()) {}
ErrorClass::~ErrorClass() = default;

void ErrorClass::Init(ErrorStatusClass& status) {
  impl_->bound.get() = {&status, status.alive_};
}

void ErrorClass::SetProcedureName(std::string_view name) {
  impl_->name.get() = std::string(name);
}
void ErrorClass::SetProcedureName() {
  impl_->name.get().clear();
}
std::string ErrorClass::procedure_name() const {
  return impl_->name.get();
}

int ErrorClass::report(int level, int code, std::string_view text, std::string_view file) {
  ErrorReport r{level, code, std::string(text), std::string(file), impl_->name.get()};
  impl_->last.get() = r;
  impl_->status_here().record(r);
  // The sink is copied under the lock and called after its release. Since the mutex is not
  // recursive, a sink that calls set_sink or report would otherwise deadlock.
  Sink sink;
  {
    std::lock_guard lock(impl_->m);
    sink = impl_->sink;
    if (!sink) {
      impl_->recorded.push_back(r);
      // Past kRecordedLimit the oldest report is dropped. Reports handed to a sink are not added
      // here.
      if (impl_->recorded.size() > kRecordedLimit) impl_->recorded.pop_front();
    }
  }
  if (sink) {
    sink(r);
  } else {
    std::string where = r.procedure.empty() ? std::string() : " [" + r.procedure + "]";
    std::string what = r.file.empty() ? std::string() : " (" + r.file + ")";
    std::fprintf(stderr, "zelk: error %d%s%s: %s\n", r.code, where.c_str(), what.c_str(), r.text.c_str());
  }
  return level;
}

ErrorReport ErrorClass::last_error() const {
  return impl_->last.get();
}
void ErrorClass::clear_last_error() {
  impl_->last.get() = ErrorReport{};
}

void ErrorClass::set_sink(Sink sink) {
  std::lock_guard lock(impl_->m);
  impl_->sink = std::move(sink);
}

std::vector<ErrorReport> ErrorClass::recorded() const {
  std::lock_guard lock(impl_->m);
  return {impl_->recorded.begin(), impl_->recorded.end()};
}

void ErrorClass::clear_recorded() {
  std::lock_guard lock(impl_->m);
  impl_->recorded.clear();
}

}  // namespace rt
