// Running a report's SQL statement on a table's file: a refused statement stops the report with
// the stop box (end the application or go on) in one of the three text forms; going on reads no
// rows. Some reports first copy the statement to the clipboard.
#pragma once

#include <string>
#include <string_view>

#include "rt/data/file.h"
#include "rt/data/status.h"

namespace zelk {

enum class RefusalText {
  Driver,     // error text & " " & driver's text
  Statement,  // error text & "  " & driver's text & " " & statement
  Table,      // error text & " " & table label & " " & driver's text
  Number,     // error number & " " & driver's text (nothing of the statement)
  Joined,     // error text & " " & driver's text & " " & statement
};

struct SqlOptions {
  RefusalText form = RefusalText::Driver;
  bool copy_to_clipboard = false;
  std::string_view table_label;  // for RefusalText::Table ("ACU", "WDUM ACU")
  bool drives_progress = false;  // the run's progress follows this statement's rows (StandardReport)
};

std::string refusal_text(const rt::data::Status& st, std::string_view statement, const SqlOptions& opt);

// Sets the statement (trailing blanks removed) on the file. True when its rows can be read;
// false after the stop box when the user chose to go on (ending stops the procedure).
bool run_sql(rt::data::File& file, std::string_view statement, const SqlOptions& opt = {});

// The rows a statement gives, counted by the database; -1 when they cannot be counted.
long count_rows(std::string_view statement);

}  // namespace zelk
