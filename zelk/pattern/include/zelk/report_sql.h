// Running a report's SQL statement on a table's file: a refused statement stops the report with
// the stop box (end the application or go on) in one of the three text forms; going on reads no
// rows. Some reports first copy the statement to the clipboard.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "rt/data/file.h"
#include "rt/data/status.h"

namespace zelk {

enum class RefusalText {
  Driver,     // error text & " " & driver's text
  Statement,  // error text & "  " & driver's text & " " & statement
  Table,      // error text & " " & table label & " " & driver's text
  Number,     // error number & " " & driver's text (nothing of the statement)
  Joined,     // error text & " " & driver's text & " " & statement
  TableStatement,  // error text & " " & table label & " " & driver's text & " " & statement
};

struct SqlOptions {
  RefusalText form = RefusalText::Driver;
  bool copy_to_clipboard = false;
  std::string_view table_label;  // for RefusalText::Table and TableStatement ("ACU", "WDUM ACU")
  bool drives_progress = false;  // the run's progress follows this statement's rows (StandardReport)
};

std::string refusal_text(const rt::data::Status& st, std::string_view statement, const SqlOptions& opt);

// Sets the statement (trailing blanks removed) on the file. True when its rows can be read;
// false after the stop box when the user chose to go on (ending stops the procedure).
bool run_sql(rt::data::File& file, std::string_view statement, const SqlOptions& opt = {});

// The rows a statement gives, counted by the database; -1 when they cannot be counted.
long count_rows(std::string_view statement);

// count_rows on a thread and a connection of its own, so that the count runs beside the caller's
// own work (a statement's first step, which sorts its rows). On PostgreSQL, where a connection
// is a session on the server, rows() counts on the caller's connection instead.
class RowCount {
 public:
  explicit RowCount(std::string_view statement);
  ~RowCount();  // a count still running is given up
  RowCount(const RowCount&) = delete;
  RowCount& operator=(const RowCount&) = delete;
  // Waits for the count: count_rows's answer.
  long rows();

 private:
  void run();
  std::string statement_;
  std::mutex m_;
  std::condition_variable done_cv_;
  bool done_ = false;
  long rows_ = -1;
  std::shared_ptr<rt::data::Connection> conn_;  // the counting thread's, while it counts
  std::thread thread_;
};

}  // namespace zelk
