#include <algorithm>
#include <cstring>

#include "rt/report/wmf.h"
#include "wmf_format.h"

namespace rt::report {

using namespace wmf;

namespace {

// Page coordinates are 16-bit in the file; a position past that range is held at its edge.
std::int16_t coord(int v) {
  return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

// The font as the file holds it: the face in the file's code page, cut to its 31 bytes, and the
// height and width within their 16 bits. Fonts written alike are one object, as a reader finds them.
WmfFont as_written(WmfFont f) {
  f.face = to_cp1252(f.face);
  if (f.face.size() > 31) f.face.resize(31);
  f.height = std::clamp(f.height, 1, 32767);
  f.width = std::clamp(f.width, 0, 32767);
  return f;
}

}  // namespace

// Every record is made of these: inline, they cost a store each.
[[gnu::always_inline]] inline void WmfWriter::put16(std::int32_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  buf_.push_back(static_cast<std::uint8_t>(u & 0xFF));
  buf_.push_back(static_cast<std::uint8_t>(u >> 8));
}

[[gnu::always_inline]] inline void WmfWriter::put32(std::uint32_t v) {
  put16(static_cast<std::int32_t>(v & 0xFFFF));
  put16(static_cast<std::int32_t>(v >> 16));
}

void WmfWriter::begin_record(std::uint16_t function, std::size_t param_bytes) {
  const auto words = static_cast<std::uint32_t>(3 + (param_bytes + 1) / 2);
  max_record_ = std::max(max_record_, words);
  record_start_ = buf_.size();
  put32(words);
  put16(function);
}

void WmfWriter::record(std::uint16_t function, std::initializer_list<std::int16_t> params) {
  begin_record(function, params.size() * 2);
  for (auto p : params) put16(p);
}

void WmfWriter::begin(int width, int height) {
  buf_.clear();
  page_counts_.clear();
  width_ = width;
  height_ = height;
  max_record_ = 3;
  objects_ = 0;
  fonts_.clear();
  pens_.clear();
  brushes_.clear();
  font_selected_ = pen_selected_ = brush_selected_ = -1;
  align_ = -1;
  text_color_.reset();
  font_pending_ = false;
  pending_object_ = -1;
  saved_.clear();

  // Placeable header: key, handle, bounding box, units per inch, reserved, checksum.
  put32(kPlaceableKey);
  put16(0);
  put16(0);
  put16(0);
  put16(width);
  put16(height);
  put16(kUnitsPerInch);
  put32(0);
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i < 20; i += 2) sum ^= static_cast<std::uint16_t>(buf_[i] | (buf_[i + 1] << 8));
  put16(sum);
  // The metafile header; its size, object count and largest record are filled in by finish().
  put16(1);
  put16(9);
  put16(0x0300);
  put32(0);
  put16(0);
  put32(0);
  put16(0);

  record(kSetMapMode, {8});  // anisotropic: the window below maps onto the bounding box
  record(kSetWindowOrg, {0, 0});
  record(kSetWindowExt, {static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)});
  record(kSetBkMode, {1});  // transparent
}

void WmfWriter::select(int object) {
  record(kSelectObject, {static_cast<std::int16_t>(object)});
}

void WmfWriter::set_font(const WmfFont& f) {
  // Pages set the same few fonts over and over: the last one given stays as written, and so does
  // the object it became on this page.
  if (!font_given_ || !(*font_given_ == f)) {
    font_given_ = f;
    pending_font_ = as_written(f);
    pending_object_ = -1;
  }
  font_pending_ = true;
}

void WmfWriter::set_text_color(Color c) {
  if (text_color_ && *text_color_ == c) return;
  text_color_ = c;
  begin_record(kSetTextColor, 4);
  put32(static_cast<std::uint32_t>(c.colorref()));
}

void WmfWriter::text(int x, int y, Align align, const Rect& clip, std::string_view s) {
  if (s.empty()) return;
  if (font_pending_) {
    font_pending_ = false;
    int obj = pending_object_;
    if (obj < 0)
      for (auto& [f, o] : fonts_)
        if (f == pending_font_) obj = o;
    if (obj < 0) {
      obj = objects_++;
      fonts_.emplace_back(pending_font_, obj);
      begin_record(kCreateFontIndirect, 50);
      put16(-pending_font_.height);  // negative: the em height, not the cell height
      put16(pending_font_.width);    // 0: the face's own widths
      put16(0);
      put16(0);
      put16(pending_font_.weight);
      buf_.push_back(pending_font_.italic ? 1 : 0);
      buf_.push_back(pending_font_.underline ? 1 : 0);
      buf_.push_back(pending_font_.strikeout ? 1 : 0);
      buf_.push_back(0);  // ANSI character set
      buf_.push_back(0);
      buf_.push_back(0);
      buf_.push_back(0);
      buf_.push_back(pending_font_.fixed_pitch ? 0x31 : 0x22);  // fixed/modern or variable/swiss
      char face[32] = {};
      std::memcpy(face, pending_font_.face.data(), pending_font_.face.size());
      buf_.insert(buf_.end(), face, face + 32);
    }
    pending_object_ = obj;
    if (obj != font_selected_) {
      select(obj);
      font_selected_ = obj;
    }
  }
  const int ta = align == Align::Right ? kTaRight : align == Align::Center ? kTaCenter : 0;
  if (ta != align_) {
    record(kSetTextAlign, {static_cast<std::int16_t>(ta)});
    align_ = ta;
  }
  const std::size_t n = std::min<std::size_t>(s.size(), 8000);
  // The record is made whole, then added at once: a page is mostly these.
  std::uint8_t rec[6 + 16 + 8000 + 1];
  std::uint8_t* p = rec;
  auto put = [&p](std::uint32_t v) {
    *p++ = static_cast<std::uint8_t>(v & 0xFF);
    *p++ = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  };
  const auto words = static_cast<std::uint32_t>(3 + (8 + 8 + n + (n & 1) + 1) / 2);
  max_record_ = std::max(max_record_, words);
  record_start_ = buf_.size();
  put(words & 0xFFFF);
  put(words >> 16);
  put(kExtTextOut);
  for (const std::int32_t v : {std::int32_t{coord(y)}, std::int32_t{coord(x)}, static_cast<std::int32_t>(n),
                               std::int32_t{kEtoClipped}, std::int32_t{coord(clip.x)}, std::int32_t{coord(clip.y)},
                               std::int32_t{coord(clip.right())}, std::int32_t{coord(clip.bottom())}})
    put(static_cast<std::uint16_t>(v));
  if (n == kPageCountLength && is_page_count(s)) page_counts_.push_back(record_start_ + static_cast<std::size_t>(p - rec));
  std::memcpy(p, s.data(), n);
  p += n;
  if (n & 1) *p++ = 0;
  buf_.insert(buf_.end(), rec, p);
}

int WmfWriter::object_for_pen(int width, Color c) {
  width = std::clamp(width, 0, 32767);  // what the file's 16 bits hold
  const std::uint64_t key =
      (static_cast<std::uint64_t>(width) << 32) | static_cast<std::uint32_t>(c.colorref());
  for (auto& [k, o] : pens_)
    if (k == key) return o;
  const int obj = objects_++;
  pens_.emplace_back(key, obj);
  begin_record(kCreatePenIndirect, 10);
  put16(width > 0 ? 0 : 5);  // solid, or no pen at all
  put16(width);
  put16(0);
  put32(static_cast<std::uint32_t>(c.colorref()));
  return obj;
}

int WmfWriter::object_for_brush(std::optional<Color> fill) {
  const std::uint64_t key = fill ? static_cast<std::uint64_t>(fill->colorref()) : 0x1000000ULL;
  for (auto& [k, o] : brushes_)
    if (k == key) return o;
  const int obj = objects_++;
  brushes_.emplace_back(key, obj);
  begin_record(kCreateBrushIndirect, 8);
  put16(fill ? 0 : 1);  // solid, or hollow
  put32(fill ? static_cast<std::uint32_t>(fill->colorref()) : 0);
  put16(0);
  return obj;
}

void WmfWriter::line(int x1, int y1, int x2, int y2, int width, Color c) {
  const int pen = object_for_pen(std::max(width, 1), c);
  if (pen != pen_selected_) {
    select(pen);
    pen_selected_ = pen;
  }
  record(kMoveTo, {coord(y1), coord(x1)});
  record(kLineTo, {coord(y2), coord(x2)});
}

void WmfWriter::box(const Rect& r, int width, Color border, std::optional<Color> fill) {
  const int pen = object_for_pen(width, border);
  const int brush = object_for_brush(fill);
  if (pen != pen_selected_) {
    select(pen);
    pen_selected_ = pen;
  }
  if (brush != brush_selected_) {
    select(brush);
    brush_selected_ = brush;
  }
  record(kRectangle, {coord(r.bottom()), coord(r.right()), coord(r.y), coord(r.x)});
}

void WmfWriter::image(const Rect& r, const Dib& dib) {
  if (dib.bytes.empty()) return;
  begin_record(kStretchDib, 4 + 2 + 16 + dib.bytes.size());
  put32(kSrcCopy);
  put16(0);  // colours are RGB values
  put16(dib.height);
  put16(dib.width);
  put16(0);
  put16(0);
  put16(coord(r.h));
  put16(coord(r.w));
  put16(coord(r.y));
  put16(coord(r.x));
  buf_.insert(buf_.end(), dib.bytes.begin(), dib.bytes.end());
  if (dib.bytes.size() & 1) buf_.push_back(0);
}

void WmfWriter::push_clip(const Rect& r) {
  saved_.push_back({font_selected_, pen_selected_, brush_selected_, align_, text_color_});
  record(kSaveDc, {});
  record(kIntersectClipRect, {coord(r.bottom()), coord(r.right()), coord(r.y), coord(r.x)});
}

void WmfWriter::pop_clip() {
  if (saved_.empty()) return;
  record(kRestoreDc, {-1});
  // The restored context has the selections it had when it was saved.
  const Saved& s = saved_.back();
  font_selected_ = s.font;
  pen_selected_ = s.pen;
  brush_selected_ = s.brush;
  align_ = s.align;
  text_color_ = s.text_color;
  saved_.pop_back();
}

const std::vector<std::uint8_t>& WmfWriter::finish() {
  while (!saved_.empty()) pop_clip();
  record(kEof, {});
  const auto words = static_cast<std::uint32_t>((buf_.size() - kPlaceableSize) / 2);
  auto set32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      buf_[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  set32(kPlaceableSize + 6, words);
  buf_[kPlaceableSize + 10] = static_cast<std::uint8_t>(objects_ & 0xFF);
  buf_[kPlaceableSize + 11] = static_cast<std::uint8_t>(objects_ >> 8);
  set32(kPlaceableSize + 12, max_record_);
  return buf_;
}

}  // namespace rt::report
