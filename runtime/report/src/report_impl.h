// The engine's state, shared by the opening and property code (report.cpp) and the printing code
// (report_print.cpp).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rt/decimal.h"
#include "rt/picture.h"
#include "rt/report/fonts.h"
#include "rt/report/report.h"
#include "rt/report/wmf.h"

namespace rt::report {

// A variable's value as of the last printed detail, for the footers of the groups it closed.
class HeldValue final : public Variable {
 public:
  void hold(const Variable& v) {
    info_ = v.info();
    text_ = v.text();
    real_ = info_.is_text() ? 0.0 : v.real();
    units_ = v.decimal_units();
  }
  VarInfo info() const override { return info_; }
  std::string text() const override { return text_; }
  bool set_text(std::string_view s) override {
    text_ = std::string(s);
    units_.reset();
    return true;
  }
  double real() const override { return real_; }
  void set_real(double d) override {
    real_ = d;
    units_.reset();
  }
  std::optional<__int128> decimal_units() const override { return units_; }

 private:
  VarInfo info_;
  std::string text_;
  double real_ = 0;
  std::optional<__int128> units_;
};

struct FontEntry {
  explicit FontEntry(const Font& f) : font(f), wmf(page_font(f)), line_height(report::line_height(wmf)), measure(wmf) {}
  Font font;
  WmfFont wmf;
  int line_height = 0;
  FontMeasure measure;  // of wmf
};

struct ControlState {
  int band = 0;
  std::size_t index = 0;  // in the band's controls
  Rect rect;              // relative to the band
  Align align = Align::Left;
  int font = 0;
  rt::Picture picture;
  bool has_picture = false;
  Variable* var = nullptr;
  int held = -1;   // index into Impl::held when the band shows held values
  int total = -1;  // index into Impl::totals
  std::string text;
  std::shared_ptr<const Dib> dib;
  bool hidden = false;
};

struct BandState {
  int height = 0;  // flow bands
  int x = 0;       // offset of flow bands from the page area's left edge
  Rect rect;       // page header and footer: where they stand on the page
  bool page_after = false;
  bool holds = false;  // prints the values of the last detail (footers)
  std::vector<int> controls;
};

inline constexpr int kTotalScale = 6;

struct TotalState {
  TotalKind kind = TotalKind::Sum;
  int reset_level = -1;     // kResetNever, kResetPage or a break level
  std::vector<bool> tally;  // by band index: the details that feed it
  Variable* source = nullptr;
  int source_slot = -1;  // index into Impl::amounts: totals of one value read it once a detail
  Variable* store = nullptr;
  rt::decimal_detail::Units sum = 0;  // in units of 10^-kTotalScale
  long long count = 0;
  std::string text() const;  // the exact value as a number text
};

struct Report::Impl {
  ReportLayout layout;
  ReportOptions options;
  PageFiles* files = nullptr;
  bool open = false;

  std::vector<FontEntry> fonts;
  std::vector<ControlState> controls;  // control n is controls[n - 1]
  std::vector<BandState> bands;
  std::vector<TotalState> totals;
  struct Amount {
    rt::decimal_detail::Units units = 0;
    bool known = false;  // read for the detail being tallied
  };
  std::vector<Amount> amounts;  // by TotalState::source_slot
  std::vector<Variable*> break_vars;
  std::vector<Variable*> held_vars;
  std::vector<HeldValue> held;
  int page_header = -1, page_footer = -1, report_footer = -1;
  std::vector<int> group_header, group_footer;  // by break level, -1 when none

  // Page geometry (landscape turns the paper).
  int page_w = 0, page_h = 0;
  Rect area;

  // The run.
  Status status;
  PageSet pages;
  WmfWriter writer;
  std::vector<std::string> previous;  // break values of the open groups
  std::vector<std::string> current;   // break values of the detail being printed
  int open_depth = 0;
  bool page_open = false;
  bool page_has_bands = false;
  bool new_page_asked = false;
  int next_line = 0;
  int page_no = 0;
  long details = 0;
  bool finished = false;
  std::string last_detail;  // the band name print() was last given, and its band
  int last_detail_band = -1;

  int font_index(const Font& f);
  void compute_geometry();
  std::shared_ptr<const Dib> image_dib(const std::string& file, const Rect& r, std::string* why) const;
  std::shared_ptr<const Dib> image_dib_default(const Rect& r) const;

  // report_print.cpp
  Status print_detail(int band);
  void close_groups(int from);
  int room(int band) const;
  void place(int band);
  void start_page();
  void finish_page();
  // Waits for the pages to be written; stops the report when one was not.
  void flush_pages();
  Status page_not_stored(const Status& s, std::size_t place) const;
  void paint_band(int band, int x, int y, bool cut);
  void paint_control(const ControlState& c, bool holds, int x, int y);
  std::string control_text(const ControlState& c, bool holds) const;
  void tally(int band);
  void reset_totals(int closed_from, bool page);
  void hold_values();
};

}  // namespace rt::report
