// The report engine: a REPORT structure opened over bound variables, printed band by band as the
// report procedures do (PRINT(RPT:DETAIL1)), with group breaks, totals and pages computed by the
// engine. Every finished page becomes a page file; the run's page files are kept in page order.
//
//   rt::report::Report rpt;
//   if (auto s = rpt.open(layout, bindings); !s) ...
//   for each row: fill the record buffers; rpt.print("?DETAIL1");
//   rpt.finish();                     // or end_page() when the run was cancelled
//   rt::report::PageSet pages = rpt.take_pages();
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rt/registry.h"
#include "rt/report/layout.h"
#include "rt/report/pages.h"
#include "rt/report/status.h"

namespace rt::report {

struct ReportOptions {
  std::string page_folder;     // where the run's page folder is made; empty: $TMPDIR, else /tmp
  std::string image_folder;    // where the layout's image files are looked for; empty: as named
  PageFiles* files = nullptr;  // how page files are written; null: to the disk
};

class Report {
 public:
  Report();
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // Resolves every variable the layout names through `bindings` (the procedure's own names
  // first, then the process-wide registry) and makes the run's page folder.
  Status open(const ReportLayout& layout, const rt::Bindings& bindings, const ReportOptions& options = {});
  bool is_open() const;
  const ReportLayout& layout() const;
  // "#REPORT,AT(...),PAPER(...)#DETAIL,AT(...)" for the page list (of the named detail band,
  // else of the first).
  std::string geometry_line(std::string_view detail = {}) const;

  // Controls by number, 1 to highest_control(), in declaration order.
  int highest_control() const;
  int control_number(std::string_view name) const;  // 0 when there is none
  Status hide(int n, bool hidden = true);
  Status unhide(int n) { return hide(n, false); }
  bool hidden(int n) const;
  // The text of a text control.
  Status set_text(int n, std::string_view text);
  std::string text(int n) const;
  Status set_font(int n, const Font& f);
  Font font(int n) const;
  // The user's font on every control: a blank face, a size of 0 or less, a colour below 0 and a
  // style of 0 keep each control's own.
  void set_user_font(std::string_view face, int size, long colorref, long style);
  // Image control n shows the file when it is an image that can be read; otherwise the control
  // keeps what it shows and the answer is false (with the reason in `why`).
  bool set_image(int n, const std::string& path, std::string* why = nullptr);
  // Image control n shows the layout's own image again (the built-in logo when that cannot be read).
  bool reset_image(int n);

  // The lines a text box shows for a text: wrapped to control n's width in its font as it stands
  // (the user's font once set), as the page would draw it (wrap_text), each line of at most
  // `max_chars` characters when that is above 0. None for no such control.
  std::vector<std::string> text_lines(int n, std::string_view text, std::size_t max_chars = 0) const;

  // Band properties, by band name ("?RPT:FOOTER").
  Status set_page_after(std::string_view band, bool on);
  // The page turned; only before the first page is made.
  Status set_landscape(bool on);
  bool landscape() const;

  // Prints a detail band: first the footers and headers of the groups that its row closes and
  // opens, then the band itself (no space when all its controls are hidden), then its values
  // go into the totals. After a failure nothing more is printed and the failure is returned.
  Status print(std::string_view detail);
  Status print(int band_index);

  // The run is complete: every open group is closed, the report footer printed and the last
  // page finished. A run that printed no detail has no page.
  Status finish();
  // The run was cancelled: the page in progress is finished, the groups stay as they are.
  Status end_page();

  // The first failure of the run (a page file that could not be written); success otherwise.
  const Status& status() const;
  int page_count() const;
  const PageSet& pages() const;
  // Each page of the run, once written, is told to `copies` (see PageSet::copy_stored_pages).
  void copy_stored_pages(std::shared_ptr<StoredPageCopies> copies);
  // Hands the page files over (the preview keeps them); the report holds none afterwards.
  PageSet take_pages();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt::report
