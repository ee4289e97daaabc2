// The files a report writes besides its pages: the names built on KEP:TMPFILE, the report's own
// text file (ASC4), recreating a file empty, the LineFile line, and the once-per-run notice of a
// file that could not be written.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "rt/data/text_file.h"
#include "rt/decimal.h"
#include "rt/picture.h"
#include "rt/text.h"

namespace zelk {

// The destination chosen in the destination dialog (KEP:DESTINO of this thread).
enum class OutputTarget { Preview, Disco, Archivo, MetaFile, Email };
// "Disco" is compared exactly (blank-padded), the others without regard to case and trailing
// blanks.
OutputTarget output_target(std::string_view destino);
OutputTarget current_output_target();

// Names built on KEP:TMPFILE without trailing blanks.
std::string line_file_name();        // B.syt
std::string page_image_name(int k);  // B001.wmf ("n03"; from 1000 on, all digits)
std::string page_list_name();        // B.wsy
std::string disk_print_file_name();  // B

// Tells the user, once per run, that an output file could not be written; the report goes on.
class OutputFaults {
 public:
  explicit OutputFaults(std::string procedure = {}) : procedure_(std::move(procedure)) {}
  void tell(const std::string& file, const rt::data::Status& st);
  bool told() const { return told_; }
  int count() const { return count_; }
  void reset() { told_ = false, count_ = 0; }

 private:
  std::string procedure_;
  bool told_ = false;
  int count_ = 0;
};

// GLO:NOMBRE_ASC4 = name, then the file is opened for reading and writing (others denied
// writing), closed, removed, created, closed and opened again the same way; it stays open for
// adding lines. False (and the user told once) when it could not be made ready.
bool recreate_empty(rt::data::TextFile& asc4, const std::string& name, OutputFaults& faults);

// Adds the file's record as one line; a failure is told once.
void add_record(rt::data::TextFile& asc4, OutputFaults& faults);

// One LineFile line: every field is its text without trailing blanks followed by ",", nothing
// quoted (a "," inside a field stays as it is).
class LineBuilder {
 public:
  explicit LineBuilder(std::string& record) : record_(record) { record_.clear(); }
  LineBuilder& text(std::string_view s);
  // A heading as the file has it, its blanks kept ("CONCEPTO ").
  LineBuilder& heading(std::string_view s);
  LineBuilder& number(std::string_view picture, double v);
  template <int P, int S>
  LineBuilder& number(std::string_view picture, const rt::Decimal<P, S>& d) {
    return text(rt::Picture::parse(picture).format(d));
  }
  LineBuilder& date(rt::LONG day);  // "D6."; no date: empty
  LineBuilder& plain(double v);     // the plain number form

 private:
  std::string& record_;
};

}  // namespace zelk
