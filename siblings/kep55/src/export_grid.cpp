/*
 * Turns the raw text of an export request into checked options and a grid that the format writers
 * read cell by cell. parse_export_options reads numbered option lines, and ExportGrid::make
 * combines the result with the column descriptions and the rows, refusing bad column lists before
 * anything is written. The grid does not convert rows in advance: cell() reads a row on demand,
 * keeps it as the current one and types each value through read_export_cell. Writers that need
 * text instead of a typed value pass the cell to shown_export_text.
 */
#include <fmt/format.h>

#include <cmath>

#include "kep55/export.h"
#include "rt/date.h"
#include "rt/number.h"

namespace kep55 {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// A number made of digits only, within 1..max; nullopt otherwise.
std::optional<int> small_positive(std::string_view s, int max) {
  // Six digits reach at most 999999, so the sum below cannot overflow an int whatever the text
  // holds.
  if (s.empty() || s.size() > 6) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > max) return std::nullopt;
  return v;
}

// ASCII letters, digits, "_", "-", "." and a letter or "_" first: a sheet name and an XML element
// name at once.
bool usable_grid_name(std::string_view s) {
  if (s.empty() || s.size() > 31) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(s.front())) return false;
  for (char c : s)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
  // "xml" in any case is reserved for XML's own names.
  return upper_ascii(s.substr(0, 3)) != "XML";
}

// Valid UTF-8, at most `chars` characters, trailing blanks removed.
std::string clean_text(std::string_view s, std::size_t chars) {
  // Sanitizing comes first so that the cut counts valid characters, and clipping last because the
  // cut can expose new trailing blanks.
  return rt::clip(rt::cut(rt::sanitize_utf8(s), chars));
}

}  // namespace

std::optional<ExportFormat> export_format_from_name(std::string_view name) {
  const std::string n = upper_ascii(trim(name));
  if (n == "HTML") return ExportFormat::Html;
  if (n == "EXCEL") return ExportFormat::Excel;
  if (n == "WORD") return ExportFormat::Word;
  if (n == "ASCII") return ExportFormat::Ascii;
  if (n == "XML") return ExportFormat::Xml;
  return std::nullopt;
}

std::string_view export_format_name(ExportFormat format) {
  switch (format) {
    case ExportFormat::Html:
      return "HTML";
    case ExportFormat::Excel:
      return "EXCEL";
    case ExportFormat::Word:
      return "WORD";
    case ExportFormat::Ascii:
      return "ASCII";
    case ExportFormat::Xml:
      return "XML";
  }
  return "";
}

std::string_view export_extension(ExportFormat format) {
  switch (format) {
    case ExportFormat::Html:
      return ".html";
    case ExportFormat::Excel:
      return ".xlsx";
    case ExportFormat::Word:
      return ".rtf";
    case ExportFormat::Ascii:
      return ".csv";
    case ExportFormat::Xml:
      return ".xml";
  }
  return "";
}

// Order is kept, while unknown names and repeats are dropped: "EXCEL|foo|excel|HTML" gives Excel,
// Html. A line that names no known format offers all five, so the result is never empty.
std::vector<ExportFormat> parse_offered_formats(std::string_view line) {
  std::vector<ExportFormat> out;
  std::size_t start = 0;
  while (start <= line.size()) {
    std::size_t bar = line.find('|', start);
    if (bar == std::string_view::npos) bar = line.size();
    if (auto f = export_format_from_name(line.substr(start, bar - start))) {
      bool seen = false;
      for (ExportFormat g : out) seen = seen || g == *f;
      if (!seen) out.push_back(*f);
    }
    start = bar + 1;
  }
  if (out.empty())
    out = {ExportFormat::Html, ExportFormat::Excel, ExportFormat::Word, ExportFormat::Ascii,
           ExportFormat::Xml};
  return out;
}

// Only the column list and the delimiter can make this fail; the other lines fall back to a
// default when they are missing or unusable. On failure the message is set and the options are
// only partly filled.
ExportOptionsResult parse_export_options(const std::vector<std::string>& lines) {
  ExportOptionsResult r;
  ExportOptions& o = r.options;
  // Lines are numbered from 1, and one past the end reads as empty, so a short list of lines means
  // defaults for the rest.
  auto line = [&](std::size_t n) -> std::string_view {
    return n <= lines.size() ? std::string_view(lines[n - 1]) : "";
  };

  std::string_view list = line(1);
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    std::string_view item = trim(list.substr(start, comma - start));
    // Empty items are skipped, so "3,,1" gives columns 3 and 1 in that order. Repeats are kept,
    // and an empty list later means every described column.
    if (!item.empty()) {
      auto id = small_positive(item, static_cast<int>(kExportMaxCells));
      if (!id) {
        r.message = fmt::format(
            "La lista de columnas a exportar no es válida: \"{}\" no es un número de columna de 1 a {}.",
            rt::cut(rt::sanitize_utf8(item), 20), kExportMaxCells);
        return r;
      }
      o.columns.push_back(*id);
    }
    start = comma + 1;
  }

  // Not trimmed, unlike the other lines, because a space or a tab is itself a valid delimiter. A
  // non-ASCII character takes several bytes in UTF-8 and so fails the size test.
  std::string_view delimiter = line(2);
  if (delimiter.empty()) {
    o.delimiter = ';';
  } else if (delimiter.size() == 1 && delimiter[0] != '"' && delimiter[0] != '\r' && delimiter[0] != '\n' &&
             static_cast<unsigned char>(delimiter[0]) < 0x80 && delimiter[0] != '\0') {
    o.delimiter = delimiter[0];
  } else {
    r.message = fmt::format(
        "El separador de columnas \"{}\" no es válido: debe ser un solo carácter que no sea comillas "
        "ni un salto de línea.",
        rt::cut(rt::sanitize_utf8(delimiter), 20));
    return r;
  }

  if (!line(3).empty()) o.language = std::string(line(3));
  o.line4 = std::string(line(4));
  // Only an explicit "0" turns the title line off; a missing line leaves it on.
  o.title_line = trim(line(5)) != "0";
  o.line6 = std::string(line(6));
  o.column_count = small_positive(trim(line(7)), static_cast<int>(kExportMaxCells)).value_or(0);
  o.offered = parse_offered_formats(line(8));
  std::string_view name = trim(line(9));
  o.grid_name = usable_grid_name(name) ? std::string(name) : "REPORT";
  r.ok = true;
  return r;
}

// The picture decides which type is tried, and text that does not fit it is kept as Text, so no
// content is lost to a failed conversion. Blank cells come back in the default state of
// ExportCell.
ExportCell read_export_cell(const rt::Picture& picture, std::string_view cell) {
  ExportCell c;
  std::string text = clean_text(cell, kExportMaxCellChars);
  if (trim(text).empty()) return c;
  switch (picture.kind()) {
    case rt::Picture::Kind::Number:
      if (auto v = rt::parse_number(text)) {
        c.kind = ExportCell::Kind::Number;
        c.number = *v;
        return c;
      }
      break;
    case rt::Picture::Kind::Date:
      // The range is tested on the floating value, before the cast to LONG, and a fraction or a
      // negative number falls through to Text.
      if (auto v = rt::parse_number(text); v && *v == std::floor(*v) && *v >= 0 && *v <= 3000000) {
        // Zero is the empty date: the cell stays blank instead of showing a number.
        if (*v == 0) return c;
        const rt::Ymd ymd = rt::ymd_of(static_cast<rt::LONG>(*v));
        if (ymd.year > 0 && ymd.year <= rt::kMaxYear) {
          c.kind = ExportCell::Kind::Date;
          c.date = static_cast<rt::LONG>(*v);
          return c;
        }
      }
      break;
    case rt::Picture::Kind::Time:
    case rt::Picture::Kind::Pattern:
      // Times and patterns have no typed cell, so a numeric value is formatted here once and
      // travels as finished text.
      if (rt::parse_number(text)) {
        c.kind = ExportCell::Kind::Text;
        c.text = clean_text(trim(picture.format(std::string_view(text))), kExportMaxCellChars);
        return c;
      }
      break;
    default:
      break;
  }
  c.kind = ExportCell::Kind::Text;
  c.text = std::move(text);
  return c;
}

std::string shown_export_text(const ExportCell& cell, const rt::Picture& picture) {
  switch (cell.kind) {
    case ExportCell::Kind::Empty:
      return {};
    case ExportCell::Kind::Text:
      return cell.text;
    case ExportCell::Kind::Number:
      return std::string(trim(picture.format(cell.number)));
    case ExportCell::Kind::Date:
      return std::string(trim(picture.format(static_cast<double>(cell.date))));
  }
  return {};
}

ExportGrid::Result ExportGrid::make(const std::vector<ExportColumn>& columns,
                                    const std::vector<ExportRow>& rows, const ExportOptions& options,
                                    std::string_view title) {
  // The rows are copied to the heap and the grid then shares their ownership. The address held in
  // rows_ therefore stays valid when the grid is moved, and the caller's vector may go away.
  auto list = std::make_shared<const ExportRowList>(rows);
  Result r = make(columns, *list, options, title);
  if (r.grid) r.grid->own_rows_ = std::move(list);
  return r;
}

// Keeps only a pointer to the rows, so they must outlive the grid.
ExportGrid::Result ExportGrid::make(const std::vector<ExportColumn>& columns, const ExportRows& rows,
                                    const ExportOptions& options, std::string_view title) {
  Result r;
  ExportGrid g;
  g.title_ = clean_text(title, kExportMaxTitleChars);
  g.title_line_ = options.title_line;
  g.delimiter_ = options.delimiter;
  g.grid_name_ = usable_grid_name(options.grid_name) ? options.grid_name : "REPORT";
  g.rows_ = &rows;

  auto described = [&](int id) -> const ExportColumn* {
    for (const ExportColumn& c : columns)
      if (c.id == id) return &c;
    return nullptr;
  };
  // These ids set the order of the output as well as its content: with {3, 1}, output column 0
  // shows column 3 of the source and output column 1 shows column 1.
  std::vector<int> ids = options.columns;
  if (ids.empty())
    for (const ExportColumn& c : columns) ids.push_back(c.id);
  if (ids.size() > kExportMaxCells) {
    r.message = fmt::format("La exportación admite como máximo {} columnas y se pidieron {}.",
                            kExportMaxCells, ids.size());
    return r;
  }
  for (int id : ids) {
    if (id < 1 || id > static_cast<int>(kExportMaxCells)) {
      r.message = fmt::format("El número de columna {} no es válido: las columnas van de 1 a {}.", id,
                              kExportMaxCells);
      return r;
    }
    const ExportColumn* c = described(id);
    if (!c) {
      r.message = fmt::format("La columna {} de la lista de columnas a exportar no tiene descripción.", id);
      return r;
    }
    ExportColumn col = *c;
    col.heading = clean_text(col.heading, kExportMaxHeadingChars);
    col.picture = std::string(trim(col.picture));
    // Pushed in step with columns_, because cell() uses one index for both.
    g.pictures_.push_back(rt::Picture::parse(col.picture));
    g.columns_.push_back(std::move(col));
  }
  r.ok = true;
  r.grid = std::move(g);
  return r;
}

// Going along a row costs a single read, since the row stays in current_ until another is asked
// for. The caller must pass a column index below the number of columns.
ExportCell ExportGrid::cell(std::size_t row, std::size_t c) const {
  if (row != at_) {
    // Set before the read, so a failing row is not read again for each of its cells. It yields
    // empty cells, and only the first error is kept, with the row counted from 1.
    at_ = row;
    if (!rows_->read(row, current_)) {
      current_.clear();
      if (read_error_.empty())
        read_error_ = fmt::format("No se pudo leer la fila {} de la exportación: {}", row + 1, rows_->error());
    }
  }
  const ExportRow& cells = current_;
  // Ids start at 1 and cells at 0: id 3 reads cells[2]. A row too short to reach that cell gives
  // an empty one.
  const std::size_t k = static_cast<std::size_t>(columns_[c].id) - 1;
  if (k >= cells.size()) return {};
  return read_export_cell(pictures_[c], cells[k]);
}

}  // namespace kep55
