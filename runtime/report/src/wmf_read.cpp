// Reads page files back. Every size in the file is checked before it is used: a damaged or
// foreign file gives an error value, never a read past its end.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>

#include "rt/report/pages.h"
#include "rt/report/wmf.h"
#include "wmf_format.h"

namespace rt::report {

namespace wmf {

// Turns the bytes of a page file into a WmfPage, a list of drawing operations in thousandths of an
// inch. walk checks the headers and hands each record before the end record to a visitor. Reader
// is that visitor's other half: it keeps the drawing state and object table that records change,
// and appends an operation when one draws. read_wmf joins them and needs the order start, visit,
// end, because start sets the scale from the header and end closes clips left open. read_wmf_file
// takes the bytes from a stored page if there is one, else from the file.
std::string walk(std::span<const std::uint8_t> b, Header& h,
                 const std::function<bool(const RecordView&)>& visit) {
  // These 40 bytes cover every fixed offset read from the two headers below.
  if (b.size() < kPlaceableSize + kHeaderSize) return "the file is too short for a page file";
  if (u32(b, 0) != kPlaceableKey) return "the file is no placeable metafile";
  std::uint16_t sum = 0;
  // The eleventh 16-bit word must equal the XOR of the ten before it.
  for (std::size_t i = 0; i < 20; i += 2) sum ^= u16(b, i);
  if (sum != u16(b, 20)) return "the page file's header checksum is wrong";
  h.left = s16(b, 6);
  h.top = s16(b, 8);
  h.right = s16(b, 10);
  h.bottom = s16(b, 12);
  h.inch = u16(b, 14);
  // Later code divides by the units per inch and by the box's sides, so none of them may be zero.
  if (h.inch == 0 || h.right <= h.left || h.bottom <= h.top) return "the page file's bounding box is empty";
  // Our pages are at most kMaxPageSide thousandths of an inch a side, which the file's 16-bit
  // coordinates hold.
  if ((h.right - h.left) * 1000.0 / h.inch > kMaxPageSide || (h.bottom - h.top) * 1000.0 / h.inch > kMaxPageSide)
    return "the page file's page is larger than any page";
  const std::size_t m = kPlaceableSize;
  const std::uint16_t type = u16(b, m);
  // The header gives its own size in 16-bit words: 9 words are the 18 bytes of kHeaderSize.
  if ((type != 1 && type != 2) || u16(b, m + 2) != 9) return "the page file's metafile header is damaged";

  std::size_t at = m + kHeaderSize;
  while (true) {
    if (at + 6 > b.size()) return "the page file ends before its last record";
    const std::uint32_t words = u32(b, at);
    const std::uint16_t fn = u16(b, at + 4);
    // Three words are the size and function alone; fewer would let the loop stand still or make
    // len - 6 wrap. Dividing the remaining bytes keeps the comparison from overflowing: with 40
    // bytes left, at most 20 words pass.
    if (words < 3 || words > (b.size() - at) / 2) return "a record of the page file is damaged";
    const std::size_t len = static_cast<std::size_t>(words) * 2;
    // Bytes after the end record are ignored.
    if (fn == kEof) return {};
    RecordView r{at, fn, b.subspan(at + 6, len - 6)};
    // A visitor that stops early gives success, with the records after it unchecked.
    if (!visit(r)) return {};
    at += len;
  }
}

}  // namespace wmf

namespace {

using namespace wmf;

struct Pen {
  int width = 0;
  Color color;
  bool none = false;
};
struct Brush {
  std::optional<Color> fill;
};
// One slot of the object table. kind tells which member counts; font is an index into the page's
// fonts, not an object number.
struct Object {
  enum class Kind { Font, Pen, Brush, Other } kind = Kind::Other;
  int font = -1;
  Pen pen;
  Brush brush;
};

// The state that a save keeps and a restore brings back. clips counts the PushClip operations
// added since the last save, so that the restore can add as many PopClips.
struct DcState {
  int font = -1;
  Pen pen;
  Brush brush;
  Color text_color;
  int align = 0;
  int clips = 0;
};

Color colorref(std::span<const std::uint8_t> p, std::size_t at) {
  return Color{p[at], p[at + 1], p[at + 2]};
}

// A DIB of 24 or 32 bits, uncompressed, turned into the 24-bit bottom-up form. Other forms are
// not ours and are left out of the page.
std::optional<Dib> read_dib(std::span<const std::uint8_t> p) {
  if (p.size() < 40) return std::nullopt;
  const std::uint32_t info = u32(p, 0);
  const auto w = static_cast<std::int32_t>(u32(p, 4));
  const auto hraw = static_cast<std::int32_t>(u32(p, 8));
  const int bits = u16(p, 14);
  const std::uint32_t compression = u32(p, 16);
  const std::uint32_t colours = u32(p, 32);
  // The limits on width and height also keep the stride and buffer sizes computed below small.
  if (info < 40 || info > p.size() || w <= 0 || hraw == 0 || w > 10000 || std::abs(hraw) > 10000)
    return std::nullopt;
  if ((bits != 24 && bits != 32) || compression != 0 || colours > 256) return std::nullopt;
  const int h = std::abs(hraw);
  // Rows are padded to 4 bytes: 5 pixels of 24 bits need 15 bytes and take (120 + 31) / 32 * 4 =
  // 16.
  const std::size_t src_stride =
      ((static_cast<std::size_t>(w) * static_cast<std::size_t>(bits) + 31) / 32) * 4;
  // Pixels follow the header and a colour table of 4 bytes an entry, which may be present even at
  // these depths.
  const std::size_t start = info + colours * 4;
  // start is compared first because the subtraction would wrap if it lay past the end. Dividing by
  // the stride then counts the whole rows available.
  if (start > p.size() || (p.size() - start) / src_stride < static_cast<std::size_t>(h)) return std::nullopt;
  Dib d;
  d.width = w;
  d.height = h;
  const std::size_t stride = ((static_cast<std::size_t>(w) * 3 + 3) / 4) * 4;
  d.bytes.assign(40 + stride * static_cast<std::size_t>(h), 0);
  // The old header is the base; the fields that no longer fit the converted pixels are overwritten
  // below: header size, height, depth, image size and colour count.
  std::copy(p.begin(), p.begin() + 40, d.bytes.begin());
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      d.bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(0, 40);
  put32(8, static_cast<std::uint32_t>(h));
  d.bytes[14] = 24;
  d.bytes[15] = 0;
  put32(20, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(h)));
  put32(32, 0);
  for (int row = 0; row < h; ++row) {
    // Stored rows run bottom-up unless the height is negative.
    const int src_row = hraw > 0 ? row : h - 1 - row;
    // In a top-down image of 3 rows, output row 0 comes from stored row 2.
    const std::uint8_t* src = p.data() + start + src_stride * static_cast<std::size_t>(src_row);
    std::uint8_t* dst = d.bytes.data() + 40 + stride * static_cast<std::size_t>(row);
    for (int x = 0; x < w; ++x) {
      // At 32 bits the step is 4 bytes and the fourth is dropped; the blue, green, red order
      // stays.
      const std::uint8_t* s = src + static_cast<std::size_t>(x) * static_cast<std::size_t>(bits / 8);
      dst[x * 3] = s[0];
      dst[x * 3 + 1] = s[1];
      dst[x * 3 + 2] = s[2];
    }
  }
  return d;
}

class Reader {
 public:
  explicit Reader(WmfPage& out) : out_(out) {}

  // Sets page size and scale. A box 600 units wide at 300 an inch gives a width of 2000. The box
  // also serves as the window until the file sets its own.
  void start(const Header& h) {
    out_.width = static_cast<int>(std::lround((h.right - h.left) * 1000.0 / h.inch));
    out_.height = static_cast<int>(std::lround((h.bottom - h.top) * 1000.0 / h.inch));
    org_x_ = h.left;
    org_y_ = h.top;
    ext_x_ = h.right - h.left;
    ext_y_ = h.bottom - h.top;
  }

  // Always returns true, so walk goes on to the end record. A drawing or state record too short
  // for its fields is skipped rather than failing the page.
  bool visit(const RecordView& r) {
    auto p = r.params;
    auto need = [&](std::size_t n) { return p.size() >= n; };
    switch (r.function) {
      case kSetWindowOrg:
        if (need(4)) {
          // Coordinates are stored last argument first, so y comes before x here and in the
          // records below.
          org_y_ = s16(p, 0);
          org_x_ = s16(p, 2);
        }
        break;
      case kSetWindowExt:
        // A zero extent is refused because x(), y() and size() divide by it.
        if (need(4) && s16(p, 0) != 0 && s16(p, 2) != 0) {
          ext_y_ = s16(p, 0);
          ext_x_ = s16(p, 2);
        }
        break;
      case kSetTextColor:
        if (need(4)) dc_.text_color = colorref(p, 0);
        break;
      case kSetTextAlign:
        if (need(2)) dc_.align = u16(p, 0);
        break;
      case kCreateFontIndirect:
        if (need(18)) {
          WmfFont f;
          // The sign only tells em height from cell height, so it is dropped. Rounding may not
          // bring the height to 0.
          f.height = std::max(1, size(std::abs(s16(p, 0)), false));
          // Zero stays zero, as it means the face's own widths rather than a very narrow font.
          f.width = s16(p, 2) == 0 ? 0 : std::max(1, size(std::abs(s16(p, 2)), true));
          f.weight = s16(p, 8);
          f.italic = p[10] != 0;
          f.underline = p[11] != 0;
          f.strikeout = p[12] != 0;
          // The low two bits hold the pitch: the writer's 0x31 gives 1, fixed, and its 0x22 gives
          // 2, variable.
          f.fixed_pitch = (p[17] & 0x03) == 1;
          // The face name has at most 32 bytes and may lack a closing zero if it fills them or the
          // record ends.
          for (std::size_t i = 18; i < p.size() && i < 50 && p[i] != 0; ++i)
            f.face += static_cast<char>(p[i]);
          f.face = from_cp1252(f.face);
          out_.fonts.push_back(std::move(f));
          Object o;
          o.kind = Object::Kind::Font;
          o.font = static_cast<int>(out_.fonts.size()) - 1;
          add_object(o);
        } else {
          // Even an unreadable font takes a slot. Without it, later objects would get lower
          // numbers and selections would pick the wrong ones.
          add_object({});
        }
        break;
      case kCreatePenIndirect: {
        Object o;
        o.kind = Object::Kind::Pen;
        if (need(10)) {
          // Style 5 in the low four bits is the null pen, which draws no outline.
          o.pen.none = (u16(p, 0) & 0x0F) == 5;
          o.pen.width = size(s16(p, 2), false);
          o.pen.color = colorref(p, 6);
        }
        add_object(o);
        break;
      }
      case kCreateBrushIndirect: {
        Object o;
        o.kind = Object::Kind::Brush;
        // Only a solid brush fills; hollow, hatched and other styles leave fill empty.
        if (need(8) && u16(p, 0) == 0) o.brush.fill = colorref(p, 2);
        add_object(o);
        break;
      }
      case 0x00F7:  // palette
      case 0x01F9:  // pattern brush
      case 0x06FF:  // region
      case 0x0142:  // DIB pattern brush
        // These objects aren't drawn with, but they take a number like the others.
        add_object({});
        break;
      case kSelectObject:
        if (need(2) && u16(p, 0) < objects_.size() && objects_[u16(p, 0)]) {
          const Object& o = *objects_[u16(p, 0)];
          // Selection copies the values, so deleting the object later doesn't change what the
          // context draws with.
          if (o.kind == Object::Kind::Font) dc_.font = o.font;
          if (o.kind == Object::Kind::Pen) dc_.pen = o.pen;
          if (o.kind == Object::Kind::Brush) dc_.brush = o.brush;
        }
        break;
      case kDeleteObject:
        // The slot is emptied, not erased, so the numbers of the other objects don't shift.
        if (need(2) && u16(p, 0) < objects_.size()) objects_[u16(p, 0)].reset();
        break;
      case kMoveTo:
        if (need(4)) {
          cur_y_ = s16(p, 0);
          cur_x_ = s16(p, 2);
        }
        break;
      case kLineTo:
        if (need(4)) {
          WmfOp op;
          op.kind = WmfOp::Kind::Line;
          // The current position is kept in logical units and converted at drawing time, with the
          // window then in force.
          op.x = x(cur_x_);
          op.y = y(cur_y_);
          cur_y_ = s16(p, 0);
          cur_x_ = s16(p, 2);
          op.x2 = x(cur_x_);
          op.y2 = y(cur_y_);
          op.pen_width = dc_.pen.width;
          op.color = dc_.pen.color;
          // A null pen draws nothing, yet the position above has moved for the next line.
          if (!dc_.pen.none) out_.ops.push_back(std::move(op));
        }
        break;
      case kRectangle:
        if (need(8)) {
          WmfOp op;
          op.kind = WmfOp::Kind::Box;
          op.y2 = y(s16(p, 0));
          op.x2 = x(s16(p, 2));
          op.y = y(s16(p, 4));
          op.x = x(s16(p, 6));
          op.pen = !dc_.pen.none;
          op.pen_width = dc_.pen.width;
          op.color = dc_.pen.color;
          op.fill = dc_.brush.fill;
          out_.ops.push_back(std::move(op));
        }
        break;
      case kExtTextOut:
        if (need(8)) {
          const int ty = s16(p, 0), tx = s16(p, 2);
          const int n = s16(p, 4);
          const std::uint16_t opts = u16(p, 6);
          std::size_t at = 8;
          WmfOp op;
          // Either flag means a rectangle is stored, but only the clip flag makes it limit the
          // text.
          if (opts & (kEtoClipped | kEtoOpaque)) {
            if (!need(16)) break;
            if (opts & kEtoClipped) {
              op.clipped = true;
              const int l = x(s16(p, 8)), t = y(s16(p, 10)), rr = x(s16(p, 12)), b = y(s16(p, 14));
              // Both edges are converted before subtracting, so the right and bottom edges land
              // where the same coordinates do elsewhere.
              op.clip = Rect{l, t, rr - l, b - t};
            }
            at = 16;
          }
          if (n < 0 || !need(at + static_cast<std::size_t>(n))) break;
          text_op(std::move(op), tx, ty, p.subspan(at, static_cast<std::size_t>(n)));
        }
        break;
      case kTextOut:
        if (need(2)) {
          const int n = s16(p, 0);
          if (n < 0) break;
          // Text is padded to an even length and the position follows it: 5 characters take 6
          // bytes, putting y at 8 and x at 10.
          const std::size_t padded = (static_cast<std::size_t>(n) + 1) & ~std::size_t{1};
          if (!need(2 + padded + 4)) break;
          text_op(WmfOp{}, s16(p, 2 + padded + 2), s16(p, 2 + padded),
                  p.subspan(2, static_cast<std::size_t>(n)));
        }
        break;
      case kStretchDib:
        // The 22 bytes are the raster operation (4), colour usage (2), and source and target
        // rectangles (8 each). The source one isn't read: the whole bitmap is placed in the
        // target.
        if (need(22)) {
          auto dib = read_dib(p.subspan(22));
          if (!dib) break;
          WmfOp op;
          op.kind = WmfOp::Kind::Image;
          const int dh = s16(p, 14), dw = s16(p, 16), dy = s16(p, 18), dx = s16(p, 20);
          op.x = x(dx);
          op.y = y(dy);
          op.x2 = x(dx + dw);
          op.y2 = y(dy + dh);
          out_.dibs.push_back(std::move(*dib));
          op.dib = static_cast<int>(out_.dibs.size()) - 1;
          out_.ops.push_back(std::move(op));
        }
        break;
      case kSaveDc:
        if (saved_.size() < 64) {
          saved_.push_back(dc_);
          // Clips made before the save belong to the saved state and must outlast the matching
          // restore.
          dc_.clips = 0;
        }
        break;
      case kRestoreDc: {
        // A negative value is the number of levels to go back, so -2 restores twice. Any other
        // value restores one level.
        int n = need(2) && s16(p, 0) < 0 ? -s16(p, 0) : 1;
        while (n-- > 0 && !saved_.empty()) {
          // The clips are closed before dc_ is replaced, since their count is held in it.
          for (int i = 0; i < dc_.clips; ++i) pop_op();
          dc_ = saved_.back();
          saved_.pop_back();
        }
        break;
      }
      case kIntersectClipRect:
        if (need(8)) {
          WmfOp op;
          op.kind = WmfOp::Kind::PushClip;
          const int b = y(s16(p, 0)), rr = x(s16(p, 2)), t = y(s16(p, 4)), l = x(s16(p, 6));
          op.clip = Rect{l, t, rr - l, b - t};
          out_.ops.push_back(std::move(op));
          ++dc_.clips;
        }
        break;
      default:
        break;
    }
    return true;
  }

  // Closes clips that the file left open, level by level, so that PushClip and PopClip balance in
  // the finished list. Called once, after the last record.
  void end() {
    while (!saved_.empty()) {
      for (int i = 0; i < dc_.clips; ++i) pop_op();
      dc_ = saved_.back();
      saved_.pop_back();
    }
    for (int i = 0; i < dc_.clips; ++i) pop_op();
  }

 private:
  // Maps a logical position to page units. With origin 100, extent 2000 and page width 1000,
  // position 600 gives 500 * 1000 / 2000 = 250. A negative extent mirrors the axis.
  int x(int lx) const {
    return static_cast<int>(std::lround((lx - org_x_) * static_cast<double>(out_.width) / ext_x_));
  }
  int y(int ly) const {
    return static_cast<int>(std::lround((ly - org_y_) * static_cast<double>(out_.height) / ext_y_));
  }
  // A length in logical units as page units (heights follow the vertical scale).
  int size(int v, bool horizontal) const {
    // No origin is subtracted, as this is a length; the sign of a mirrored axis is dropped below.
    const double s =
        horizontal ? static_cast<double>(out_.width) / ext_x_ : static_cast<double>(out_.height) / ext_y_;
    return static_cast<int>(std::lround(std::abs(v * s)));
  }

  // Takes the lowest free slot, which is how metafile records number their objects. The writer
  // deletes none, so its objects simply count up from 0.
  void add_object(const Object& o) {
    for (auto& slot : objects_)
      if (!slot) {
        slot = o;
        return;
      }
    // Objects past this limit aren't kept, and the range check in kSelectObject ignores selections
    // of them.
    if (objects_.size() < 4096) objects_.push_back(o);
  }

  void pop_op() {
    WmfOp op;
    op.kind = WmfOp::Kind::PopClip;
    out_.ops.push_back(std::move(op));
  }

  // Completes an operation that may already carry a clip rectangle, using the font, colour and
  // alignment now in force.
  void text_op(WmfOp op, int tx, int ty, std::span<const std::uint8_t> s) {
    op.kind = WmfOp::Kind::Text;
    op.x = x(tx);
    op.y = y(ty);
    op.text = from_cp1252(std::string_view(reinterpret_cast<const char*>(s.data()), s.size()));
    op.font = dc_.font;
    op.color = dc_.text_color;
    // Centre (6) contains the bit of right (2), so the masked value is compared whole. Testing the
    // right bit alone would take centred text for right-aligned.
    const int h = dc_.align & kTaCenter;
    op.align = h == kTaCenter ? Align::Center : h == kTaRight ? Align::Right : Align::Left;
    // Baseline (24) contains bottom (8) in the same way.
    const int v = dc_.align & kTaBaseline;
    op.valign = v == kTaBaseline ? VAlign::Baseline : v == kTaBottom ? VAlign::Bottom : VAlign::Top;
    out_.ops.push_back(std::move(op));
  }

  WmfPage& out_;
  // The index is the object number that select and delete records use; an empty entry is free for
  // reuse.
  std::vector<std::optional<Object>> objects_;
  DcState dc_;
  std::vector<DcState> saved_;
  int org_x_ = 0, org_y_ = 0, ext_x_ = 1, ext_y_ = 1;
  int cur_x_ = 0, cur_y_ = 0;
};

Status read_bytes(const std::string& path, std::vector<std::uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Status::error(Fault::Io, "No se puede leer el archivo de página " + path);
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return Status::error(Fault::Io, "No se puede leer el archivo de página " + path);
  return Status::success();
}

}  // namespace

// Gives the texts in drawing order, already converted from the file's code page.
std::vector<std::string> WmfPage::texts() const {
  std::vector<std::string> t;
  for (auto& op : ops)
    if (op.kind == WmfOp::Kind::Text) t.push_back(op.text);
  return t;
}

Status read_wmf(std::span<const std::uint8_t> bytes, WmfPage& out) {
  out = WmfPage{};
  Reader reader(out);
  Header h;
  bool started = false;
  std::string err = walk(bytes, h, [&](const RecordView& r) {
    // walk fills h before its first visit, so the scale can be set here and no sooner.
    if (!started) {
      reader.start(h);
      started = true;
    }
    return reader.visit(r);
  });
  if (!err.empty()) {
    // A file that fails partway leaves an empty page, not the operations read so far.
    out = WmfPage{};
    return Status::error(Fault::PageFile, err);
  }
  // A file with nothing before its end record still gets its page size.
  if (!started) reader.start(h);
  reader.end();
  return Status::success();
}

Status read_wmf_file(const std::string& path, WmfPage& out) {
  std::vector<std::uint8_t> bytes;
  // A true result means the stored page settles the matter, with s telling success or failure.
  // Only a false one leads to the plain file.
  if (Status s; read_stored_page(path, bytes, s)) {
    if (!s) return s;
  } else if (Status r = read_bytes(path, bytes); !r) {
    return r;
  }
  Status s = read_wmf(bytes, out);
  // read_wmf knows only bytes, so the path is added to its message here.
  if (!s) s.message = path + ": " + s.message;
  return s;
}

}  // namespace rt::report
