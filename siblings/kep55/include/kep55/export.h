// The grid exporter: the rows a report collected, under the column headings and pictures it gave,
// written as a spreadsheet (.xlsx), HTML page, word-processor document (.rtf), delimited text
// (.csv) or XML file.
//
// The nine option lines, as the exporter reads them:
//   1  the column numbers to export, in order, each followed by "," ("1,2,3,"); empty = every
//      described column in the order of the description
//   2  the delimiter of the ASCII format, one character ("" = ";"; a quote or a line break is refused)
//   3  the language of the exporter's texts ("Spanish"; the exporter only speaks Spanish and keeps
//      the line as given)
//   4  reserved: kept as given, no effect
//   5  "1" = a title line above the grid (spreadsheet first row, first line of the text file, a
//      heading in HTML and the document); "0" = the grid starts with the heading row. The heading
//      row itself is always written, so an export without rows still shows its columns.
//   6  reserved: kept as given, no effect
//   7  the number of columns of line 1, informative: when they disagree line 1 wins
//   8  the offered formats, each followed by "|" ("HTML|EXCEL|WORD|ASCII|XML|"); unknown names are
//      skipped; when none is known every format is offered
//   9  the name of the grid: the sheet's name in the spreadsheet and the root element of the XML
//      ("REPORT"; a name that cannot serve there falls back to "REPORT")
//
// Cells: cell k of a row is the value of the column whose number is k (1..140), as text: texts as
// they are (trailing blanks removed), dates as day numbers, numbers as plain numbers. Each cell is
// cut to 255 characters. Under a number picture a cell that is a number is a number (empty = an
// empty cell); under a date picture a positive day number is a date (empty or 0 = an empty cell);
// a cell that does not read as its picture says is kept as text, so nothing is lost.
//
// Formats: EXCEL writes numbers as numbers under the picture's number format, dates from 1 March
// 1900 on as dates (dd.mm.yyyy; earlier ones as their text) and texts always as strings, never as
// formulas; a grid taller than one sheet (1,048,576 rows with title and headings) is refused with a
// message, no file is written. HTML, WORD (RTF) and ASCII show every cell as the report shows it.
// ASCII: UTF-8, LF line ends, a cell holding the delimiter, a quote or a line break is put in
// quotes with its quotes doubled. XML: <REPORT title="..."> with a <columns> list (number, picture,
// heading) and one <row> per row holding <c1>..<cN> after the column numbers; numbers plain, dates
// ISO (yyyy-mm-dd).
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/picture.h"
#include "rt/text.h"

namespace kep55 {

inline constexpr std::size_t kExportMaxCells = 140;      // cells of one row
inline constexpr std::size_t kExportMaxCellChars = 255;  // characters of one cell
inline constexpr std::size_t kExportMaxHeadingChars = 100;
inline constexpr std::size_t kExportMaxTitleChars = 100;
inline constexpr std::size_t kExcelMaxRows = 1048576;  // rows of one sheet, title and headings included

enum class ExportFormat { Html, Excel, Word, Ascii, Xml };

// "HTML", "EXCEL", "WORD", "ASCII", "XML" (any case, surrounding blanks ignored).
std::optional<ExportFormat> export_format_from_name(std::string_view name);
std::string_view export_format_name(ExportFormat format);
// ".html", ".xlsx", ".rtf", ".csv", ".xml".
std::string_view export_extension(ExportFormat format);

// One column description: number, heading, width (always 100, kept as given) and picture.
struct ExportColumn {
  int id = 0;
  std::string heading;
  int width = 100;
  std::string picture;
};

using ExportRow = std::vector<std::string>;

// The rows of an export, read in order: a report's rows may live in a file rather than in memory.
// Every file written reads them from the first again.
class ExportRows {
 public:
  virtual ~ExportRows() = default;
  virtual std::size_t size() const = 0;
  // Row i (0-based) into `row`; false when it cannot be read, error() says why.
  virtual bool read(std::size_t i, ExportRow& row) const = 0;
  virtual std::string error() const { return {}; }
};

// Rows held in memory.
class ExportRowList final : public ExportRows {
 public:
  explicit ExportRowList(const std::vector<ExportRow>& rows) : rows_(rows) {}
  std::size_t size() const override { return rows_.size(); }
  bool read(std::size_t i, ExportRow& row) const override {
    row = rows_[i];
    return true;
  }

 private:
  const std::vector<ExportRow>& rows_;
};

struct ExportOptions {
  std::vector<int> columns;           // line 1; empty = every described column
  char delimiter = ';';               // line 2
  std::string language = "Spanish";   // line 3
  std::string line4;                  // reserved
  bool title_line = true;             // line 5
  std::string line6;                  // reserved
  int column_count = 0;               // line 7
  std::vector<ExportFormat> offered;  // line 8, in the given order, never empty
  std::string grid_name = "REPORT";   // line 9
};

struct ExportOptionsResult {
  bool ok = false;
  ExportOptions options;
  std::string message;  // why the lines were refused
};

// The nine option lines as the report queues them; missing lines take their defaults, lines past
// the ninth are ignored. Refused: a column list that is not numbers, a column number outside
// 1..140, a delimiter that is not one usable character.
ExportOptionsResult parse_export_options(const std::vector<std::string>& lines);
// Line 8: "HTML|EXCEL|" -> {Html, Excel}; unknown and repeated names skipped; all five when none
// is known.
std::vector<ExportFormat> parse_offered_formats(std::string_view line);

// How the exporter reads one cell under its column's picture.
struct ExportCell {
  enum class Kind { Empty, Text, Number, Date };
  Kind kind = Kind::Empty;
  std::string text;   // Text: the text (valid UTF-8, at most 255 characters)
  double number = 0;  // Number
  rt::LONG date = 0;  // Date: a day number > 0
};

ExportCell read_export_cell(const rt::Picture& picture, std::string_view cell);
// The cell as the report shows it: numbers under the picture without the leading fill, dates as
// the picture writes them, texts as they are; "" for an empty cell.
std::string shown_export_text(const ExportCell& cell, const rt::Picture& picture);

// The columns, rows and options checked and put together: what every format writes.
class ExportGrid {
 public:
  struct Result;
  // Refused: a selected column that is not described, more than 140 columns, a column number
  // outside 1..140.
  static Result make(const std::vector<ExportColumn>& columns, const ExportRows& rows,
                     const ExportOptions& options, std::string_view title);
  static Result make(const std::vector<ExportColumn>& columns, const std::vector<ExportRow>& rows,
                     const ExportOptions& options, std::string_view title);

  const std::string& title() const { return title_; }  // trailing blanks removed, at most 100 characters
  bool title_line() const { return title_line_; }
  char delimiter() const { return delimiter_; }
  const std::string& grid_name() const { return grid_name_; }

  std::size_t column_count() const { return columns_.size(); }
  const ExportColumn& column(std::size_t c) const { return columns_[c]; }  // heading valid UTF-8, clipped
  const rt::Picture& picture(std::size_t c) const { return pictures_[c]; }
  std::size_t row_count() const { return rows_->size(); }
  // Rows are read one at a time, in order, as the writers ask for their cells.
  ExportCell cell(std::size_t row, std::size_t c) const;
  // Why a row could not be read while writing; empty when every row was.
  const std::string& read_error() const { return read_error_; }

 private:
  std::string title_;
  bool title_line_ = true;
  char delimiter_ = ';';
  std::string grid_name_;
  std::vector<ExportColumn> columns_;
  std::vector<rt::Picture> pictures_;
  const ExportRows* rows_ = nullptr;  // the caller's rows, kept alive by the caller
  std::shared_ptr<const ExportRows> own_rows_;
  mutable std::size_t at_ = static_cast<std::size_t>(-1);  // the row in current_
  mutable ExportRow current_;
  mutable std::string read_error_;
};

struct ExportGrid::Result {
  bool ok = false;
  std::optional<ExportGrid> grid;
  std::string message;
};

struct ExportResult {
  bool ok = false;
  std::string file;     // path_without_ext and the format's extension: the file written, or meant to be
  std::string message;  // what went wrong, for the user; empty on success
};

// Writes the grid to path_without_ext + the format's extension. The file is written under a
// temporary name in the same folder and renamed at the end, so a failed export leaves no
// half-written file and an earlier file of the same name stays as it was. Failures (a folder that
// does not exist or cannot be written, a full disk, the spreadsheet's row limit) come back as a
// message; nothing is thrown.
ExportResult write_export(ExportFormat format, const std::vector<ExportColumn>& columns,
                          const ExportRows& rows, const ExportOptions& options, std::string_view title,
                          std::string_view path_without_ext);
ExportResult write_export(ExportFormat format, const std::vector<ExportColumn>& columns,
                          const std::vector<ExportRow>& rows, const ExportOptions& options,
                          std::string_view title, std::string_view path_without_ext);

// The writers behind write_export, exposed for their tests. The stream writers return false when
// the stream failed; the spreadsheet writer returns an error message, empty on success.
bool write_html(std::ostream& out, const ExportGrid& grid);
bool write_rtf(std::ostream& out, const ExportGrid& grid);
bool write_ascii(std::ostream& out, const ExportGrid& grid);
bool write_xml(std::ostream& out, const ExportGrid& grid);
std::string write_xlsx(const std::string& file, const ExportGrid& grid);
// Rows a sheet needs for the grid: the title line, the heading row and the data rows.
std::size_t excel_rows_needed(const ExportGrid& grid);
// The spreadsheet's number format for a picture: "@n-15.2" -> "0.00", "@n-11" -> "0", "@n-15b"
// -> "0;-0;" (zero shown blank), "@d6." -> "dd.mm.yyyy"; "" for a text picture.
std::string excel_number_format(const rt::Picture& picture);

}  // namespace kep55
