// Opening a report over its bindings, and the properties the report procedures set by control
// number.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "report_impl.h"
#include "rt/report/fonts.h"
#include "rt/report/image.h"
#include "rt/report/logic.h"
#include "rt/text.h"

namespace rt::report {

namespace {

// Rects are in thousandths of an inch, so a side of 1000 becomes 150 pixels.
constexpr int kImageDpi = 150;
// The strip kept free at the bottom of a turned page, in the same unit as the rects.
constexpr int kLandscapeMargin = 250;

// A file named by a layout, looked for in the image folder first (the name's case aside).
std::string find_image(const std::string& folder, const std::string& name) {
  namespace fs = std::filesystem;
  // Passing ec keeps the filesystem calls from throwing: a folder that can't be read just skips
  // the scan below.
  std::error_code ec;
  if (folder.empty() || fs::path(name).is_absolute()) return name;
  fs::path exact = fs::path(folder) / name;
  if (fs::exists(exact, ec)) return exact.string();
  // The scan compares bare file names, so a name with a subfolder in it can match only through the
  // exact path above.
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (equal_nocase(it->path().filename().string(), name)) return it->path().string();
  // Nothing matched: the path that does not exist is returned anyway, and the failure shows up
  // when the image is loaded.
  return exact.string();
}

}  // namespace

// A count is a plain integer; a sum is held in millionths, so 12.5 is stored as 12500000 and
// turned back into text with kTotalScale.
std::string TotalState::text() const {
  if (kind == TotalKind::Count) return std::to_string(count);
  return rt::decimal_detail::to_text(sum, kTotalScale, false);
}

// Each distinct font is kept once and controls refer to it by index. Entries are only appended, so
// an index stays valid for the life of the Impl, while a reference into fonts may dangle after the
// emplace_back here.
int Report::Impl::font_index(const Font& f) {
  for (std::size_t i = 0; i < fonts.size(); ++i)
    if (fonts[i].font == f) return static_cast<int>(i);
  fonts.emplace_back(f);
  return static_cast<int>(fonts.size()) - 1;
}

// Scales the picture to the pixels its box needs, and returns null when it can't be loaded,
// leaving the fallback to the caller.
std::shared_ptr<const Dib> Report::Impl::image_dib(const std::string& file, const Rect& r,
                                                   std::string* why) const {
  auto img = load_image(file, why);
  if (!img) return nullptr;
  // Rounds up, so 3333 wide gives (499950 + 999) / 1000 = 500 pixels; the max keeps a box of size
  // zero at one pixel.
  const int w = std::max(1, (r.w * kImageDpi + 999) / 1000), h = std::max(1, (r.h * kImageDpi + 999) / 1000);
  return std::make_shared<const Dib>(make_dib(*img, w, h));
}

std::shared_ptr<const Dib> Report::Impl::image_dib_default(const Rect& r) const {
  const int w = std::max(1, (r.w * kImageDpi + 999) / 1000), h = std::max(1, (r.h * kImageDpi + 999) / 1000);
  return std::make_shared<const Dib>(make_dib(default_logo(), w, h));
}

// Works from the layout each time and never from its own earlier result, so turning the page back
// restores the full area. It needs all four sides of the page area, which open() checks first, and
// the band heights open() has worked out.
void Report::Impl::compute_geometry() {
  page_w = layout.landscape ? layout.paper_height : layout.paper_width;
  page_h = layout.landscape ? layout.paper_width : layout.paper_height;
  area = Rect{*layout.at.x, *layout.at.y, *layout.at.w, *layout.at.h};
  Rect footer;
  bool has_footer = false;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const Band& b = layout.bands[i];
    BandState& s = bands[i];
    if (b.kind != BandKind::PageHeader && b.kind != BandKind::PageFooter) continue;
    const int h = b.at.h.value_or(s.height);
    const int w = b.at.w.value_or(area.w);
    const int x = b.at.x.value_or(area.x);
    // Without a y of its own, a page header stands right above the area, but not off the top of
    // the paper, and a page footer starts where the area ends.
    const int y = b.at.y.value_or(b.kind == BandKind::PageHeader ? std::max(0, area.y - h) : area.bottom());
    s.rect = Rect{x, y, w, h};
    if (b.kind == BandKind::PageFooter) {
      footer = s.rect;
      has_footer = true;
    }
  }
  // A layout made for a standing page keeps its area and footer on a turned one: the area
  // gets shorter and the footer moves up with it.
  const int bottom = std::max(area.bottom(), has_footer ? footer.bottom() : 0);
  // Take an area from 1000 to 10000 with a footer ending at 10500, on paper 8500 high once turned.
  // The limit is 8250, so 2250 is cut: the area becomes 6750 high and the footer ends at 8250.
  const int over = bottom - (page_h - kLandscapeMargin);
  if (layout.landscape && over > 0) {
    // The cut never takes the area below 1000; an area already that short is left alone, even if
    // the footer then stays past the limit.
    const int cut = std::min(over, std::max(0, area.h - 1000));
    area.h -= cut;
    if (page_footer >= 0) bands[static_cast<std::size_t>(page_footer)].rect.y -= cut;
  }
}

// There is an Impl from the start, so the queries below work on a report that was never opened.
Report::Report() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying impl_ needs the complete Impl, which comes from report_impl.h.
Report::~Report() = default;

// Starts from a fresh Impl, so nothing of an earlier run survives, and sets open last: after any
// error return the report counts as not open. The Variables found in the bindings are kept as
// plain pointers and read on every detail, so they must outlive the printing.
Status Report::open(const ReportLayout& layout, const rt::Bindings& bindings, const ReportOptions& options) {
  impl_ = std::make_unique<Impl>();
  Impl& m = *impl_;
  m.layout = layout;
  m.options = options;
  m.files = options.files ? options.files : &default_page_files();
  // From here on the code reads the copy in the Impl, not the caller's layout, since control
  // states are matched to this copy later.
  const ReportLayout& l = m.layout;
  if (!l.at.x || !l.at.y || !l.at.w || !l.at.h)
    return Status::error(Fault::Layout, "the REPORT structure has no page area");

  auto resolve = [&](const std::string& name) { return bindings.find(name); };
  // The position in break_vars is the break level, outermost first; group_header, group_footer and
  // previous are indexed by the same level.
  for (auto& br : l.breaks) {
    Variable* v = resolve(br.on);
    if (!v)
      return Status::error(Fault::Binding,
                           "the break " + br.name + " is on " + br.on + ", which is not bound");
    m.break_vars.push_back(v);
  }
  m.group_header.assign(l.breaks.size(), -1);
  m.group_footer.assign(l.breaks.size(), -1);
  m.bands.resize(l.bands.size());

  for (std::size_t bi = 0; bi < l.bands.size(); ++bi) {
    const Band& b = l.bands[bi];
    BandState& bs = m.bands[bi];
    const int band = static_cast<int>(bi);
    // When a layout has two bands of one kind for the same place, the later one takes the slot.
    switch (b.kind) {
      case BandKind::PageHeader:
        m.page_header = band;
        break;
      case BandKind::PageFooter:
        m.page_footer = band;
        break;
      case BandKind::ReportFooter:
        m.report_footer = band;
        break;
      case BandKind::GroupHeader:
        m.group_header[static_cast<std::size_t>(b.break_index)] = band;
        break;
      case BandKind::GroupFooter:
        m.group_footer[static_cast<std::size_t>(b.break_index)] = band;
        break;
      case BandKind::Detail:
        break;
    }
    // A break is noticed only once the variables hold the next detail's values, so footers must
    // print remembered values instead of the live ones.
    bs.holds =
        b.kind == BandKind::GroupFooter || b.kind == BandKind::PageFooter || b.kind == BandKind::ReportFooter;
    bs.page_after = b.page_after;
    bs.x = b.at.x.value_or(0);
    int extent = 0;
    for (std::size_t ci = 0; ci < b.controls.size(); ++ci) {
      const Control& c = b.controls[ci];
      ControlState cs;
      cs.band = band;
      cs.index = ci;
      cs.hidden = c.hidden;
      cs.font = m.font_index(c.font.value_or(l.font));
      const FontEntry& fe = m.fonts[static_cast<std::size_t>(cs.font)];
      cs.has_picture = !clip(c.picture).empty();
      if (cs.has_picture) cs.picture = rt::Picture::parse(c.picture);
      const bool number = cs.has_picture && cs.picture.kind() == rt::Picture::Kind::Number;
      // Values with a numeric picture go to the right unless the layout says otherwise.
      cs.align = c.align.value_or(number ? Align::Right : Align::Left);
      const std::string where = "control " + std::to_string(m.controls.size() + 1) +
                                (c.name.empty() ? std::string() : " (" + c.name + ")");

      if (c.kind == ControlKind::String && !c.page_number) {
        // A count needs no variable; a plain value or a sum can't do without one.
        if (c.total.kind == TotalKind::None || c.total.kind == TotalKind::Sum) {
          cs.var = resolve(c.use);
          if (!cs.var)
            return Status::error(Fault::Binding, where + " shows " + c.use + ", which is not bound");
        }
        if (c.total.kind != TotalKind::None) {
          TotalState t;
          t.kind = c.total.kind;
          t.source = cs.var;
          if (!c.total.store.empty()) {
            t.store = resolve(c.total.store);
            if (!t.store)
              return Status::error(Fault::Binding,
                                   where + " keeps its total in " + c.total.store + ", which is not bound");
          }
          const bool group = b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter;
          switch (c.total.reset) {
            case ResetKind::Own:
              // Own means the break of the group band the total stands in. Outside a group band
              // there is no such break, and the total runs through the whole report.
              t.reset_level = group ? b.break_index : kResetNever;
              break;
            case ResetKind::Break:
              t.reset_level = l.break_index(c.total.reset_break);
              break;
            case ResetKind::Page:
              t.reset_level = kResetPage;
              break;
            case ResetKind::Never:
              t.reset_level = kResetNever;
              break;
          }
          // Which details feed the total is settled once here, by band index, so tally() only
          // looks up a flag for each row.
          t.tally.assign(l.bands.size(), false);
          for (std::size_t d = 0; d < l.bands.size(); ++d) {
            const Band& db = l.bands[d];
            if (db.kind != BandKind::Detail) continue;
            bool feeds;
            if (!c.total.tally.empty()) {
              feeds = std::any_of(c.total.tally.begin(), c.total.tally.end(),
                                  [&](const std::string& n) { return equal_nocase(clip(n), clip(db.name)); });
            } else {
              // A group band's total counts the details inside its break.
              feeds = !group || db.break_index >= b.break_index;
            }
            t.tally[d] = feeds;
          }
          m.totals.push_back(std::move(t));
          cs.total = static_cast<int>(m.totals.size()) - 1;
          // The variable now belongs to the total; control_text() prints the total for this
          // control and doesn't look at var.
          cs.var = nullptr;
        } else if (bs.holds) {
          // Several footer controls on one variable share one held value. The index is taken
          // before the push_back, when it already equals the position the new entry will get.
          auto it = std::find(m.held_vars.begin(), m.held_vars.end(), cs.var);
          cs.held = static_cast<int>(it - m.held_vars.begin());
          if (it == m.held_vars.end()) m.held_vars.push_back(cs.var);
        }
      }
      if (c.kind == ControlKind::Text) cs.text = c.text;

      // Sizes a layout leaves out: a string as wide as its picture, a text as its words.
      int w = 1000;
      if (c.kind == ControlKind::String) {
        // With no width given, room is made for as many zeros as the picture is wide, for the page
        // number 99999 formatted by the picture, or else for 10 characters.
        const int chars = cs.has_picture && cs.picture.width() > 0 ? cs.picture.width()
                          : c.page_number && cs.has_picture
                              ? static_cast<int>(char_count(cs.picture.format(99999.0)))
                              : 10;
        w = static_cast<int>(
            std::ceil(text_width(fe.wmf, std::string(static_cast<std::size_t>(chars), '0'))));
      } else if (c.kind == ControlKind::Text) {
        w = static_cast<int>(std::ceil(text_width(fe.wmf, to_cp1252(c.text)))) + 1;
      } else if (c.kind == ControlKind::Line || c.kind == ControlKind::Box) {
        // A line or box with no size stays at zero, so a line given only a width comes out
        // horizontal.
        w = 0;
      }
      const bool drawn = c.kind == ControlKind::Line || c.kind == ControlKind::Box;
      cs.rect = Rect{c.at.x.value_or(0), c.at.y.value_or(0), c.at.w.value_or(w),
                     c.at.h.value_or(drawn                          ? 0
                                     : c.kind == ControlKind::Image ? 500
                                                                    : fe.line_height)};
      // A band without a height is as tall as its lowest control reaches, hidden ones included.
      extent = std::max(extent, cs.rect.bottom());
      if (c.kind == ControlKind::Image) {
        // A picture that can't be loaded doesn't stop the report: the default logo takes its
        // place.
        cs.dib = m.image_dib(find_image(options.image_folder, c.text), cs.rect, nullptr);
        if (!cs.dib) cs.dib = m.image_dib_default(cs.rect);
      }
      // Stored before the push_back, so the size is this control's own index. Control numbers
      // count across all bands in layout order, starting at 1.
      bs.controls.push_back(static_cast<int>(m.controls.size()));
      m.controls.push_back(std::move(cs));
    }
    bs.height = b.at.h.value_or(extent);
  }
  std::vector<const Variable*> sources;
  for (TotalState& t : m.totals) {
    if (!t.source) continue;
    // Totals over the same Variable get the same slot: sums of A, A and B get slots 0, 0 and 1,
    // and A is read once a detail.
    const auto it = std::find(sources.begin(), sources.end(), t.source);
    t.source_slot = static_cast<int>(it - sources.begin());
    if (it == sources.end()) sources.push_back(t.source);
  }
  m.amounts.assign(sources.size(), {});
  m.held.resize(m.held_vars.size());
  m.previous.assign(l.breaks.size(), std::string());
  // Has to come after the band loop, because headers and footers without a height take the one
  // computed there.
  m.compute_geometry();
  if (Status s = PageSet::create(options.page_folder, m.pages); !s) return s;
  m.open = true;
  return Status::success();
}

bool Report::is_open() const {
  return impl_->open;
}
const ReportLayout& Report::layout() const {
  return impl_->layout;
}
std::string Report::geometry_line(std::string_view detail) const {
  // The qualified name is needed: inside the class the member hides the free function of the same
  // name.
  return rt::report::geometry_line(impl_->layout, detail);
}
int Report::highest_control() const {
  // Numbers start at 1, so the count is also the highest valid number, and 0 before any opening.
  return static_cast<int>(impl_->controls.size());
}

// Returns 0 for a name not found, which the other calls refuse as a number. When names repeat, the
// first control wins.
int Report::control_number(std::string_view name) const {
  // Without this check a blank name would match the first control that has no name.
  if (clip(name).empty()) return 0;
  for (std::size_t i = 0; i < impl_->controls.size(); ++i) {
    const ControlState& c = impl_->controls[i];
    const Control& def = impl_->layout.bands[static_cast<std::size_t>(c.band)].controls[c.index];
    if (equal_nocase(clip(def.name), clip(name))) return static_cast<int>(i) + 1;
  }
  return 0;
}

namespace {

Status no_control(int n) {
  return Status::error(Fault::Control, "the report has no control " + std::to_string(n));
}

}  // namespace

// Takes effect from the next time the band is placed; a band whose controls are all hidden takes
// no room.
Status Report::hide(int n, bool h) {
  if (n < 1 || n > highest_control()) return no_control(n);
  impl_->controls[static_cast<std::size_t>(n - 1)].hidden = h;
  return Status::success();
}

bool Report::hidden(int n) const {
  return n >= 1 && n <= highest_control() && impl_->controls[static_cast<std::size_t>(n - 1)].hidden;
}

// Changes only the words: the box keeps the size measured in open(), and a longer text is handled
// when it is painted.
Status Report::set_text(int n, std::string_view text) {
  if (n < 1 || n > highest_control()) return no_control(n);
  ControlState& c = impl_->controls[static_cast<std::size_t>(n - 1)];
  if (impl_->layout.bands[static_cast<std::size_t>(c.band)].controls[c.index].kind != ControlKind::Text)
    return Status::error(Fault::Control, "control " + std::to_string(n) + " is no text control");
  c.text = std::string(text);
  return Status::success();
}

std::string Report::text(int n) const {
  if (n < 1 || n > highest_control()) return {};
  return impl_->controls[static_cast<std::size_t>(n - 1)].text;
}

// Breaks the given text, not the control's own, to the control's width in its present font.
std::vector<std::string> Report::text_lines(int n, std::string_view text, std::size_t max_chars) const {
  if (n < 1 || n > highest_control()) return {};
  const ControlState& c = impl_->controls[static_cast<std::size_t>(n - 1)];
  return wrap_text(impl_->fonts[static_cast<std::size_t>(c.font)].wmf, text, c.rect.w, max_chars);
}

Status Report::set_font(int n, const Font& f) {
  if (n < 1 || n > highest_control()) return no_control(n);
  if (clip(f.face).empty() || f.size < 1 || f.size > 200)
    return Status::error(Fault::Control, "a font needs a face and a size of 1 to 200 points");
  // Only the font index changes; the box is not measured again.
  impl_->controls[static_cast<std::size_t>(n - 1)].font = impl_->font_index(f);
  return Status::success();
}

Font Report::font(int n) const {
  if (n < 1 || n > highest_control()) return impl_->layout.font;
  return impl_->fonts[static_cast<std::size_t>(impl_->controls[static_cast<std::size_t>(n - 1)].font)].font;
}

// Lays the user's choices over each control's own font. A blank face, a size or style of 0 or less
// and a negative color each leave that part as it was; color 0 does count as a choice. A size over
// 200 is lowered to 200, where set_font() would refuse it.
void Report::set_user_font(std::string_view face, int size, long colorref, long style) {
  for (int n = 1; n <= highest_control(); ++n) {
    // A copy, because font_index() may grow the font table while this font is in use.
    Font f = font(n);
    if (!clip(face).empty()) f.face = cut(clip(face), 31);
    if (size > 0) f.size = std::min(size, 200);
    if (colorref >= 0) f.color = Color::from_colorref(colorref);
    if (style > 0) f.set_style(style);
    impl_->controls[static_cast<std::size_t>(n - 1)].font = impl_->font_index(f);
  }
}

// The path is used as given, without the search in the image folder that layout names get. On
// failure the control keeps the picture it had, and the reason goes to why when the caller passed
// one.
bool Report::set_image(int n, const std::string& path, std::string* why) {
  if (n < 1 || n > highest_control()) {
    if (why) *why = "the report has no control " + std::to_string(n);
    return false;
  }
  ControlState& c = impl_->controls[static_cast<std::size_t>(n - 1)];
  if (impl_->layout.bands[static_cast<std::size_t>(c.band)].controls[c.index].kind != ControlKind::Image) {
    if (why) *why = "control " + std::to_string(n) + " is no image";
    return false;
  }
  auto dib = impl_->image_dib(path, c.rect, why);
  if (!dib) return false;
  c.dib = std::move(dib);
  return true;
}

// Goes back to the layout's own picture, or the default logo if that can't be loaded, so false
// means only a wrong number or a control that is no image.
bool Report::reset_image(int n) {
  if (n < 1 || n > highest_control()) return false;
  ControlState& c = impl_->controls[static_cast<std::size_t>(n - 1)];
  const Control& def = impl_->layout.bands[static_cast<std::size_t>(c.band)].controls[c.index];
  if (def.kind != ControlKind::Image) return false;
  c.dib = impl_->image_dib(find_image(impl_->options.image_folder, def.text), c.rect, nullptr);
  if (!c.dib) c.dib = impl_->image_dib_default(c.rect);
  return true;
}

// Works for a band of any kind found by name, but only bands that flow down the page act on the
// flag; it is read each time the band is placed.
Status Report::set_page_after(std::string_view band, bool on) {
  const int b = impl_->layout.band_index(band);
  if (b < 0) return Status::error(Fault::Control, "the report has no band " + std::string(band));
  impl_->bands[static_cast<std::size_t>(b)].page_after = on;
  return Status::success();
}

Status Report::set_landscape(bool on) {
  // Geometry is fixed once a page has begun, since next_line and the painted header already depend
  // on it.
  if (impl_->page_no > 0 || impl_->page_open)
    return Status::error(Fault::State, "the page can only be turned before the first page");
  impl_->layout.landscape = on;
  if (impl_->open) impl_->compute_geometry();
  return Status::success();
}

bool Report::landscape() const {
  return impl_->layout.landscape;
}
const Status& Report::status() const {
  return impl_->status;
}
int Report::page_count() const {
  return static_cast<int>(impl_->pages.size());
}
const PageSet& Report::pages() const {
  return impl_->pages;
}
void Report::copy_stored_pages(std::shared_ptr<StoredPageCopies> copies) {
  impl_->pages.copy_stored_pages(std::move(copies));
}
PageSet Report::take_pages() {
  // Leaves the report with a moved-from set, so the pages should be taken after the printing has
  // ended.
  return std::move(impl_->pages);
}

}  // namespace rt::report
