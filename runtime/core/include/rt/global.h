// Globals: Global<T> is one process-wide copy shared by all threads, every access under a lock;
// ThreadGlobal<T> is one copy per thread (what a running procedure keeps for itself).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "rt/registry.h"
#include "rt/value.h"

namespace rt {

template <class T>
class Global final : public Variable {
 public:
  explicit Global(const char* name, T init = T{}) : name_(name), v_(std::move(init)) {
    Registry::global().add(name_, this);
  }
  ~Global() override { Registry::global().remove(name_, this); }
  Global(const Global&) = delete;
  Global& operator=(const Global&) = delete;

  T get() const {
    std::lock_guard lock(m_);
    return v_;
  }
  operator T() const { return get(); }  // NOLINT(implicit)
  void set(T v) {
    std::lock_guard lock(m_);
    v_ = std::move(v);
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
    return f(v_);
  }
  const std::string& name() const { return name_; }

  VarInfo info() const override { return ValueTraits<T>::info(); }
  std::string text() const override {
    std::lock_guard lock(m_);
    return ValueTraits<T>::to_text(v_);
  }
  bool set_text(std::string_view s) override {
    std::lock_guard lock(m_);
    return ValueTraits<T>::from_text(v_, s);
  }
  double real() const override {
    std::lock_guard lock(m_);
    return ValueTraits<T>::to_real(v_);
  }
  void set_real(double d) override {
    std::lock_guard lock(m_);
    ValueTraits<T>::from_real(v_, d);
  }

 private:
  std::string name_;
  mutable std::mutex m_;
  T v_;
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
  std::vector<std::pair<std::size_t, std::shared_ptr<void>>> slots_;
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
