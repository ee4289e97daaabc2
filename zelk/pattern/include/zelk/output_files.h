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
// The same image name on a base read before, for a thread that does not hold the dialog's values.
std::string page_image_name(std::string_view base, int k);

// Tells the user, once per run, that an output file could not be written, and records it as not
// written (the run then does not say "completado"); the report goes on.
class OutputFaults {
 public:
  explicit OutputFaults(std::string procedure = {}) : procedure_(std::move(procedure)) {}
  void tell(const std::string& file, const rt::data::Status& st);
  void tell(const std::string& file, const std::string& why);
  bool told() const { return told_; }
  int count() const { return count_; }
  void reset() { told_ = false, count_ = 0; }

 private:
  std::string procedure_;
  bool told_ = false;
  int count_ = 0;
};

// Starts a text file of the report (LineFile, page list) through ASC4: GLO:NOMBRE_ASC4 = name,
// the lines go to "<name>.incompleto", held with others denied writing, and an older file of the
// name is removed. False (told and recorded) when it cannot be made: the name is a folder, the
// file is held by another run, the folder cannot be written.
bool recreate_empty(rt::data::TextFile& asc4, const std::string& name, OutputFaults& faults);

// Adds the file's record as one line. A line that cannot be written is told, and the partial
// file is removed at once: nothing more is written to it.
void add_record(rt::data::TextFile& asc4, OutputFaults& faults);

// Ends the file started by recreate_empty. Whole: renamed to its name and recorded as written.
// Not whole (the run was stopped): kept as "<name>.incompleto" and recorded so. False when nothing
// was left under its name.
bool finish_output(rt::data::TextFile& asc4, bool whole, OutputFaults& faults);

// One LineFile line: every field is its text without trailing blanks followed by the separator
// ("," unless the report writes another), nothing quoted (a separator inside a field stays as it
// is).
class LineBuilder {
 public:
  explicit LineBuilder(std::string& record, char separator = ',') : record_(record), separator_(separator) {
    record_.clear();
  }
  LineBuilder& text(std::string_view s);
  // A heading as the file has it, its blanks kept ("CONCEPTO ").
  LineBuilder& heading(std::string_view s);
  LineBuilder& number(std::string_view picture, double v);
  template <int P, int S>
  LineBuilder& number(std::string_view picture, const rt::Decimal<P, S>& d) {
    return text(rt::parsed_picture(picture).format(d));
  }
  LineBuilder& date(rt::LONG day);  // "D6."; no date: empty
  LineBuilder& plain(double v);     // the plain number form

 private:
  std::string& record_;
  char separator_;
};

}  // namespace zelk
