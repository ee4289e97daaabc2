/*
 * Keeps the list of record files and makes their fields reachable by name. Registering a file
 * stores its entry and publishes a variable for each field and alias, both in the global registry
 * and for expressions. Those variables ask for the buffer at each access, so one shared variable
 * serves every thread. Lookups go through files(), which sorts by label when needed.
 */
#include "vord55/files.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>

#include "rt/data/expression.h"
#include "rt/registry.h"
#include "rt/text.h"

namespace vord55 {

namespace {

// One field of the calling thread's record buffer, seen by name.
class ThreadFieldVar final : public rt::Variable {
 public:
  ThreadFieldVar(const rt::FieldDesc& f, void* (*buffer)()) : f_(&f), buffer_(buffer) {}
  rt::VarInfo info() const override { return f_->info; }
  std::string text() const override { return f_->get_text(buffer_()); }
  bool set_text(std::string_view s) override { return f_->set_text(buffer_(), s); }
  double real() const override { return f_->get_real(buffer_()); }
  void set_real(double d) override { f_->set_real(buffer_(), d); }

 private:
  const rt::FieldDesc* f_;
  void* (*buffer_)();
};

struct State {
  std::mutex m;
  std::vector<FileEntry> files;
  bool sorted = false;
  // A deque, because the registries keep pointers to its elements and emplace_back on a deque does
  // not move existing ones; a vector would leave them dangling as it grew.
  std::deque<ThreadFieldVar> vars;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

namespace detail {
bool register_file(FileEntry e) {
  State& s = state();
  std::lock_guard lock(s.m);
  s.files.push_back(e);
  s.sorted = false;
  const rt::RecordLayout& layout = e.def->layout();
  for (const rt::FieldDesc& f : layout.fields()) {
    s.vars.emplace_back(f, e.buffer);
    rt::Registry::global().add(f.name, &s.vars.back());
    rt::data::register_field(f.name, &s.vars.back());
  }
  for (const auto& a : e.def->aliases()) {
    int i = e.def->column_index(a.column);
    s.vars.emplace_back(layout.at(static_cast<std::size_t>(i)), e.buffer);
    rt::Registry::global().add(e.def->label() + ":" + a.alias, &s.vars.back());
    rt::data::register_field(e.def->label() + ":" + a.alias, &s.vars.back());
  }
  return true;
}
}  // namespace detail

// Sorts only after a new registration. The lock ends on return while callers go on reading the
// vector, so registration must be finished before the list is used.
const std::vector<FileEntry>& files() {
  State& s = state();
  std::lock_guard lock(s.m);
  if (!s.sorted) {
    std::sort(s.files.begin(), s.files.end(),
              [](const FileEntry& a, const FileEntry& b) { return a.def->label() < b.def->label(); });
    s.sorted = true;
  }
  return s.files;
}

const FileEntry* find_file(std::string_view label) {
  for (const FileEntry& f : files())
    if (rt::equal_nocase(f.def->label(), label)) return &f;
  return nullptr;
}

std::size_t SetErrorsAll(rt::ErrorClass* errors) {
  std::size_t n = 0;
  for (const FileEntry& f : files()) {
    f.access().SetErrors(errors);
    ++n;
  }
  return n;
}

}  // namespace vord55
