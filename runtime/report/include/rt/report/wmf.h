// Page files: one finished page in the placeable Windows Metafile format, 1000 units per inch,
// texts in code page 1252. The writer makes them, the reader reads them back for painting, and
// stamp_page_numbers numbers a page in place after the run.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rt/report/layout.h"
#include "rt/report/status.h"

namespace rt::report {

// UTF-8 to code page 1252; a character it has no place for becomes '?'.
std::string to_cp1252(std::string_view utf8);
// Whether to_cp1252 gives the text back as it stands (printable ASCII, most of what pages show).
bool same_in_cp1252(std::string_view utf8);
std::string from_cp1252(std::string_view bytes);

struct WmfFont {
  std::string face;  // as the page file names it ("Arial", "Courier New")
  int height = 111;  // em height in page units (thousandths of an inch)
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  bool fixed_pitch = false;
  // 0: the face's own widths; else the width of an "x" the text is drawn at (the face scaled
  // horizontally: a condensed face of a family that has no narrow face of its own).
  int width = 0;
  friend bool operator==(const WmfFont&, const WmfFont&) = default;
};

// A device-independent bitmap as a page file stores it: the 40-byte info header, then 24-bit
// rows bottom-up, each padded to 4 bytes.
struct Dib {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;
};

enum class VAlign { Top, Baseline, Bottom };

class WmfWriter {
 public:
  // Starts a page of the given size in thousandths of an inch.
  void begin(int width, int height);
  void set_font(const WmfFont& f);
  void set_text_color(Color c);
  // A text drawn from (x, y) with its top at y; Right and Center align on x. Nothing outside
  // `clip` is drawn. The text is in code page 1252.
  void text(int x, int y, Align align, const Rect& clip, std::string_view cp1252);
  void line(int x1, int y1, int x2, int y2, int width, Color c);
  void box(const Rect& r, int width, Color border, std::optional<Color> fill);
  void image(const Rect& r, const Dib& dib);
  // Everything until pop_clip() is clipped to r.
  void push_clip(const Rect& r);
  void pop_clip();
  // The finished file's bytes; valid until the next begin().
  const std::vector<std::uint8_t>& finish();
  // Where the page's "Pagina xxxxx de xxxxx" texts lie in those bytes.
  const std::vector<std::size_t>& page_count_places() const { return page_counts_; }

 private:
  void record(std::uint16_t function, std::initializer_list<std::int16_t> params);
  void begin_record(std::uint16_t function, std::size_t param_bytes);
  void put16(std::int32_t v);
  void put32(std::uint32_t v);
  int object_for_pen(int width, Color c);
  int object_for_brush(std::optional<Color> fill);
  void select(int object);

  std::vector<std::uint8_t> buf_;
  std::vector<std::size_t> page_counts_;
  int width_ = 0, height_ = 0;
  std::uint32_t max_record_ = 0;
  std::size_t record_start_ = 0;
  int objects_ = 0;
  std::vector<std::pair<WmfFont, int>> fonts_;
  std::vector<std::pair<std::uint64_t, int>> pens_;
  std::vector<std::pair<std::uint64_t, int>> brushes_;
  int font_selected_ = -1, pen_selected_ = -1, brush_selected_ = -1;
  int align_ = -1;
  std::optional<Color> text_color_;
  std::optional<WmfFont> font_given_;  // as set_font had it; pending_font_ is it as written
  WmfFont pending_font_;
  int pending_object_ = -1;  // pending_font_'s object on this page, once known
  bool font_pending_ = false;
  struct Saved {
    int font, pen, brush, align;
    std::optional<Color> text_color;
  };
  std::vector<Saved> saved_;
};

// A page file read back.
struct WmfOp {
  enum class Kind { Text, Line, Box, Image, PushClip, PopClip } kind = Kind::Text;
  int x = 0, y = 0, x2 = 0, y2 = 0;  // text origin, line ends, box corners (page units)
  Rect clip;                         // Text with `clipped`, PushClip
  bool clipped = false;
  Align align = Align::Left;
  VAlign valign = VAlign::Top;
  std::string text;  // UTF-8
  int font = -1;     // index into WmfPage::fonts
  Color color;       // text colour, pen colour
  int pen_width = 0;
  bool pen = true;  // a box has a border
  std::optional<Color> fill;
  int dib = -1;  // index into WmfPage::dibs
};

struct WmfPage {
  int width = 0;  // thousandths of an inch
  int height = 0;
  std::vector<WmfFont> fonts;
  std::vector<Dib> dibs;
  std::vector<WmfOp> ops;
  // The texts in drawing order (tests and searches).
  std::vector<std::string> texts() const;
};

Status read_wmf(std::span<const std::uint8_t> bytes, WmfPage& out);
Status read_wmf_file(const std::string& path, WmfPage& out);

// Rewrites in place every text "Pagina xxxxx de xxxxx" of a page file (or one stamped before)
// as "Pagina     3 de    12": the numbers right-aligned in their five places, the text and the
// file keeping their length. `stamped` receives the number of texts rewritten.
Status stamp_page_numbers(const std::string& path, long page, long total, int* stamped = nullptr);
// The engine notes where each page it writes holds those texts (none, often) and its size, so
// that numbering its pages writes the numbers in place without reading the pages back. A file it
// did not note, or that changed size since, is read as above.
void note_page_count_places(const std::string& path, std::vector<std::size_t> offsets, std::uint64_t size);
void forget_page_count_places(const std::string& path);

}  // namespace rt::report
