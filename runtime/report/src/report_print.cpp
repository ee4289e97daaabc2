// Printing: breaks and totals on every detail, bands placed on pages (the decisions are the
// pure functions of logic.h), pages painted into page files.
#include <algorithm>

#include "report_impl.h"
#include "rt/report/fonts.h"
#include "rt/report/logic.h"
#include "rt/text.h"

namespace rt::report {

namespace {

// Brings any value to units of 10^-6 by the most exact way it offers. A decimal of 12.34 with
// scale 2 has 1234 units and becomes 12340000. A decimal without units goes through its text, as
// strings do, and text that is no number counts as 0; the rest go through a double.
rt::decimal_detail::Units amount_of(const Variable& v) {
  const VarInfo info = v.info();
  if (info.type == VarType::Decimal)
    if (auto u = v.decimal_units()) return rt::decimal_detail::rescale(*u, info.scale, kTotalScale);
  if (info.type == VarType::Decimal || info.is_text())
    return rt::decimal_detail::from_text(v.text(), kTotalScale).value_or(0);
  return rt::decimal_detail::from_real(v.real(), kTotalScale);
}

std::string_view without_leading_blanks(std::string_view s) {
  // For a string of blanks only, find_first_not_of gives npos, and the min turns that into the end
  // of the string, so the result is empty and substr doesn't throw.
  return s.substr(std::min(s.size(), s.find_first_not_of(' ')));
}

std::string_view without_trailing_blanks(std::string_view s) {
  // With nothing but blanks npos + 1 wraps to 0, which gives an empty view.
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

}  // namespace

// held and held_vars run in parallel, so control states can refer to both with one index.
void Report::Impl::hold_values() {
  for (std::size_t i = 0; i < held_vars.size(); ++i) held[i].hold(*held_vars[i]);
}

// Adds the detail just printed to each total it feeds. Totals are worked in control order, so one
// that sums a variable stored by an earlier total sees the new value.
void Report::Impl::tally(int band) {
  // A value summed by several totals is read once; a total kept in a variable may change any.
  auto forget = [this] {
    for (Amount& a : amounts) a.known = false;
  };
  // The variables have changed since the last detail, so amounts read for it must not be used
  // again.
  forget();
  for (auto& t : totals) {
    if (!t.tally[static_cast<std::size_t>(band)]) continue;
    if (t.kind == TotalKind::Count) {
      ++t.count;
    } else if (t.source) {
      Amount& a = amounts[static_cast<std::size_t>(t.source_slot)];
      if (!a.known) a = Amount{amount_of(*t.source), true};
      t.sum = rt::decimal_detail::add(t.sum, a.units);
    }
    if (t.store) {
      // The variable written here may be the source of a later total, so amounts already read are
      // dropped and read again.
      t.store->set_text(t.text());
      forget();
    }
  }
}

// For a page end only the page totals go back to zero, and closed_from is ignored; otherwise the
// break level decides. A variable that stores a total is not touched and keeps the last value
// until the next tally.
void Report::Impl::reset_totals(int closed_from, bool page) {
  for (auto& t : totals) {
    const bool reset = page ? t.reset_level == kResetPage : resets_when_closing(t.reset_level, closed_from);
    if (!reset) continue;
    t.sum = 0;
    t.count = 0;
  }
}

std::string Report::Impl::control_text(const ControlState& c, bool holds) const {
  const Control& def = layout.bands[static_cast<std::size_t>(c.band)].controls[c.index];
  if (def.kind == ControlKind::Text) return c.text;
  if (def.page_number)
    return c.has_picture ? c.picture.format(static_cast<double>(page_no)) : std::to_string(page_no);
  if (c.total >= 0) {
    // The total is formatted from its exact text, so large sums don't pass through a double.
    const std::string v = totals[static_cast<std::size_t>(c.total)].text();
    return c.has_picture ? c.picture.format(std::string_view(v)) : v;
  }
  const Variable* v = c.var;
  // Footers take the last detail's value; header and detail bands read the variable itself.
  if (holds && c.held >= 0) v = &held[static_cast<std::size_t>(c.held)];
  if (!v) return {};
  return c.has_picture ? c.picture.format(*v) : v->text();
}

void Report::Impl::paint_control(const ControlState& c, bool holds, int x, int y) {
  const Control& def = layout.bands[static_cast<std::size_t>(c.band)].controls[c.index];
  // Control positions are relative to their band, so the band's place on the page is added here.
  const Rect r{x + c.rect.x, y + c.rect.y, c.rect.w, c.rect.h};
  switch (def.kind) {
    case ControlKind::String:
    case ControlKind::Text: {
      const std::string text = control_text(c, holds);
      // Values lose the blanks their pictures pad them with; a literal text keeps the blanks its
      // author put after it when it is aligned to the right.
      std::string_view s = text;
      if (c.align != Align::Left) s = without_leading_blanks(s);
      if (c.align == Align::Left || def.kind != ControlKind::Text) s = without_trailing_blanks(s);
      if (s.empty() || r.w <= 0) return;
      const FontEntry& f = fonts[static_cast<std::size_t>(c.font)];
      // Declared outside the if because cp may point into it until the text is written. Text with
      // the same bytes in cp1252 is used without a copy.
      std::string converted;
      std::string_view cp = s;
      if (!same_in_cp1252(s)) cp = converted = to_cp1252(s);
      // Nothing a value holds is cut: too wide for its box, it is drawn in the condensed face of
      // its family, and still too wide, it runs out of the box on the side away from its alignment
      // (no further than the paper's edge).
      const FontMeasure::Whole whole = f.measure.whole(cp, r.w);
      // The clip is at least one line high, so a box lower than its font doesn't cut the letters.
      Rect clip{r.x, r.y, r.w, std::max(r.h, f.line_height)};
      if (whole.overflows) {
        // For a box from 1000 to 1500 and a text 700 wide, the clip is 701 wide. It starts at 799
        // when aligned right and at 900 when centered.
        clip.w = whole.width + 1;
        if (c.align == Align::Right) clip.x = r.right() - clip.w;
        if (c.align == Align::Center) clip.x = r.x + (r.w - clip.w) / 2;
        const int left = std::max(0, clip.x), right = std::min(page_w, clip.right());
        clip.x = left;
        clip.w = std::max(0, right - left);
      }
      // The anchor comes from the box, not from the widened clip, so text that runs over still
      // lines up with its neighbors.
      const int ax = c.align == Align::Left ? r.x : c.align == Align::Right ? r.right() : r.x + r.w / 2;
      writer.set_font(*whole.font);
      writer.set_text_color(f.font.color);
      writer.text(ax, r.y, c.align, clip, cp);
      return;
    }
    case ControlKind::Image:
      if (c.dib && r.w > 0 && r.h > 0) writer.image(r, *c.dib);
      return;
    case ControlKind::Line:
      // Runs from the top left corner to the bottom right, so a height of 0 gives a horizontal
      // line and a width of 0 a vertical one.
      writer.line(r.x, r.y, r.right(), r.bottom(), def.line_width, def.color);
      return;
    case ControlKind::Box:
      writer.box(r, def.line_width, def.color, def.fill);
      return;
  }
}

// Controls are painted in layout order, later ones over earlier ones. When the band is cut,
// painting is clipped to the page area, and the pop must match the push.
void Report::Impl::paint_band(int band, int x, int y, bool cut) {
  const BandState& b = bands[static_cast<std::size_t>(band)];
  if (cut) writer.push_clip(area);
  for (int ci : b.controls) {
    const ControlState& c = controls[static_cast<std::size_t>(ci)];
    if (!c.hidden) paint_control(c, b.holds, x, y);
  }
  if (cut) writer.pop_clip();
}

void Report::Impl::start_page() {
  // Counted before the header is painted, because the header may show the page number.
  ++page_no;
  writer.begin(page_w, page_h);
  page_open = true;
  // The page header doesn't count as a band, so the first flow band is still placed as on an empty
  // page.
  page_has_bands = false;
  new_page_asked = false;
  next_line = area.y;
  if (page_header >= 0) {
    const BandState& h = bands[static_cast<std::size_t>(page_header)];
    paint_band(page_header, h.rect.x, h.rect.y, false);
  }
}

// Does nothing when no page is open, so callers needn't check.
void Report::Impl::finish_page() {
  if (!page_open) return;
  if (page_footer >= 0) {
    const BandState& f = bands[static_cast<std::size_t>(page_footer)];
    paint_band(page_footer, f.rect.x, f.rect.y, false);
  }
  page_open = false;
  // After the footer, which still has to show the page's totals, and before any band of the next
  // page.
  reset_totals(0, true);
  const std::string path = pages.next_name();
  if (path.size() > kMaxPageFileName) {
    status = Status::error(Fault::Io, "El nombre del archivo de página " + path + " pasa de 255 caracteres");
    return;
  }
  const std::vector<std::uint8_t>& bytes = writer.finish();
  // Taken before the store, because a failed write can leave the set shorter.
  const std::size_t place = pages.size() + 1;
  if (Status s = pages.store(bytes, writer.page_count_places(), *files); !s) status = page_not_stored(s, place);
}

void Report::Impl::flush_pages() {
  if (!status) return;
  // The last page is already in the set here, so its place is the size itself, without the 1 that
  // finish_page() adds.
  const std::size_t place = pages.size();
  if (Status s = pages.flush(); !s) status = page_not_stored(s, place);
}

// The pages are written behind the report: the one that failed may be some pages before page
// `page_no`, which is the set's page `place`; the set now ends before the failed one.
Status Report::Impl::page_not_stored(const Status& s, std::size_t place) const {
  // If page 7 has place 7 and the set now ends after 4 pages, the failed one is 7 - (7 - 5) = 5.
  const int failed = page_no - static_cast<int>(place - (pages.size() + 1));
  return Status::error(Fault::Io,
                       "No se pudo guardar la página " + std::to_string(failed) + " del informe. " + s.message);
}

// How much room a flow band takes now: none when it has controls and every one is hidden.
int Report::Impl::room(int band) const {
  const BandState& b = bands[static_cast<std::size_t>(band)];
  if (!b.controls.empty() && std::all_of(b.controls.begin(), b.controls.end(), [&](int ci) {
        return controls[static_cast<std::size_t>(ci)].hidden;
      }))
    return 0;
  return b.height;
}

// All flow bands come through here, and after a failure it does nothing, so callers can place
// several bands in a row and check the status once.
void Report::Impl::place(int band) {
  if (!status) return;
  const BandState& b = bands[static_cast<std::size_t>(band)];
  const int h = room(band);
  if (h <= 0) {
    // A band that takes no room can still ask for a new page after it, though not when no page is
    // open.
    if (b.page_after && page_open) new_page_asked = true;
    return;
  }
  const Placement p = place_band(next_line, h, area.y, area.h, page_open && page_has_bands, new_page_asked);
  if (p.new_page) {
    // Finishing paints the footer and can fail; without the check below a new page would be
    // started after the failure.
    finish_page();
    if (!status) return;
  }
  if (!page_open) start_page();
  paint_band(band, area.x + b.x, p.y, p.cut);
  next_line = p.next;
  page_has_bands = true;
  // The request waits until another band comes, so a page break after the last band adds no blank
  // page. It must follow start_page(), which clears the flag.
  new_page_asked = b.page_after;
}

// With three groups open and from at 1, the footers of levels 2 and 1 print in that order and one
// group stays open. Totals are reset only after the last footer, since each footer may show them.
void Report::Impl::close_groups(int from) {
  for (int level = open_depth - 1; level >= from; --level) {
    const int f = group_footer[static_cast<std::size_t>(level)];
    if (f >= 0) place(f);
  }
  reset_totals(from, false);
  open_depth = std::min(open_depth, from);
}

// Closes the groups whose break values changed, opens the new ones with their headers, then prints
// the detail. If the city changes inside the same country, with country as level 0, only the
// city's footer and header print.
Status Report::Impl::print_detail(int band) {
  const Band& def = layout.bands[static_cast<std::size_t>(band)];
  const int depth = def.break_index + 1;
  current.resize(static_cast<std::size_t>(depth));
  for (int i = 0; i < depth; ++i)
    current[static_cast<std::size_t>(i)] = break_vars[static_cast<std::size_t>(i)]->text();
  const int level = changed_level(previous, current, open_depth, depth);
  if (level < open_depth) close_groups(level);
  for (int i = level; i < depth; ++i) {
    previous[static_cast<std::size_t>(i)] = current[static_cast<std::size_t>(i)];
    open_depth = i + 1;
    const int h = group_header[static_cast<std::size_t>(i)];
    if (h >= 0) place(h);
  }
  // Placed before it is tallied: if it moves to a new page, the footer of the page it leaves must
  // not count it or show its values.
  place(band);
  if (!status) return status;
  tally(band);
  // Follows tally(), so variables that store totals are held with this detail already counted.
  hold_values();
  ++details;
  return status;
}

Status Report::print(std::string_view detail) {
  Impl& m = *impl_;
  if (!m.open) return Status::error(Fault::State, "the report is not open");
  // A procedure prints the same detail name row after row: the last one found is kept.
  if (m.last_detail_band < 0 || detail != m.last_detail) {
    const int b = m.layout.band_index(detail);
    if (b < 0) return Status::error(Fault::Control, "the report has no band " + std::string(detail));
    m.last_detail = std::string(detail);
    m.last_detail_band = b;
  }
  // The overload checks that the band is a detail and that the report can still print.
  return print(m.last_detail_band);
}

Status Report::print(int band) {
  Impl& m = *impl_;
  if (!m.open) return Status::error(Fault::State, "the report is not open");
  // The first failure stays: every later call returns it and prints nothing.
  if (!m.status) return m.status;
  if (m.finished) return Status::error(Fault::State, "the report has ended");
  if (band < 0 || static_cast<std::size_t>(band) >= m.layout.bands.size() ||
      m.layout.bands[static_cast<std::size_t>(band)].kind != BandKind::Detail)
    return Status::error(Fault::Control, "only detail bands are printed by the procedure");
  return m.print_detail(band);
}

Status Report::finish() {
  Impl& m = *impl_;
  if (!m.open) return Status::error(Fault::State, "the report is not open");
  if (m.finished || !m.status) return m.status;
  m.finished = true;
  // Without details there are no groups to close and the report footer is left out too.
  if (m.details > 0) {
    m.close_groups(0);
    if (m.report_footer >= 0) m.place(m.report_footer);
  }
  m.finish_page();
  // Pages may still be waiting to be written, so the final status is known only after this.
  m.flush_pages();
  return m.status;
}

// Ends the report with the page as it stands: the page footer prints, but open groups get no
// footers and the report footer is skipped. Like finish(), it lets nothing more be printed, and a
// second call only returns the status.
Status Report::end_page() {
  Impl& m = *impl_;
  if (!m.open) return Status::error(Fault::State, "the report is not open");
  if (m.finished || !m.status) return m.status;
  m.finished = true;
  m.finish_page();
  m.flush_pages();
  return m.status;
}

}  // namespace rt::report
