// The rows a report's preview may export, kept in a file of their own while the report runs:
// appended during the run and read back in order by the exporter, so that the rows take no memory
// however many there are. The file has no name (it goes when the run's rows go, whatever way the
// program ends) and lies beside the run's pages, in the user's private folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kep55/export.h"

namespace zelk {

class ExportSpill final : public kep55::ExportRows {
 public:
  ExportSpill() = default;
  ~ExportSpill() override;
  ExportSpill(const ExportSpill&) = delete;
  ExportSpill& operator=(const ExportSpill&) = delete;

  // Appends a row of `count` cells, put one after the other into `cells` by put_cell; the file
  // is made at the first. After a failure (a full disk) no row is kept and error() tells the
  // exporter why.
  void append_cells(std::size_t count, std::string_view cells);
  static void put_cell(std::string& cells, std::string_view cell);

  std::size_t size() const override { return rows_; }
  bool read(std::size_t i, kep55::ExportRow& row) const override;
  std::string error() const override { return error_; }

 private:
  bool flush() const;
  bool fill(std::size_t need) const;
  bool next_row(kep55::ExportRow& row) const;
  void fail(const std::string& what, int err) const;

  int fd_ = -1;
  std::size_t rows_ = 0;
  mutable std::vector<char> out_;      // appended, not yet written
  mutable std::uint64_t written_ = 0;  // bytes in the file
  mutable std::vector<char> in_;       // read ahead
  mutable std::size_t in_at_ = 0;
  mutable std::uint64_t read_offset_ = 0;  // file offset just past in_
  mutable std::size_t next_ = 0;           // the row next_row reads
  mutable std::string error_;
};

}  // namespace zelk
