// Fonts: the faces the layouts name, mapped to the faces this system has, and text widths
// measured the way the painter draws (no kerning, no ligatures), so that a text cut to its
// control at writing time is also what the preview and the PDF show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/report/layout.h"
#include "rt/report/wmf.h"

namespace rt::report {

// "Arial", "Tahoma", "MS Sans Serif" -> "Liberation Sans"; "Arial Narrow" -> "Liberation Sans
// Narrow"; "Courier New", "Draft 12cpi" -> "Liberation Mono"; "Times New Roman" -> "Liberation
// Serif"; any other face as it is.
std::string render_family(std::string_view face);

// The font a page file records for a layout font: sizes in points become em heights in
// thousandths of an inch. A printer draft face ("Draft 12cpi") becomes "Courier New" at the size
// that puts its characters at that many per inch, whatever size the layout gives.
WmfFont page_font(const Font& f);

// Width in thousandths of an inch of a code-page-1252 text.
double text_width(const WmfFont& f, std::string_view cp1252);

// The part of a text that fits in `width`: its start for left-aligned text, its end for
// right-aligned text, its middle for centred text.
std::string_view fit_text(const WmfFont& f, std::string_view cp1252, int width, Align align);

// The condensed face of a font's family: "Arial Narrow" for the sans faces; for the others, which
// have no narrow face, the face itself drawn at kCondensedScale of its width (a draft printer's
// condensed pitch: 12 characters to the inch become 17); a condensed font as it is.
inline constexpr double kCondensedScale = 0.7;
WmfFont condensed(const WmfFont& f);

// How a value is drawn whole in a box `width` wide: in its own font when it fits, else in the
// condensed face; `width` is what it takes then (more than the box when even that is too wide:
// the text runs out of the box on the side away from its alignment).
struct WholeText {
  WmfFont font;
  bool condensed = false;
  bool overflows = false;
  int width = 0;  // page units, rounded up
};
WholeText whole_text(const WmfFont& f, std::string_view cp1252, int width);

// A font's measures taken once, for the values drawn row after row in the same few fonts:
// whole() is whole_text() without looking the font, its widths or its condensed face up again.
class FontMeasure {
 public:
  explicit FontMeasure(const WmfFont& f);
  struct Whole {
    const WmfFont* font = nullptr;  // the font or its condensed face, held by the FontMeasure
    bool condensed = false;
    bool overflows = false;
    int width = 0;  // page units, rounded up
  };
  Whole whole(std::string_view cp1252, int width) const;
  const WmfFont& font() const { return own_.font; }

 private:
  struct Face {
    WmfFont font;
    const float* advances = nullptr;  // of the 256 bytes at em 1000, kept for the process
    double scale = 1.0;               // width_scale(font)
    double em(std::string_view cp1252) const;
    double limit(int width) const;
  };
  static Face face(const WmfFont& f);
  Face own_;
  Face condensed_;
  bool condenses_ = false;  // condensed(font) differs from the font
};

// The horizontal scale a font's recorded width asks for (1 when it records none).
double width_scale(const WmfFont& f);

// The lines of a text box `width` wide: the text broken between words so that each line fits in
// the font, measured as the page draws it; a line break in the text starts a new line, and a
// word wider than the box is broken at its edge. Blanks at a break are dropped, those inside a
// line kept. `max_chars` above 0 also ends a line at that many characters. Texts in and out are
// UTF-8; an empty text has no line.
std::vector<std::string> wrap_text(const WmfFont& f, std::string_view utf8, int width, std::size_t max_chars = 0);

// Height of a line of text in thousandths of an inch.
int line_height(const WmfFont& f);

}  // namespace rt::report
