// The REPORT structure of a layout resource, as data. Coordinates are thousandths of an inch.
// Controls are numbered 1..n in declaration order over all bands, as the report procedures
// address them; bands, breaks and controls are found by name without regard to case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/report/status.h"

namespace rt::report {

// Limits of a REPORT structure, enforced when it is parsed.
inline constexpr int kMaxBreakLevels = 4;
inline constexpr int kMaxControls = 2000;
inline constexpr int kMaxPageSide = 32000;  // page coordinates are 16-bit in a page file

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  int right() const { return x + w; }
  int bottom() const { return y + h; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// AT(x,y,w,h) with the parts a layout may leave blank ("AT(,,,198)").
struct At {
  std::optional<int> x, y, w, h;
};

struct Color {
  std::uint8_t r = 0, g = 0, b = 0;
  // The Windows colour value 0x00BBGGRR that the output globals hold.
  static Color from_colorref(long v) {
    return {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
            static_cast<std::uint8_t>((v >> 16) & 0xFF)};
  }
  long colorref() const { return r | (g << 8) | (static_cast<long>(b) << 16); }
  friend bool operator==(const Color&, const Color&) = default;
};

// Font styles as a number, the form of the user's font choice: the weight in the low 12 bits
// (400 normal, 700 bold) and flags above it.
inline constexpr long kStyleItalic = 0x1000;
inline constexpr long kStyleUnderline = 0x2000;
inline constexpr long kStyleStrikeout = 0x4000;

struct Font {
  std::string face = "Arial";
  int size = 8;  // points
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  Color color;

  long style() const;
  void set_style(long style);
  friend bool operator==(const Font&, const Font&) = default;
};

enum class ControlKind { String, Text, Image, Line, Box };
enum class Align { Left, Right, Center };
enum class TotalKind { None, Sum, Count };
enum class ResetKind {
  Own,    // at the break of the band that holds it (never, outside group bands)
  Break,  // at the named break (an outer one, for a total in an inner footer)
  Page,   // after every page footer
  Never,  // running over the whole run
};

struct Total {
  TotalKind kind = TotalKind::None;
  ResetKind reset = ResetKind::Own;
  std::string reset_break;         // ResetKind::Break
  std::vector<std::string> tally;  // details that feed it; empty = every detail inside its scope
  std::string store;               // variable given the total's value whenever a detail feeds it
};

struct Control {
  ControlKind kind = ControlKind::Text;
  std::string name;     // "?LOC:NETO"; may be empty
  std::string use;      // bound variable of a string control
  std::string picture;  // of a string control ("n-11", "pPagina <<<#p")
  std::string text;     // text of a text control, file of an image control
  bool page_number = false;
  At at;
  std::optional<Align> align;  // unset: numbers right, everything else left
  std::optional<Font> font;    // unset: the report's font
  bool hidden = false;
  // The layout relies on the condensed face for this value's widest text (the engine draws any
  // value too wide for its box condensed; this says the layout knows, for the layout test).
  bool condensed = false;
  Total total;
  int line_width = 10;  // lines and box borders
  Color color;          // lines and box borders
  std::optional<Color> fill;
};

enum class BandKind { PageHeader, PageFooter, GroupHeader, GroupFooter, Detail, ReportFooter };

struct Band {
  BandKind kind = BandKind::Detail;
  std::string name;
  At at;
  // Group bands: their break. Details: the innermost break that encloses them (-1: none).
  int break_index = -1;
  bool page_after = false;  // a new page after this band
  std::vector<Control> controls;
};

struct Break {
  std::string name;
  std::string on;  // the variable whose change starts a new group
};

enum class Paper { Letter, User };

struct ReportLayout {
  std::string name = "REPORT";
  At at;  // the page area the bands flow in; all four parts given
  Paper paper = Paper::Letter;
  int paper_width = 8500;
  int paper_height = 11000;
  bool landscape = false;
  Font font;
  std::vector<Break> breaks;  // outermost first
  std::vector<Band> bands;    // declaration order

  int control_count() const;
  int band_index(std::string_view name) const;   // -1 when there is none
  int break_index(std::string_view name) const;  // -1 when there is none
};

// Parses the JSON text of a REPORT structure (the form runtime/report/report.schema.json gives).
Status parse_report(std::string_view json, ReportLayout& out);
Status load_report_file(const std::string& path, ReportLayout& out);

// The page geometry line of the page list, e.g.
// "#REPORT,AT(375,1625,7813,8729),PAPER(PAPER:LETTER)#DETAIL,AT(,,,198)". The detail is the
// first detail band, or the band named `detail` when the report states another one.
std::string geometry_line(const ReportLayout& layout, std::string_view detail = {});

}  // namespace rt::report
