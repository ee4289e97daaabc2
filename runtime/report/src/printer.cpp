/*
 * Keeps print settings and sends finished pages to a CUPS printer or into a PDF file. Settings
 * live on two levels: a shared set guarded by a mutex, and a per-thread override that lasts from
 * begin_run to end_run. While a thread has a run, its getters ignore the shared set; the setters
 * change only the shared set, so their effect shows on that thread after end_run. print_pages
 * takes its settings as an argument and goes through write_pdf for both destinations.
 */
#include "rt/report/printer.h"

#include <cups/cups.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "rt/report/render.h"
#include "rt/report/wmf.h"
#include "rt/text.h"

namespace rt::report {

namespace {

// The runs' own settings on this thread, by printer.
thread_local std::vector<std::pair<const Printer*, PrintSettings>> tl_runs;

const PrintSettings* run_of(const Printer* p) {
  for (const auto& [printer, s] : tl_runs)
    if (printer == p) return &s;
  return nullptr;
}

}  // namespace

Printer& Printer::global() {
  static Printer p;
  return p;
}

// A second begin_run for the same printer replaces the first instead of nesting, so one end_run
// clears it. Copies are forced into range: 0 becomes 1, 5000 becomes 999.
void Printer::begin_run(PrintSettings run) {
  run.device = clip(run.device);
  run.file = clip(run.file);
  run.copies = std::clamp(run.copies, 1, 999);
  for (auto& [printer, s] : tl_runs)
    if (printer == this) {
      s = std::move(run);
      return;
    }
  tl_runs.emplace_back(this, std::move(run));
}

void Printer::end_run() {
  std::erase_if(tl_runs, [this](const auto& r) { return r.first == this; });
}

bool Printer::in_run() const {
  return run_of(this) != nullptr;
}

// A run without a device goes to the system default, not to the shared device. The lock ends
// before default_printer, so no thread waits on it while CUPS is asked.
std::string Printer::device() const {
  if (const PrintSettings* r = run_of(this); r && !r->device.empty()) return r->device;
  if (!in_run()) {
    std::lock_guard lock(m_);
    if (!s_.device.empty()) return s_.device;
  }
  return default_printer();
}

void Printer::set_device(std::string device) {
  std::lock_guard lock(m_);
  s_.device = clip(device);
}

int Printer::copies() const {
  if (const PrintSettings* r = run_of(this)) return r->copies;
  std::lock_guard lock(m_);
  return s_.copies;
}

void Printer::set_copies(int n) {
  std::lock_guard lock(m_);
  s_.copies = std::clamp(n, 1, 999);
}

bool Printer::landscape() const {
  if (const PrintSettings* r = run_of(this)) return r->landscape;
  std::lock_guard lock(m_);
  return s_.landscape;
}

void Printer::set_landscape(bool on) {
  std::lock_guard lock(m_);
  s_.landscape = on;
}

bool Printer::to_file() const {
  if (const PrintSettings* r = run_of(this)) return r->to_file;
  std::lock_guard lock(m_);
  return s_.to_file;
}

void Printer::set_to_file(bool on) {
  std::lock_guard lock(m_);
  s_.to_file = on;
}

std::string Printer::file() const {
  if (const PrintSettings* r = run_of(this)) return r->file;
  std::lock_guard lock(m_);
  return s_.file;
}

void Printer::set_file(std::string path) {
  std::lock_guard lock(m_);
  s_.file = clip(path);
}

PrintSettings Printer::settings() const {
  PrintSettings s;
  if (const PrintSettings* r = run_of(this)) {
    s = *r;
  } else {
    std::lock_guard lock(m_);
    s = s_;
  }
  if (s.device.empty()) s.device = default_printer();
  return s;
}

void Printer::reset() {
  std::lock_guard lock(m_);
  s_ = PrintSettings{};
}

std::string default_printer() {
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::string name;
  // Two nulls ask for the default destination. The name is copied before cupsFreeDests releases
  // the record; without a default it stays empty.
  if (cups_dest_t* d = cupsGetDest(nullptr, nullptr, n, dests)) name = d->name;
  cupsFreeDests(n, dests);
  return name;
}

std::vector<std::string> printer_names() {
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::vector<std::string> names;
  // An instance is another set of options for the same printer, so listing it would repeat the
  // name.
  for (int i = 0; i < n; ++i)
    if (!dests[i].instance) names.emplace_back(dests[i].name);
  cupsFreeDests(n, dests);
  return names;
}

Status print_pages(const std::vector<std::string>& page_files, const PrintSettings& s,
                   const std::string& title) {
  if (page_files.empty()) return Status::error(Fault::State, "No hay páginas que imprimir");
  if (s.to_file) {
    if (clip(s.file).empty()) return Status::error(Fault::Print, "No se indicó el archivo en que imprimir");
    return write_pdf(page_files, clip(s.file));
  }
  const std::string device = s.device.empty() ? default_printer() : s.device;
  if (device.empty()) return Status::error(Fault::Print, "No hay ninguna impresora instalada");

  std::error_code ec;
  std::string tmpl = (std::filesystem::temp_directory_path(ec) / "zelk-print-XXXXXX.pdf").string();
  if (ec) tmpl = "/tmp/zelk-print-XXXXXX.pdf";
  // The 4 is the length of ".pdf"; the X's before it are replaced inside tmpl. The descriptor only
  // reserves the name, since write_pdf works by path.
  const int fd = ::mkstemps(tmpl.data(), 4);
  if (fd < 0)
    return Status::error(Fault::Io, std::string("No se pudo preparar la impresión: ") + std::strerror(errno));
  ::close(fd);
  Status st = write_pdf(page_files, tmpl);
  if (!st) {
    ::unlink(tmpl.c_str());
    return st;
  }
  cups_option_t* options = nullptr;
  int n = 0;
  n = cupsAddOption("copies", std::to_string(std::max(1, s.copies)).c_str(), n, &options);
  // Rotation is asked for only when the first page is taller than wide: one of 11000 by 8500 goes
  // as it is. If the page cannot be read, the option is left out and the job still goes on.
  WmfPage first;
  if (s.landscape && read_wmf_file(page_files.front(), first) && first.width < first.height)
    n = cupsAddOption("landscape", "true", n, &options);
  const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, device.c_str(), tmpl.c_str(), title.c_str(), n, options);
  cupsFreeOptions(n, options);
  ::unlink(tmpl.c_str());
  if (job == 0)
    return Status::error(Fault::Print,
                         "La impresora " + device + " no aceptó el trabajo: " + cupsLastErrorString());
  return Status::success();
}

}  // namespace rt::report
