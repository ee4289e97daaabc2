// Outcome of a report-engine operation. Expected failures (a layout that does not parse, a page
// file that cannot be written, a printer that refuses a job) are values, never exceptions.
#pragma once

#include <string>
#include <utility>

namespace rt::report {

enum class Fault {
  None,
  Layout,    // the REPORT structure is not valid
  Binding,   // a variable the layout names is not bound
  Control,   // no such control or band, or an operation that does not apply to it
  State,     // an operation at the wrong moment (printing before open, after the end)
  Io,        // a page file, PNG or PDF that cannot be read or written
  PageFile,  // a file that is not one of our page files
  Print,     // the printing system refused
};

struct Status {
  Fault fault = Fault::None;
  std::string message;

  bool ok() const { return fault == Fault::None; }
  explicit operator bool() const { return ok(); }

  static Status success() { return {}; }
  static Status error(Fault f, std::string message) { return Status{f, std::move(message)}; }
};

}  // namespace rt::report
