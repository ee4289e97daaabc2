// The word-processor format of the grid exporter: an RTF document with one table. RTF is plain
// text that every word processor opens; characters of code page 1252 go as hex escapes, the
// others as \u escapes.
#include <algorithm>
#include <ostream>

#include "kep55/export.h"

namespace kep55 {

namespace {

constexpr int kMargin = 720;  // twips: half an inch
constexpr int kPortraitWidth = 12240;
constexpr int kPortraitHeight = 15840;
constexpr int kTwipsPerChar = 110;  // one character of the 9-point body text, roughly

// The next code point of valid UTF-8 (the grid's texts are sanitised).
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  char32_t cp = c & (0x3F >> extra);
  for (; extra > 0 && i < s.size(); --extra) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

// Code page 1252 between 0x80 and 0x9F; the rest of 0xA0..0xFF is Latin-1 itself.
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int cp1252_byte(char32_t cp) {
  if (cp >= 0xA0 && cp <= 0xFF) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] != 0 && kCp1252High[i] == cp) return 0x80 + i;
  return -1;
}

void put_hex_byte(std::ostream& out, int byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out << "\\'" << kHex[byte >> 4] << kHex[byte & 15];
}

// A character outside the code page: its UTF-16 unit as a signed number, then "?" (as a hex
// escape, which readers skip more reliably than a plain character) for readers without Unicode.
void put_unicode_unit(std::ostream& out, unsigned unit) {
  out << "\\u" << static_cast<int>(static_cast<short>(unit));
  put_hex_byte(out, '?');
}

void put_rtf(std::ostream& out, std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = next_code_point(s, i);
    if (cp == '\\' || cp == '{' || cp == '}') {
      out << '\\' << static_cast<char>(cp);
    } else if (cp == '\n') {
      out << "\\line ";
    } else if (cp == '\t') {
      out << "\\tab ";
    } else if (cp < 0x20 || cp == 0x7f) {
      // other control characters have no place in a document
    } else if (cp < 0x80) {
      out << static_cast<char>(cp);
    } else if (int b = cp1252_byte(cp); b >= 0) {
      put_hex_byte(out, b);
    } else if (cp < 0x10000) {
      put_unicode_unit(out, static_cast<unsigned>(cp));
    } else {
      const unsigned v = static_cast<unsigned>(cp) - 0x10000;
      put_unicode_unit(out, 0xD800 + (v >> 10));
      put_unicode_unit(out, 0xDC00 + (v & 0x3FF));
    }
  }
}

void put_row_start(std::ostream& out, const std::vector<int>& right_edges, bool header) {
  out << "\\trowd\\trgaph60\\trleft0";
  if (header) out << "\\trhdr";
  for (int edge : right_edges)
    out << "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdr"
           "w10"
        << "\\cellx" << edge;
  out << '\n';
}

}  // namespace

bool write_rtf(std::ostream& out, const ExportGrid& grid) {
  // Column widths follow the pictures' widths (at least the heading's first words), scaled to
  // the page; a wide grid turns the page.
  std::vector<int> chars;
  int total = 0;
  for (std::size_t c = 0; c < grid.column_count(); ++c) {
    int w = std::clamp(grid.picture(c).width(), 4, 40);
    w = std::max(w, std::min(static_cast<int>(rt::char_count(grid.column(c).heading)), 12));
    chars.push_back(w);
    total += w;
  }
  const bool landscape = total * kTwipsPerChar > kPortraitWidth - 2 * kMargin;
  const int paper_w = landscape ? kPortraitHeight : kPortraitWidth;
  const int paper_h = landscape ? kPortraitWidth : kPortraitHeight;
  const int usable = paper_w - 2 * kMargin;
  const double scale = total > 0 ? std::min(1.0, static_cast<double>(usable) / (total * kTwipsPerChar)) : 1.0;
  std::vector<int> edges;
  int edge = 0;
  for (int w : chars) {
    edge += std::max(200, static_cast<int>(w * kTwipsPerChar * scale));
    edges.push_back(edge);
  }

  out << "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl{\\f0\\fswiss\\fcharset0 "
         "Arial;}}\n{\\info{\\title ";
  put_rtf(out, grid.title());
  out << "}}\n\\paperw" << paper_w << "\\paperh" << paper_h << "\\margl" << kMargin << "\\margr" << kMargin
      << "\\margt" << kMargin << "\\margb" << kMargin << (landscape ? "\\landscape" : "") << "\n\\f0\\fs18\n";
  if (grid.title_line()) {
    out << "{\\pard\\qc\\b\\fs28 ";
    put_rtf(out, grid.title());
    out << "\\par}\n{\\pard\\par}\n";
  }
  if (grid.column_count() > 0) {
    put_row_start(out, edges, true);
    for (std::size_t c = 0; c < grid.column_count(); ++c) {
      out << "\\pard\\intbl\\b ";
      put_rtf(out, grid.column(c).heading);
      out << "\\b0\\cell\n";
    }
    out << "\\row\n";
    for (std::size_t r = 0; r < grid.row_count() && out; ++r) {
      put_row_start(out, edges, false);
      for (std::size_t c = 0; c < grid.column_count(); ++c) {
        ExportCell cell = grid.cell(r, c);
        out << (cell.kind == ExportCell::Kind::Number ? "\\pard\\intbl\\qr " : "\\pard\\intbl ");
        put_rtf(out, shown_export_text(cell, grid.picture(c)));
        out << "\\cell\n";
      }
      out << "\\row\n";
    }
  }
  out << "\\pard\\par\n}\n";
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace kep55
