// The spreadsheet format of the grid exporter (.xlsx through libxlsxwriter).
#include <fmt/format.h>
#include <unzip.h>
#include <xlsxwriter.h>

#include <algorithm>

#include "kep55/export.h"
#include "rt/date.h"

namespace kep55 {

namespace {

// Days before 1 March 1900 are not spreadsheet dates (and the spreadsheets' own calendar is
// wrong before then), so such dates are written as their text.
bool spreadsheet_date(const rt::Ymd& d) {
  return d.year > 1900 || (d.year == 1900 && d.month >= 3);
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

std::string trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Closes the workbook on every path out of write_xlsx; libxlsxwriter frees it in the close.
struct WorkbookCloser {
  lxw_workbook* book;
  lxw_error closed = LXW_NO_ERROR;
  bool done = false;
  lxw_error close() {
    if (!done) closed = workbook_close(book);
    done = true;
    return closed;
  }
  ~WorkbookCloser() { close(); }
};

// The last characters of `s` without the trailing white space.
std::string_view trimmed_end(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

// An XML part is whole when it ends by closing the element it opened first.
bool whole_xml(std::string_view head, std::string_view tail, bool all_in_head) {
  std::size_t at = head.find('<');
  while (at != std::string_view::npos && at + 1 < head.size() && (head[at + 1] == '?' || head[at + 1] == '!'))
    at = head.find('<', at + 1);
  if (at == std::string_view::npos) return false;
  std::size_t end = head.find_first_of(" \t\r\n/>", at + 1);
  if (end == std::string_view::npos) return false;
  const std::string root(head.substr(at + 1, end - at - 1));
  std::string_view t = trimmed_end(tail);
  if (t.size() >= root.size() + 3 && t.substr(t.size() - root.size() - 3) == "</" + root + ">") return true;
  // A root that closes itself: the whole part is that one element.
  return all_in_head && t.size() >= 2 && t.substr(t.size() - 2) == "/>" &&
         t.find('<', at + 1) == std::string_view::npos;
}

// libxlsxwriter does not report a failed write of its temporary files (a full temporary
// folder): the workbook then comes out short and still "succeeds". Reading every part back and
// checking that each XML part is whole tells the user instead of leaving a broken file.
bool workbook_is_whole(const std::string& file) {
  unzFile zip = unzOpen64(file.c_str());
  if (!zip) return false;
  bool whole = true;
  int entries = 0;
  int rc = unzGoToFirstFile(zip);
  std::vector<char> buf(1 << 16);
  for (; rc == UNZ_OK && whole; rc = unzGoToNextFile(zip), ++entries) {
    char name[256];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK) {
      whole = false;
      break;
    }
    std::string head, tail;
    unsigned long long total = 0;
    int n;
    while ((n = unzReadCurrentFile(zip, buf.data(), static_cast<unsigned>(buf.size()))) > 0) {
      const std::size_t got = static_cast<std::size_t>(n);
      if (head.size() < 1024) head.append(buf.data(), std::min(got, 1024 - head.size()));
      tail.append(buf.data(), got);
      if (tail.size() > 256) tail.erase(0, tail.size() - 256);
      total += got;
    }
    if (unzCloseCurrentFile(zip) != UNZ_OK || n < 0 || total != info.uncompressed_size) whole = false;
    const std::string_view part(name);
    const bool xml = part.ends_with(".xml") || part.ends_with(".rels");
    if (whole && xml) whole = whole_xml(head, tail, total <= head.size());
  }
  if (rc != UNZ_END_OF_LIST_OF_FILE) whole = false;
  unzClose(zip);
  return whole && entries > 0;
}

}  // namespace

std::string excel_number_format(const rt::Picture& picture) {
  if (picture.kind() == rt::Picture::Kind::Number) {
    std::string f = "0";
    if (picture.decimals() > 0) f += "." + std::string(static_cast<std::size_t>(picture.decimals()), '0');
    // A zero-filled picture ("n015") keeps its width.
    std::string zero = trimmed(picture.format(0.0));
    if (!picture.blank_when_zero() && zero.size() > f.size() && zero.front() == '0' &&
        zero.find_first_not_of("0.") == std::string::npos)
      f = zero;
    if (picture.blank_when_zero()) f = f + ";-" + f + ";";
    return f;
  }
  if (picture.kind() == rt::Picture::Kind::Date) {
    // The picture's own arrangement of day, month and year, seen on a date whose parts differ.
    std::string f = picture.format(static_cast<double>(rt::date_from_ymd(2033, 11, 22)));
    replace_all(f, "2033", "yyyy");
    replace_all(f, "22", "dd");
    replace_all(f, "11", "mm");
    return f.empty() ? "dd.mm.yyyy" : f;
  }
  return "";
}

std::size_t excel_rows_needed(const ExportGrid& grid) {
  return grid.row_count() + 1 + (grid.title_line() ? 1 : 0);
}

std::string write_xlsx(const std::string& file, const ExportGrid& grid) {
  if (excel_rows_needed(grid) > kExcelMaxRows)
    return fmt::format(
        "Una hoja de EXCEL admite como máximo {} filas y esta exportación necesita {} (las {} filas del "
        "informe, "
        "los encabezados{}). No se escribió el archivo; elija otro formato, por ejemplo ASCII, o reduzca el "
        "informe.",
        kExcelMaxRows, excel_rows_needed(grid), grid.row_count(), grid.title_line() ? " y el título" : "");
  if (grid.column_count() > LXW_COL_MAX) return "Demasiadas columnas para una hoja de EXCEL.";

  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;  // rows go straight to disk: memory stays flat however many rows
  options.use_zip64 = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
  if (!book) return "No se pudo crear el libro de EXCEL.";
  WorkbookCloser closer{book};

  lxw_doc_properties props{};
  std::string title = grid.title();
  props.title = title.data();
  workbook_set_properties(book, &props);

  lxw_worksheet* sheet = workbook_add_worksheet(book, grid.grid_name().c_str());
  if (!sheet) sheet = workbook_add_worksheet(book, nullptr);
  if (!sheet) return "No se pudo crear la hoja de EXCEL (falta espacio para sus archivos temporales).";

  lxw_format* title_format = workbook_add_format(book);
  format_set_bold(title_format);
  format_set_font_size(title_format, 14);
  lxw_format* heading_format = workbook_add_format(book);
  format_set_bold(heading_format);
  format_set_bottom(heading_format, LXW_BORDER_THIN);
  std::vector<lxw_format*> formats;
  for (std::size_t c = 0; c < grid.column_count(); ++c) {
    std::string f = excel_number_format(grid.picture(c));
    lxw_format* fmt_c = nullptr;
    if (!f.empty()) {
      fmt_c = workbook_add_format(book);
      format_set_num_format(fmt_c, f.c_str());
    }
    formats.push_back(fmt_c);
    const int chars =
        std::max(grid.picture(c).width(), static_cast<int>(rt::char_count(grid.column(c).heading)));
    worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                         std::clamp(chars, 8, 60) + 1, nullptr);
  }

  lxw_error err = LXW_NO_ERROR;
  auto note = [&](lxw_error e) {
    if (err == LXW_NO_ERROR) err = e;
  };
  lxw_row_t row = 0;
  if (grid.title_line()) note(worksheet_write_string(sheet, row++, 0, grid.title().c_str(), title_format));
  for (std::size_t c = 0; c < grid.column_count(); ++c)
    note(worksheet_write_string(sheet, row, static_cast<lxw_col_t>(c), grid.column(c).heading.c_str(),
                                heading_format));
  ++row;
  worksheet_freeze_panes(sheet, row, 0);

  for (std::size_t r = 0; r < grid.row_count() && err == LXW_NO_ERROR; ++r, ++row) {
    for (std::size_t c = 0; c < grid.column_count(); ++c) {
      const auto col = static_cast<lxw_col_t>(c);
      ExportCell cell = grid.cell(r, c);
      switch (cell.kind) {
        case ExportCell::Kind::Empty:
          break;
        case ExportCell::Kind::Number:
          note(worksheet_write_number(sheet, row, col, cell.number, formats[c]));
          break;
        case ExportCell::Kind::Date: {
          const rt::Ymd d = rt::ymd_of(cell.date);
          if (spreadsheet_date(d)) {
            lxw_datetime dt{d.year, d.month, d.day, 0, 0, 0};
            note(worksheet_write_datetime(sheet, row, col, &dt, formats[c]));
          } else {
            note(worksheet_write_string(sheet, row, col, shown_export_text(cell, grid.picture(c)).c_str(),
                                        nullptr));
          }
          break;
        }
        case ExportCell::Kind::Text:
          // Always a string: a text that begins with "=" stays a text and never becomes a formula.
          note(worksheet_write_string(sheet, row, col, cell.text.c_str(), nullptr));
          break;
      }
    }
  }
  if (err != LXW_NO_ERROR) return fmt::format("No se pudo escribir la hoja de EXCEL: {}.", lxw_strerror(err));
  if (lxw_error e = closer.close(); e != LXW_NO_ERROR)
    return fmt::format("No se pudo escribir el libro de EXCEL: {}.", lxw_strerror(e));
  if (!workbook_is_whole(file))
    return "No se pudo escribir el libro de EXCEL completo: falta espacio en el disco o en la carpeta "
           "temporal del "
           "sistema.";
  return {};
}

}  // namespace kep55
