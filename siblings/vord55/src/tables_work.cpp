/*
 * Defines two work files and the run log, a text file written line by line. The log's path is
 * shared by the threads under a mutex, but each thread has its own RRU buffer and RunLogFile, so
 * Add writes the line its own thread put in RRU.
 */
#include "vord55/tables_work.h"

#include <mutex>

#include "define.h"

namespace vord55 {

// Work files: no table in the database, only the rows of the statements set on them.
VORD55_TABLE_DEF(WQBS, {}, {}, false)
VORD55_TABLE_DEF(WDUM, {}, {}, false)
VORD55_DEFINE_FILE(WQBS)
VORD55_DEFINE_FILE(WDUM)

const rt::RecordLayout& RRU_Record::layout() {
  static const rt::RecordLayout l{"RRU", {RT_F(LINEA)}};
  return l;
}

thread_local RRU_Record RRU;
thread_local RunLogFile Relate_RRU;

namespace {
std::mutex g_path_mutex;
std::string g_path = "RRU.TXT";
}  // namespace

void set_run_log_path(std::string path) {
  std::lock_guard lock(g_path_mutex);
  g_path = std::move(path);
}

std::string run_log_path() {
  std::lock_guard lock(g_path_mutex);
  return g_path;
}

namespace {

// The setting's name with "-n" before the extension (the last "." after the last "/").
std::string numbered(const std::string& base, int n) {
  if (n == 1) return base;
  const std::size_t slash = base.rfind('/');
  std::size_t dot = base.rfind('.');
  // A dot in a folder's name or at the start of the file's name begins no extension. "RRU.TXT"
  // with 2 gives "RRU-2.TXT", "logs.d/RRU" gives "logs.d/RRU-2". Without a slash, slash + 1 wraps
  // to 0, so ".log" gives ".log-2".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
    dot = base.size();
  return base.substr(0, dot) + "-" + std::to_string(n) + base.substr(dot);
}

constexpr int kMostLogs = 999;

}  // namespace

rt::data::Status RunLogFile::Open() {
  // A nested Open only counts, and keeps the file already chosen even if the path has changed
  // since.
  if (opens_ > 0) {
    ++opens_;
    return rt::data::Status::success();
  }
  const std::string base = run_log_path();
  rt::data::Status st;
  for (int n = 1; n <= kMostLogs; ++n) {
    file_.set_name(numbered(base, n));
    if (!file_.exists()) {
      st = file_.create();
      // A file held by another is no final failure: the loop goes on to the next number.
      if (!st.ok() && !file_.held_by_another()) return st;
    }
    st = file_.open_read_write();
    if (st.ok()) {
      opens_ = 1;
      return st;
    }
    if (!file_.held_by_another()) return st;
  }
  return st;
}

rt::data::Status RunLogFile::Reset() {
  if (opens_ == 0) {
    // This Open counts like any other and needs its own Close.
    if (rt::data::Status st = Open(); !st.ok()) return st;
  }
  return file_.truncate();
}

void RunLogFile::Close() {
  if (opens_ == 0) return;
  if (--opens_ == 0) file_.close();
}

rt::data::Status RunLogFile::Add() {
  return file_.add(RRU.LINEA.view());
}

}  // namespace vord55
