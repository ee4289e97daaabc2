// Globals: Global<T> is a named global of one of two scopes, which a table of the module decides
// by name (set_global_scopes):
//  - Process: one copy shared by all threads, every access under a lock;
//  - Window: each thread the runtime starts (start_thread) has its own copy, taken from its
//    starter's values at that moment, so that a window and everything it runs on its thread work
//    on values no other window changes. A thread the runtime did not start (the host's main
//    thread, a test's own thread) works on the process-wide values, which the started threads
//    inherit from.
// ThreadGlobal<T> is one copy per thread, made from its initial value (what a running procedure
// keeps for itself).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rt/registry.h"
#include "rt/value.h"

namespace rt {

enum class GlobalScope : unsigned char { Process, Window };

struct GlobalScopeRule {
  std::string_view name;  // "GLO:ANO_D", matched without regard to case
  GlobalScope scope;
};

// Gives each named global its scope: the globals made so far at once, those made later when they
// are made. A name the rules do not hold keeps the scope it has (Process, unless set before).
void set_global_scopes(std::span<const GlobalScopeRule> rules);
// The scope of a global by name; nothing when no Global of that name exists.
std::optional<GlobalScope> global_scope(std::string_view name);

namespace detail {

// The identity of the calling thread for window globals: 0 for a thread the runtime did not start.
std::uint64_t window_thread();
// start_thread: a new identity, the values of the starter copied to it, and the thread taking it.
std::uint64_t new_window_thread();
void inherit_window_values(std::uint64_t from, std::uint64_t to);
void adopt_window_thread(std::uint64_t id);
// A thread's copies dropped (its end, or a start that failed).
void forget_window_values(std::uint64_t thread);

// What a started thread takes a copy of from its starter, and drops at its end.
class Inherited {
 public:
  // The value `from` sees becomes the value of thread `to`.
  virtual void inherit(std::uint64_t from, std::uint64_t to) = 0;
  virtual void forget(std::uint64_t thread) = 0;

 protected:
  ~Inherited() = default;
  // In from the end of the derived constructor, out at the start of the derived destructor.
  void join_inheritance();
  void leave_inheritance();
};

// What every Global is to the runtime, whatever its value type (only a Window global inherits).
class ScopedGlobal : public Variable, public Inherited {
 public:
  GlobalScope scope() const { return scope_.load(std::memory_order_acquire); }
  void set_scope(GlobalScope s) { scope_.store(s, std::memory_order_release); }
  const std::string& name() const { return name_; }

 protected:
  explicit ScopedGlobal(const char* name) : name_(name) {}
  ~ScopedGlobal() override;
  // Into the registry and the inheritance with the scope the rules give it, once the value is
  // made (the derived constructor); out again before the value goes (the derived destructor).
  void enlist();
  void delist();

 private:
  std::string name_;
  std::atomic<GlobalScope> scope_{GlobalScope::Process};
  bool listed_ = false;
};

}  // namespace detail

template <class T>
class Global final : public detail::ScopedGlobal {
 public:
  explicit Global(const char* name, T init = T{}) : ScopedGlobal(name), v_(std::move(init)) { enlist(); }
  ~Global() override { delist(); }
  Global(const Global&) = delete;
  Global& operator=(const Global&) = delete;

  T get() const {
    std::lock_guard lock(m_);
    return value();
  }
  operator T() const { return get(); }  // NOLINT(implicit)
  void set(T v) {
    std::lock_guard lock(m_);
    value() = std::move(v);
  }
  template <class U>
  Global& operator=(U&& v) {
    set(T(std::forward<U>(v)));
    return *this;
  }
  // Reads and changes the value in one locked step.
  template <class F>
  auto update(F&& f) {
    std::lock_guard lock(m_);
    return f(value());
  }

  VarInfo info() const override { return ValueTraits<T>::info(); }
  std::string text() const override {
    std::lock_guard lock(m_);
    return ValueTraits<T>::to_text(value());
  }
  bool set_text(std::string_view s) override {
    std::lock_guard lock(m_);
    return ValueTraits<T>::from_text(value(), s);
  }
  double real() const override {
    std::lock_guard lock(m_);
    return ValueTraits<T>::to_real(value());
  }
  void set_real(double d) override {
    std::lock_guard lock(m_);
    ValueTraits<T>::from_real(value(), d);
  }

  void inherit(std::uint64_t from, std::uint64_t to) override {
    if (scope() != GlobalScope::Window || to == 0) return;
    std::lock_guard lock(m_);
    T copy = value_of(from);
    value_of(to) = std::move(copy);
  }
  void forget(std::uint64_t thread) override {
    std::lock_guard lock(m_);
    std::erase_if(copies_, [thread](const auto& c) { return c.first == thread; });
  }

 private:
  // Under m_: the calling thread's value.
  T& value() const {
    if (scope() == GlobalScope::Process) return v_;
    return value_of(detail::window_thread());
  }
  T& value_of(std::uint64_t thread) const {
    if (thread == 0) return v_;
    for (auto& c : copies_)
      if (c.first == thread) return c.second;
    // A thread started before this global took its scope starts from the process-wide value.
    return copies_.emplace_back(thread, v_).second;
  }

  mutable std::mutex m_;
  mutable T v_;
  mutable std::vector<std::pair<std::uint64_t, T>> copies_;
};

namespace detail {
// Per-thread storage keyed by owner; entries die with their thread.
class ThreadSlots {
 public:
  static ThreadSlots& current();
  ~ThreadSlots();
  void* find(std::size_t owner) const;
  void put(std::size_t owner, std::shared_ptr<void> value);
  void erase(std::size_t owner);
  // Destroys every value of this thread, newest first.
  void clear();

 private:
  std::vector<std::pair<std::size_t, std::shared_ptr<void>>> slots_;  // in the order they were made
  std::vector<std::uint32_t> at_;  // by owner: 1 + its place in slots_, 0 when it has none
};
// Ids are never reused, so a slot can never be taken for another owner's.
std::size_t next_slot_id();
}  // namespace detail

// One value per thread, made from the initial value on the thread's first use.
template <class T>
class ThreadLocal {
 public:
  explicit ThreadLocal(T init = T{}) : id_(detail::next_slot_id()), init_(std::move(init)) {}
  T& get() const {
    auto& slots = detail::ThreadSlots::current();
    if (void* p = slots.find(id_)) return *static_cast<T*>(p);
    auto value = std::make_shared<T>(init_);
    T* raw = value.get();
    slots.put(id_, std::move(value));
    return *raw;
  }
  bool made() const { return detail::ThreadSlots::current().find(id_) != nullptr; }
  void reset() const { detail::ThreadSlots::current().erase(id_); }

 private:
  std::size_t id_;
  T init_;
};

template <class T>
class ThreadGlobal final : public Variable {
 public:
  explicit ThreadGlobal(const char* name, T init = T{}) : name_(name), local_(std::move(init)) {
    Registry::global().add(name_, this);
  }
  ~ThreadGlobal() override { Registry::global().remove(name_, this); }
  ThreadGlobal(const ThreadGlobal&) = delete;
  ThreadGlobal& operator=(const ThreadGlobal&) = delete;

  T& ref() const { return local_.get(); }
  T get() const { return local_.get(); }
  operator T() const { return get(); }  // NOLINT(implicit)
  void set(T v) { local_.get() = std::move(v); }
  template <class U>
  ThreadGlobal& operator=(U&& v) {
    set(T(std::forward<U>(v)));
    return *this;
  }
  const std::string& name() const { return name_; }

  VarInfo info() const override { return ValueTraits<T>::info(); }
  std::string text() const override { return ValueTraits<T>::to_text(ref()); }
  bool set_text(std::string_view s) override { return ValueTraits<T>::from_text(ref(), s); }
  double real() const override { return ValueTraits<T>::to_real(ref()); }
  void set_real(double d) override { ValueTraits<T>::from_real(ref(), d); }

 private:
  std::string name_;
  ThreadLocal<T> local_;
};

}  // namespace rt
