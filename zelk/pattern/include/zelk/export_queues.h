// The grid export of a report: the column description QHL and the option lines Q, filled by
// FillExportColumns, the rows added by AddExportRow, and the "Exportacion" command of the preview.
// The rows are kept in a file beside the pages (ExportSpill), not in the QDAT queue, so that a run
// of a million rows holds none of them in memory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include "kep55/kep55.h"
#include "rt/decimal.h"
#include "rt/queue.h"
#include "rt/text.h"
#include "zelk/export_spill.h"

namespace zelk {

// The preview's menu command that exports the rows of the run.
inline constexpr int kExportCommand = -1025;
inline constexpr const char* kExportCommandText = "Exportacion";

struct ExportColumn {
  std::string heading;
  std::string picture;  // "@s4", "@n-15.2": the exporter reads the leading "@"
};

// What a report exports: its title and columns, and the rows collected during the run.
class ExportQueues {
 public:
  rt::Queue<kep55::QHL_t> QHL;
  rt::Queue<kep55::Q_t> Q;
  rt::Queue<kep55::QDAT_t> QDAT;  // stays empty: the rows are in rows()
  rt::String<100> title;

  // Empties and refills QHL and Q (nine option lines) and sets the title. `first_option` is the
  // fifth option line ("1" in nearly every report).
  void FillExportColumns(const std::vector<ExportColumn>& columns, std::string_view export_title,
                         std::string_view fifth_option = "1");

  // One row: cells 1..n in column order; cells beyond stay empty. Rows are never removed before
  // the report ends.
  class Row {
   public:
    Row() { cells_.reserve(256); }
    Row& text(std::string_view s);
    Row& date(rt::LONG day);  // the day number
    Row& number(double v);    // plain number
    template <int P, int S>
    Row& number(const rt::Decimal<P, S>& d) {
      return cell(d.text());
    }

   private:
    friend class ExportQueues;
    Row& cell(std::string_view s);
    std::string cells_;  // as ExportSpill::append_cells takes them
    int count_ = 0;
  };
  void AddExportRow(const Row& row);
  // The rows added so far, in order.
  const kep55::ExportRows& rows() const;

  // The export path: the user's output folder & "/" & DocumentKey, no extension (the folder is
  // made when missing).
  static std::string export_path(std::string_view procedure_key);
  // Hands the queues to the grid exporter (FillExportColumns must have run).
  void run_exporter(std::string_view procedure_key);

 private:
  std::unique_ptr<ExportSpill> rows_ = std::make_unique<ExportSpill>();
};

}  // namespace zelk
