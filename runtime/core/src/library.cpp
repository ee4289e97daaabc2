/*
 * Keeps the error and INI objects given to a library at start, with a started flag, and records
 * starts and stops in one process-wide event log.
 */
#include "rt/library.h"

namespace rt {
namespace {

struct Log {
  std::mutex m;
  std::vector<LibraryEvent> events;
};

Log& log() {
  static Log l;
  return l;
}

void add(LibraryEvent e) {
  std::lock_guard lock(log().m);
  log().events.push_back(std::move(e));
}

}  // namespace

void LibraryServices::init(ErrorClass* errors, INIClass* ini) {
  {
    std::lock_guard lock(m_);
    started_ = true;
    errors_ = errors;
    ini_ = ini;
  }
  // Logged after m_ is released, so the object's mutex and the log's are not held together.
  add({name_, "INIT", errors, ini});
}

void LibraryServices::kill() {
  {
    std::lock_guard lock(m_);
    // Only the flag changes: errors() and ini() go on returning the pointers from the last init,
    // which this class does not delete.
    started_ = false;
  }
  add({name_, "KILL", nullptr, nullptr});
}

bool LibraryServices::started() const {
  std::lock_guard lock(m_);
  return started_;
}

ErrorClass* LibraryServices::errors() const {
  std::lock_guard lock(m_);
  return errors_;
}

INIClass* LibraryServices::ini() const {
  std::lock_guard lock(m_);
  return ini_;
}

std::vector<LibraryEvent> library_events() {
  std::lock_guard lock(log().m);
  return log().events;
}

void clear_library_events() {
  std::lock_guard lock(log().m);
  log().events.clear();
}

}  // namespace rt
