// The text formats of the grid exporter: HTML, delimited text and XML.
#include <ostream>

#include "kep55/export.h"
#include "rt/date.h"
#include "rt/number.h"

namespace kep55 {

namespace {

// Control characters other than tab and line breaks mean nothing in a cell and make XML
// ill-formed, so the markup formats leave them out.
bool dropped_control(unsigned char c) {
  // The test looks at single bytes, and those from 0x80 up pass, so UTF-8 sequences go through
  // whole. It relies on the unsigned parameter: as signed chars those bytes would be negative and
  // count as controls.
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f;
}

// The escaper behind put_html and put_xml. It can go byte by byte because the characters it
// replaces are ASCII, which never occurs inside a multi-byte UTF-8 sequence.
void put_markup_text(std::ostream& out, std::string_view s, bool attribute, bool html) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '&':
        out << "&amp;";
        break;
      case '<':
        out << "&lt;";
        break;
      case '>':
        out << "&gt;";
        break;
      case '"':
        out << "&quot;";
        break;
      case '\'':
        out << (html ? "&#39;" : "&apos;");
        break;
      case '\r':
        // An XML parser turns a raw carriage return into a line feed, so only a character
        // reference brings it back unchanged.
        out << "&#13;";
        break;
      case '\n':
        if (html) {
          out << "<br>";
        } else {
          // Raw line feeds and tabs in an XML attribute are read back as spaces, hence the
          // references there; in element text they stay as they are.
          out << (attribute ? "&#10;" : "\n");
        }
        break;
      case '\t':
        out << (attribute ? "&#9;" : "\t");
        break;
      default:
        // U+FFFE and U+FFFF are not XML characters either.
        if (c == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(s[i + 2]) == 0xBE || static_cast<unsigned char>(s[i + 2]) == 0xBF)) {
          // Passes over the two trailing bytes; the loop's own increment passes the first one.
          i += 2;
        } else if (!dropped_control(c)) {
          out << s[i];
        }
    }
  }
}

void put_html(std::ostream& out, std::string_view s) {
  put_markup_text(out, s, false, true);
}
void put_xml(std::ostream& out, std::string_view s, bool attribute = false) {
  put_markup_text(out, s, attribute, false);
}

// Quotes a field only when it holds the delimiter, a quote or a line break, and doubles the quotes
// inside: a "b" becomes "a ""b""". Other text goes out untouched.
void put_delimited(std::ostream& out, std::string_view s, char delimiter) {
  if (s.find_first_of(std::string{delimiter, '"', '\r', '\n'}) == std::string_view::npos) {
    out << s;
    return;
  }
  out << '"';
  for (char c : s) {
    if (c == '"') out << '"';
    out << c;
  }
  out << '"';
}

}  // namespace

bool write_html(std::ostream& out, const ExportGrid& grid) {
  out << "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  put_html(out, grid.title());
  out << "</title>\n<style>\ntable { border-collapse: collapse; }\nth, td { border: 1px solid #999; padding: "
         "2px 6px; }\n"
         "td.n { text-align: right; }\n</style>\n</head>\n<body>\n";
  if (grid.title_line()) {
    out << "<h1>";
    put_html(out, grid.title());
    out << "</h1>\n";
  }
  out << "<table>\n<thead>\n<tr>";
  for (std::size_t c = 0; c < grid.column_count(); ++c) {
    out << "<th>";
    put_html(out, grid.column(c).heading);
    out << "</th>";
  }
  out << "</tr>\n</thead>\n<tbody>\n";
  // Testing the stream here ends the export at the first failed write instead of formatting the
  // remaining rows for nothing.
  for (std::size_t r = 0; r < grid.row_count() && out; ++r) {
    out << "<tr>";
    for (std::size_t c = 0; c < grid.column_count(); ++c) {
      ExportCell cell = grid.cell(r, c);
      out << (cell.kind == ExportCell::Kind::Number ? "<td class=\"n\">" : "<td>");
      put_html(out, shown_export_text(cell, grid.picture(c)));
      out << "</td>";
    }
    out << "</tr>\n";
  }
  out << "</tbody>\n</table>\n</body>\n</html>\n";
  // Pushes out what is still buffered, so that a failure on the last bytes shows in the returned
  // state.
  out.flush();
  return static_cast<bool>(out);
}

// The title, when wanted, is a record of one field before the headings. Cells are quoted after
// formatting, so a number whose picture puts the delimiter into it still stays one field.
bool write_ascii(std::ostream& out, const ExportGrid& grid) {
  const char d = grid.delimiter();
  if (grid.title_line()) {
    put_delimited(out, grid.title(), d);
    out << '\n';
  }
  for (std::size_t c = 0; c < grid.column_count(); ++c) {
    if (c > 0) out << d;
    put_delimited(out, grid.column(c).heading, d);
  }
  out << '\n';
  for (std::size_t r = 0; r < grid.row_count() && out; ++r) {
    for (std::size_t c = 0; c < grid.column_count(); ++c) {
      if (c > 0) out << d;
      put_delimited(out, shown_export_text(grid.cell(r, c), grid.picture(c)), d);
    }
    out << '\n';
  }
  out.flush();
  return static_cast<bool>(out);
}

// Elements are named after the column numbers (c1, c2, ...): headings can be empty, repeated or
// hold characters no element name may have. Numbers are plain numbers and dates ISO dates, the
// forms other programs read.
bool write_xml(std::ostream& out, const ExportGrid& grid) {
  // The grid name goes out unescaped as the root element, here and in the closing tag, so it must
  // be a valid XML name.
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" << grid.grid_name() << " title=\"";
  put_xml(out, grid.title(), true);
  out << "\">\n<columns>\n";
  for (std::size_t c = 0; c < grid.column_count(); ++c) {
    // The name attribute links a column to its cells: the column with id 3 has name="c3" and its
    // values stand in c3 elements.
    out << "<column id=\"" << grid.column(c).id << "\" name=\"c" << grid.column(c).id << "\" picture=\"";
    put_xml(out, grid.column(c).picture, true);
    out << "\">";
    put_xml(out, grid.column(c).heading);
    out << "</column>\n";
  }
  out << "</columns>\n";
  for (std::size_t r = 0; r < grid.row_count() && out; ++r) {
    out << "<row>";
    for (std::size_t c = 0; c < grid.column_count(); ++c) {
      const int id = grid.column(c).id;
      ExportCell cell = grid.cell(r, c);
      if (cell.kind == ExportCell::Kind::Empty) {
        // An empty cell still gets its element, so a row has one element for each column.
        out << "<c" << id << "/>";
        continue;
      }
      out << "<c" << id << '>';
      switch (cell.kind) {
        case ExportCell::Kind::Number:
          out << rt::plain_number(cell.number);
          break;
        case ExportCell::Kind::Date:
          out << rt::date_to_iso(cell.date);
          break;
        default:
          // Text goes out as stored, without the picture that the HTML and delimited formats
          // apply.
          put_xml(out, cell.text);
      }
      out << "</c" << id << '>';
    }
    out << "</row>\n";
  }
  out << "</" << grid.grid_name() << ">\n";
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace kep55
