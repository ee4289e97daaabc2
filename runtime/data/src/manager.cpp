/*
 * Counts the opens of a file manager and opens a relation's files as one unit. The table is
 * checked only when the count leaves zero, and the walk is reset when it returns there. Each
 * successful relation Open stacks the list of files it opened, which Close pops, so nested pairs
 * stay balanced.
 */
#include "rt/data/manager.h"

#include <atomic>

namespace rt::data {

namespace {
std::atomic<ErrorClass*> g_default_errors{nullptr};
}

void set_default_errors(ErrorClass* errors) {
  g_default_errors.store(errors);
}
ErrorClass* default_errors() {
  return g_default_errors.load();
}

// The error manager names the procedure running on this thread.
void FileManager::report(int level, const Status& st) const {
  ErrorClass* e = errors_ ? errors_ : default_errors();
  if (e) e->report(level, st.code, st.message(), label());
}

Status FileManager::Open() {
  if (opens_ == 0) {
    Status st = check_table();
    if (!st.ok()) {
      report(Level::Fatal, st);
      return st;
    }
  }
  ++opens_;
  return Status::success();
}

// Adds at most one open: three calls from zero leave opens_ at 1, until the last Close clears
// used_.
Status FileManager::UseFile() {
  if (used_) return Status::success();
  Status st = Open();
  if (st.ok()) used_ = true;
  return st;
}

void FileManager::Close() {
  if (opens_ == 0) return;
  if (--opens_ == 0) {
    used_ = false;
    reset_walk();
  }
}

Status FileManager::Fetch(const KeyDef& key) {
  Status st = fetch(key);
  // A missing record goes back to the caller unreported.
  if (!st.ok() && st.code != kRecordNotFound) report(Level::Notify, st);
  return st;
}

Step FileManager::Next() {
  Step s = next();
  if (s == Step::Error) report(Level::Notify, status());
  return s;
}

Status RelationManager::Open() {
  std::vector<FileManager*> opened;
  // If the third file fails, the second and then the first are closed.
  auto undo = [&] {
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) (*it)->Close();
  };
  FileManager& me = me_();
  Status st = me.Open();
  if (!st.ok()) return st;
  opened.push_back(&me);
  if (open_related_) {
    for (FileManagerRef r : related_) {
      FileManager& f = r();
      st = f.Open();
      if (!st.ok()) {
        undo();
        return st;
      }
      opened.push_back(&f);
    }
  }
  opened_.push_back(std::move(opened));
  return Status::success();
}

void RelationManager::Close() {
  if (opened_.empty()) return;
  // Uses the stored list, so changing open_related_ since Open cannot unbalance the counts.
  auto files = std::move(opened_.back());
  opened_.pop_back();
  for (auto it = files.rbegin(); it != files.rend(); ++it) (*it)->Close();
}

}  // namespace rt::data
