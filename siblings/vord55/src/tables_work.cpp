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

void RunLogFile::name_from_setting() {
  if (!file_.is_open()) file_.set_name(run_log_path());
}

rt::data::Status RunLogFile::Open() {
  if (opens_ > 0) {
    ++opens_;
    return rt::data::Status::success();
  }
  name_from_setting();
  if (!file_.exists()) {
    rt::data::Status st = file_.create();
    if (!st.ok()) return st;
  }
  rt::data::Status st = file_.open_read_write();
  if (st.ok()) opens_ = 1;
  return st;
}

void RunLogFile::Close() {
  if (opens_ == 0) return;
  if (--opens_ == 0) file_.close();
}

rt::data::Status RunLogFile::Add() {
  return file_.add(RRU.LINEA.view());
}

}  // namespace vord55
