// What a sibling library keeps from its INIT: the error manager and INI manager it was given
// (either may be null) and whether it is up. Every INIT and KILL is also written to a process-wide
// log, so that the order in which the libraries were started and stopped can be checked.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace rt {

class ErrorClass;
class INIClass;

struct LibraryEvent {
  std::string library;  // "VORD55"
  std::string call;     // "INIT" or "KILL"
  const ErrorClass* errors = nullptr;
  const INIClass* ini = nullptr;
};

class LibraryServices {
 public:
  explicit LibraryServices(std::string name) : name_(std::move(name)) {}

  void init(ErrorClass* errors, INIClass* ini);
  void kill();

  bool started() const;
  ErrorClass* errors() const;
  INIClass* ini() const;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  mutable std::mutex m_;
  bool started_ = false;
  ErrorClass* errors_ = nullptr;
  INIClass* ini_ = nullptr;
};

std::vector<LibraryEvent> library_events();
void clear_library_events();

}  // namespace rt

// Defines NS::services(), NS::NAME_INIT and NS::NAME_KILL of a library that keeps only its
// managers (the declarations are the library's own header).
#define RT_LIBRARY_ENTRY(ns, NAME)                                                  \
  namespace ns {                                                                    \
  rt::LibraryServices& services() {                                                 \
    static rt::LibraryServices s(#NAME);                                            \
    return s;                                                                       \
  }                                                                                 \
  void NAME##_INIT(rt::ErrorClass* errors, rt::INIClass* ini) { services().init(errors, ini); } \
  void NAME##_KILL() { services().kill(); }                                         \
  }
