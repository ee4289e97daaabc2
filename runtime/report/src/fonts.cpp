/*
 * Maps fonts to the families they are drawn with, and measures, cuts and wraps text by their
 * advance widths. The widths of the 256 code page bytes are taken from Pango at an em height of
 * 1000 and kept for all threads, never freed. A text's width is the sum of its advances scaled by
 * the font's height and width_scale; a limit is scaled the other way once, so that sums compare
 * with it directly. The measuring functions take code page 1252, wrap_text UTF-8.
 */
#include "rt/report/fonts.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "pango_setup.h"
#include "rt/text.h"

namespace rt::report {

namespace {

struct FaceInfo {
  const char* face;
  const char* family;
};

// The names are lower case because render_family lowers the face before comparing. page_font and
// condensed test for some of these families by name, so a change here must be made there too.
constexpr FaceInfo kFaces[] = {
    {"arial", "Liberation Sans"},         {"tahoma", "Liberation Sans"},
    {"arial narrow", "Liberation Sans Narrow"},
    {"ms sans serif", "Liberation Sans"}, {"microsoft sans serif", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},     {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},       {"times new roman", "Liberation Serif"},
};

// A printer draft face names its pitch: "Draft 12cpi" -> 12; 0 for every other face.
int draft_pitch(std::string_view face) {
  std::string l = lower(clip(face));
  // At least one character must stand between "draft" and "cpi", hence the 9; of "draft 12cpi" the
  // part read below is " 12".
  if (l.rfind("draft", 0) != 0 || l.size() < 9 || l.substr(l.size() - 3) != "cpi") return 0;
  std::string digits;
  for (char c : l.substr(5, l.size() - 8))
    if (c >= '0' && c <= '9')
      digits += c;
    else if (c != ' ')
      return 0;
  if (digits.empty() || digits.size() > 2) return 0;
  int cpi = std::stoi(digits);
  return cpi >= 5 && cpi <= 30 ? cpi : 0;
}

// Advances of the 256 bytes of the code page at an em height of 1000.
using Advances = std::array<float, 256>;

Advances measure(const std::string& family, int weight, bool italic) {
  Advances adv{};
  PangoContext* ctx = detail::new_measuring_context();
  PangoLayout* layout = pango_layout_new(ctx);
  PangoFontDescription* desc = detail::font_description(family, 1000.0, weight, italic);
  pango_layout_set_font_description(layout, desc);
  PangoAttrList* attrs = detail::plain_text_attributes(false, false);
  pango_layout_set_attributes(layout, attrs);
  for (int c = 0x20; c < 256; ++c) {
    std::string ch = from_cp1252(std::string(1, static_cast<char>(c)));
    pango_layout_set_text(layout, ch.data(), static_cast<int>(ch.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    adv[static_cast<std::size_t>(c)] = static_cast<float>(logical.width) / PANGO_SCALE;
  }
  // Control bytes measure as the '?' that to_cp1252 writes for them; this must follow the loop
  // that measures '?'.
  for (int c = 0; c < 0x20; ++c) adv[static_cast<std::size_t>(c)] = adv['?'];
  pango_attr_list_unref(attrs);
  pango_font_description_free(desc);
  g_object_unref(layout);
  g_object_unref(ctx);
  return adv;
}

const Advances& lookup_advances(const WmfFont& f);

// Pages use a handful of fonts: the last ones asked for on this thread are kept at hand.
const Advances& advances(const WmfFont& f) {
  struct Recent {
    std::string face;
    int weight = 0;
    bool italic = false;
    const Advances* adv = nullptr;
  };
  // The font's height is no part of the match, as the tables are for em 1000. A miss overwrites
  // the slots in turn, and the bare pointers stay good because lookup_advances never drops a
  // table.
  thread_local std::array<Recent, 4> recent;
  thread_local std::size_t next = 0;
  for (auto& r : recent)
    if (r.adv && r.weight == f.weight && r.italic == f.italic && r.face == f.face) return *r.adv;
  const Advances& a = lookup_advances(f);
  recent[next] = Recent{f.face, f.weight, f.italic, &a};
  next = (next + 1) % recent.size();
  return a;
}

const Advances& lookup_advances(const WmfFont& f) {
  static std::mutex m;
  static std::map<std::tuple<std::string, int, bool>, std::unique_ptr<Advances>> cache;
  const std::string family = render_family(f.face);
  auto key = std::make_tuple(family, f.weight, f.italic);
  {
    std::lock_guard lock(m);
    if (auto it = cache.find(key); it != cache.end()) return *it->second;
  }
  // Measured outside the lock so that other threads are not held up. Two threads may measure the
  // same font at once; emplace then keeps the first table and both return that one.
  auto adv = std::make_unique<Advances>(measure(family, f.weight, f.italic));
  std::lock_guard lock(m);
  auto [it, inserted] = cache.emplace(key, std::move(adv));
  return *it->second;
}

}  // namespace

std::string render_family(std::string_view face) {
  if (draft_pitch(face) > 0) return "Liberation Mono";
  const std::string l = lower(clip(face));
  for (const auto& f : kFaces)
    if (l == f.face) return f.family;
  return clip(face);
}

WmfFont page_font(const Font& f) {
  WmfFont w;
  w.weight = f.weight;
  w.italic = f.italic;
  w.underline = f.underline;
  w.strikeout = f.strikeout;
  if (const int cpi = draft_pitch(f.face); cpi > 0) {
    w.face = "Courier New";
    w.fixed_pitch = true;
    // The pitch alone sets the height, f.size is not used: at 12 cpi a character is 83.33 units
    // wide, so an advance of 600 would give a height of 138.9, rounded to 139.
    const double advance_at_1000 = advances(w)['0'];
    w.height = static_cast<int>(std::lround((1000.0 / cpi) * 1000.0 / advance_at_1000));
    return w;
  }
  w.face = clip(f.face);
  w.fixed_pitch = render_family(w.face) == "Liberation Mono";
  // 8 points give 111 units. The height is at least 1 because em_limit and wrap_text divide by it.
  w.height = std::max(1, static_cast<int>(std::lround(f.size * 1000.0 / 72.0)));
  return w;
}

double width_scale(const WmfFont& f) {
  if (f.width <= 0) return 1.0;
  const double natural = advances(f)['x'] * f.height / 1000.0;
  return natural > 0 ? f.width / natural : 1.0;
}

namespace {

// A width in page units as the limit of a text's advances at em 1000, with the slack of the
// whole-unit font heights (a draft face's pitch is a hair off its nominal one).
constexpr double kFitSlack = 2.0;
double em_limit(const WmfFont& f, int width) {
  return (width + kFitSlack) * 1000.0 / (f.height * width_scale(f));
}

double em_width(const WmfFont& f, std::string_view s) {
  const Advances& adv = advances(f);
  double sum = 0;
  for (char c : s) sum += adv[static_cast<unsigned char>(c)];
  return sum;
}

}  // namespace

double text_width(const WmfFont& f, std::string_view s) {
  return em_width(f, s) * f.height / 1000.0 * width_scale(f);
}

WmfFont condensed(const WmfFont& f) {
  WmfFont c = f;
  const std::string family = render_family(f.face);
  // A font that is narrow already comes back unchanged, which is how FontMeasure learns that it
  // has nothing to condense to.
  if (f.width > 0 || family == "Liberation Sans Narrow") return c;
  if (family == "Liberation Sans") {
    c.face = "Arial Narrow";
    return c;
  }
  // At least 1, since a width of 0 would mean the face's own widths.
  c.width = std::max(1, static_cast<int>(std::lround(advances(f)['x'] * f.height / 1000.0 * kCondensedScale)));
  return c;
}

FontMeasure::Face FontMeasure::face(const WmfFont& f) {
  return Face{f, lookup_advances(f).data(), width_scale(f)};
}

FontMeasure::FontMeasure(const WmfFont& f) : own_(face(f)) {
  const WmfFont c = condensed(f);
  condenses_ = !(c == f);
  if (condenses_) condensed_ = face(c);
}

double FontMeasure::Face::em(std::string_view s) const {
  double sum = 0;
  for (char c : s) sum += advances[static_cast<unsigned char>(c)];
  return sum;
}

// As em_limit, with the scale at hand.
double FontMeasure::Face::limit(int width) const {
  return (width + kFitSlack) * 1000.0 / (font.height * scale);
}

FontMeasure::Whole FontMeasure::whole(std::string_view s, int width) const {
  const Face* f = &own_;
  Whole w;
  double em = own_.em(s);  // measured once per font: the width is em scaled
  // A text too wide even when condensed keeps the condensed font and is reported as overflowing;
  // without a condensed form it overflows in its own font.
  if (em > own_.limit(width)) {
    if (condenses_) {
      f = &condensed_;
      w.condensed = true;
      em = condensed_.em(s);
    }
    w.overflows = em > f->limit(width);
  }
  // This points into the FontMeasure itself, so the result must not be used after it is gone.
  w.font = &f->font;
  // Rounded up, except for a hair over a whole unit: 50.004 gives 50, 50.02 gives 51.
  w.width = static_cast<int>(std::ceil(em * f->font.height / 1000.0 * f->scale - 0.01));
  return w;
}

WholeText whole_text(const WmfFont& f, std::string_view s, int width) {
  const FontMeasure m(f);
  const FontMeasure::Whole w = m.whole(s, width);
  return WholeText{*w.font, w.condensed, w.overflows, w.width};
}

std::string_view fit_text(const WmfFont& f, std::string_view s, int width, Align align) {
  const Advances& adv = advances(f);
  const double limit = em_limit(f, width);
  auto a = [&](char c) { return static_cast<double>(adv[static_cast<unsigned char>(c)]); };
  double total = 0;
  for (char c : s) total += a(c);
  if (total <= limit) return s;
  std::size_t begin = 0, end = s.size();
  // Left keeps the beginning of the text and Right its end. The answer is a view into s and lasts
  // only as long as that text.
  if (align == Align::Left) {
    double w = 0;
    end = 0;
    while (end < s.size() && w + a(s[end]) <= limit) w += a(s[end++]);
  } else if (align == Align::Right) {
    double w = 0;
    begin = s.size();
    while (begin > 0 && w + a(s[begin - 1]) <= limit) w += a(s[--begin]);
  } else {
    // Drop characters from both ends, one at a time, the longer overhang first.
    double left = 0, right = 0, w = total;
    // Four characters of 500 against a limit of 1200: the first goes (1500 left), then the last
    // (1000 left), and the middle two stay. On a tie the left side loses first.
    while (w > limit && begin < end) {
      if (left <= right) {
        w -= a(s[begin]);
        left += a(s[begin++]);
      } else {
        w -= a(s[end - 1]);
        right += a(s[--end]);
      }
    }
  }
  return s.substr(begin, end - begin);
}

std::vector<std::string> wrap_text(const WmfFont& f, std::string_view utf8, int width, std::size_t max_chars) {
  const Advances& adv = advances(f);
  const double limit = width * 1000.0 / f.height + 0.01;  // at em 1000, as fit_text
  auto a = [&](char c) { return static_cast<double>(adv[static_cast<unsigned char>(c)]); };
  std::vector<std::string> lines;
  // With <= a text ending in a newline yields one more empty line, and an empty text yields one;
  // the last loop takes such trailing lines off again.
  for (std::size_t start = 0; start <= utf8.size();) {
    std::size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos) end = utf8.size();
    std::string_view line = utf8.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    // Lines are split before this because to_cp1252 would turn a newline into '?'. From here on
    // one byte is one character, as max_chars needs.
    const std::string cp1252 = to_cp1252(line);
    const std::string_view para = cp1252;
    if (clip(para).empty()) {
      lines.emplace_back();
      continue;
    }
    for (std::size_t i = 0; i < para.size();) {
      // The longest run from i that fits; a word it splits goes to the next line.
      double w = 0;
      std::size_t j = i;
      while (j < para.size() && w + a(para[j]) <= limit && (max_chars == 0 || j - i < max_chars)) w += a(para[j++]);
      std::size_t cut = j;
      // With max_chars 5, "aaa bbb ccc" stops inside "bbb" and is cut at the blank before it,
      // giving "aaa", "bbb" and "ccc". A word longer than the line has no blank after i and is
      // split where it stops fitting.
      if (j < para.size() && para[j] != ' ' && j > i) {
        const std::size_t blank = para.find_last_of(' ', j - 1);
        if (blank != std::string_view::npos && blank > i) cut = blank;
      }
      if (cut == i) cut = i + 1;  // not one character fits: it stands alone
      lines.push_back(from_cp1252(clip(para.substr(i, cut - i))));
      i = cut;
      while (i < para.size() && para[i] == ' ') ++i;
    }
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

int line_height(const WmfFont& f) {
  // A height of 111 gives 127.65, so 128.
  return static_cast<int>(std::lround(f.height * 1.15));
}

}  // namespace rt::report
