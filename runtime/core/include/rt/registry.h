// The process-wide table of named variables, matched without regard to case.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rt/value.h"

namespace rt {

class Registry {
 public:
  static Registry& global();

  // Registers a variable under its name; a second registration of a name replaces the first.
  void add(std::string_view name, Variable* v);
  void remove(std::string_view name, const Variable* v);
  Variable* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  Registry() = default;
  struct Impl;
  Impl& impl() const;
};

// Name -> variable lookups that a procedure adds for its own locals, over the global registry.
class Bindings {
 public:
  void bind(std::string_view name, Variable* v);
  template <class T>
  void bind_value(std::string_view name, T& v) {
    owned_.push_back(std::make_unique<VarRef<T>>(v));
    bind(name, owned_.back().get());
  }
  // Own bindings first, then the global registry.
  Variable* find(std::string_view name) const;
  void clear() {
    entries_.clear();
    owned_.clear();
  }

 private:
  std::vector<std::pair<std::string, Variable*>> entries_;
  std::vector<std::unique_ptr<Variable>> owned_;
};

}  // namespace rt
