// The printer: one process-wide setting of device, copies, orientation and print-to-file, a run's
// own setting on its thread ("Disco" prints into a file through another device), and the printing
// of a run's pages through CUPS or into a PDF file.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "rt/report/status.h"

namespace rt::report {

struct PrintSettings {
  std::string device;  // empty: the system's default printer
  int copies = 1;
  bool landscape = false;  // asks the printer to turn pages that are not already turned
  bool to_file = false;
  std::string file;  // with to_file: the PDF written instead of a print job
};

class Printer {
 public:
  static Printer& global();

  // The current device: the one switched to, else the system's default printer, else empty.
  std::string device() const;
  void set_device(std::string device);
  int copies() const;
  void set_copies(int n);  // below 1 counts as 1
  bool landscape() const;
  void set_landscape(bool on);
  bool to_file() const;
  void set_to_file(bool on);
  std::string file() const;
  void set_file(std::string path);
  PrintSettings settings() const;
  void reset();

  // A run's own printer ("Disco": the generic device into the run's file): from begin_run the
  // calling thread prints with `run` and reads it back through the getters above, while every
  // other thread keeps the process-wide setting, which the setters still change; end_run gives
  // the thread the process-wide setting again (so does the thread's end).
  void begin_run(PrintSettings run);
  void end_run();
  bool in_run() const;

 private:
  mutable std::mutex m_;
  PrintSettings s_;
};

// The system's default printer (empty without CUPS or without printers).
std::string default_printer();
// The print queues CUPS knows.
std::vector<std::string> printer_names();

// Prints the page files in order: into the PDF file named in the settings when printing goes to
// a file, else as one job of `copies` copies to the device.
Status print_pages(const std::vector<std::string>& page_files, const PrintSettings& settings,
                   const std::string& title = "ZELK");

}  // namespace rt::report
