/*
 * Runs report statements, tells the user when one is refused, and counts the rows a statement
 * gives. RowCount does the count on its own thread while the caller goes on, except under
 * PostgreSQL, where rows() counts in the caller's thread. The mutex guards the connection and the
 * result, and the destructor waits for the thread to end.
 */
#include "zelk/report_sql.h"

#include <chrono>

#include "rt/data/connection.h"
#include "rt/data/sql_text.h"
#include "rt/text.h"
#include "rt/ui/display.h"

namespace zelk {

std::string refusal_text(const rt::data::Status& st, std::string_view statement, const SqlOptions& opt) {
  switch (opt.form) {
    case RefusalText::Statement:
      return st.text + "  " + st.driver_text + " " + std::string(statement);
    case RefusalText::Table:
      return st.text + " " + std::string(opt.table_label) + " " + st.driver_text;
    case RefusalText::Number:
      return std::to_string(st.code) + " " + st.driver_text;
    case RefusalText::TableStatement:
      return st.text + " " + std::string(opt.table_label) + " " + st.driver_text + " " +
             std::string(statement);
    case RefusalText::Joined:
      return st.text + " " + st.driver_text + " " + std::string(statement);
    case RefusalText::Driver:
      break;
  }
  return st.text + " " + st.driver_text;
}

bool run_sql(rt::data::File& file, std::string_view statement, const SqlOptions& opt) {
  const std::string text = rt::clip(statement);
  rt::data::Status st = file.set_sql(text);
  if (st) return true;
  if (opt.copy_to_clipboard) rt::ui::set_clipboard(text);
  rt::ui::stop_box(refusal_text(st, text, opt));
  return false;
}

// Answers -1 when the count cannot be made, which keeps a failure apart from a true count of 0.
long count_rows(std::string_view statement) {
  std::string sql;
  if (!rt::data::prepare_statement_text(rt::clip(statement), sql).ok()) return -1;
  rt::data::Status st;
  auto conn = rt::data::thread_connection(st);
  if (!conn) return -1;
  // Counted without the outer ORDER BY: the sort costs as much as the rows and changes no count.
  auto cur = conn->prepare("SELECT COUNT(*) FROM (" + std::string(rt::data::rows_part(sql)) + "\n) counted_rows", st);
  if (!cur || cur->step() != rt::data::Step::Row) return -1;
  return static_cast<long>(cur->column_int(0));
}

RowCount::RowCount(std::string_view statement) : statement_(statement) {
  if (rt::data::current_settings().kind == rt::data::Kind::PostgreSQL) return;  // rows() counts
  thread_ = std::thread([this] { run(); });
}

void RowCount::run() {
  rt::data::Status st;
  std::shared_ptr<rt::data::Connection> conn = rt::data::thread_connection(st);
  {
    std::lock_guard lock(m_);
    // Shared so that the destructor can interrupt a count running on this thread.
    conn_ = conn;
  }
  const long rows = conn ? count_rows(statement_) : -1;
  conn.reset();
  rt::data::close_thread_connection();
  std::lock_guard lock(m_);
  conn_.reset();
  rows_ = rows;
  done_ = true;
  done_cv_.notify_all();
}

long RowCount::rows() {
  // The first call joins or counts; later calls find the thread joined and done_ set, and return
  // the kept number.
  if (thread_.joinable())
    thread_.join();
  else if (!done_)
    rows_ = count_rows(statement_), done_ = true;
  return rows_;
}

RowCount::~RowCount() {
  if (!thread_.joinable()) return;
  // The database is told to give up until the count ends: an interrupt that comes before the
  // count's statement starts is forgotten when it starts.
  std::unique_lock lock(m_);
  while (!done_) {
    if (conn_) conn_->interrupt();
    // The wait releases the lock, without which run() could never set done_.
    done_cv_.wait_for(lock, std::chrono::milliseconds(5));
  }
  lock.unlock();
  thread_.join();
}

}  // namespace zelk
