/*
 * Gathers what an export needs and hands it over: columns and options go into two queues, rows
 * into a separate row store, and run_exporter passes them on with the title and the output path.
 * FillExportColumns must run before run_exporter. Rows are built cell by cell in a Row and then
 * added whole.
 */
#include "zelk/export_queues.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "rt/paths.h"
#include "zelk/number_text.h"
#include "zelk/procedures.h"

namespace zelk {

void ExportQueues::FillExportColumns(const std::vector<ExportColumn>& columns, std::string_view export_title,
                                     std::string_view fifth_option) {
  // Both queues are emptied before filling, so a second export does not inherit the former columns
  // or options.
  QHL.free();
  std::string numbers;
  for (std::size_t k = 1; k <= columns.size(); ++k) {
    QHL.clear();
    QHL.buffer.ID = static_cast<rt::SHORT>(k);
    QHL.buffer.NOMBRE = columns[k - 1].heading;
    QHL.buffer.LONGITUD = 100;
    QHL.buffer.PICT = columns[k - 1].picture;
    QHL.add();
    // Three columns give "1,2,3,", with the last comma kept; the numbers match the IDs above.
    numbers += std::to_string(k) + ",";
  }
  Q.free();
  // The entries carry no names, so their order is their meaning and the empty ones must stay in
  // place.
  const std::string lines[] = {numbers,
                               ";",
                               "Spanish",
                               "",
                               std::string(fifth_option),
                               "",
                               std::to_string(columns.size()),
                               std::string("HTML|") + "EXCEL|" + "WORD|" + "ASCII|" + "XML|",
                               "REPORT"};
  for (const std::string& l : lines) {
    Q.clear();
    Q.buffer.FIELDPAR = l;
    Q.add();
  }
  title = export_title;
}

ExportQueues::Row& ExportQueues::Row::cell(std::string_view s) {
  // Cells beyond the limit are dropped without an error, and the row stays valid.
  if (count_ >= kep55::kExportCells) return *this;
  ++count_;
  // A cell of no more bytes than characters allowed fits as it is.
  if (s.size() <= kep55::kExportCellChars)
    ExportSpill::put_cell(cells_, s);
  else
    ExportSpill::put_cell(cells_, rt::cut(s, kep55::kExportCellChars));
  return *this;
}
ExportQueues::Row& ExportQueues::Row::text(std::string_view s) {
  return cell(s);
}
ExportQueues::Row& ExportQueues::Row::date(rt::LONG day) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, day);
  return cell(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}
ExportQueues::Row& ExportQueues::Row::number(double v) {
  return cell(plain_number_text(v));
}

void ExportQueues::AddExportRow(const Row& row) {
  // count_ must equal the number of cells encoded in cells_, because the reader decodes exactly
  // that many.
  rows_->append_cells(static_cast<std::size_t>(row.count_), row.cells_);
}

const kep55::ExportRows& ExportQueues::rows() const {
  return *rows_;
}

// The user's output folder, where every file of a run goes (made when missing, private).
std::string ExportQueues::export_path(std::string_view procedure_key) {
  std::filesystem::path dir = rt::output_dir();
  rt::ensure_private_dir(dir);
  return (dir / document_key(procedure_key)).string();
}

void ExportQueues::run_exporter(std::string_view procedure_key) {
  kep55::KEP55_WINEXPEXCEL(QHL, *rows_, Q, 0, title.view(), 0, 1, export_path(procedure_key));
}

}  // namespace zelk
