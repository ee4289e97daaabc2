#include "zelk/export_queues.h"

#include <filesystem>
#include <system_error>

#include "rt/number.h"
#include "rt/paths.h"
#include "zelk/procedures.h"

namespace zelk {

void ExportQueues::FillExportColumns(const std::vector<ExportColumn>& columns, std::string_view export_title,
                                     std::string_view fifth_option) {
  QHL.free();
  std::string numbers;
  for (std::size_t k = 1; k <= columns.size(); ++k) {
    QHL.clear();
    QHL.buffer.ID = static_cast<rt::SHORT>(k);
    QHL.buffer.NOMBRE = columns[k - 1].heading;
    QHL.buffer.LONGITUD = 100;
    QHL.buffer.PICT = columns[k - 1].picture;
    QHL.add();
    numbers += std::to_string(k) + ",";
  }
  Q.free();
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

ExportQueues::Row& ExportQueues::Row::cell(std::string s) {
  row_.set(next_++, s);
  return *this;
}
ExportQueues::Row& ExportQueues::Row::text(std::string_view s) {
  return cell(std::string(s));
}
ExportQueues::Row& ExportQueues::Row::date(rt::LONG day) {
  return cell(std::to_string(day));
}
ExportQueues::Row& ExportQueues::Row::number(double v) {
  return cell(rt::plain_number(v));
}

void ExportQueues::AddExportRow(const Row& row) {
  rows_->append(row.row_.cells);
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
