// Work files and the run log. WQBS and WDUM receive the rows of free statements: every column
// read by position as text (C1, C2, ...). RRU is the run log, a text file of one line per record.
#pragma once

#include "rt/data/text_file.h"
#include "vord55/table_macros.h"

namespace vord55 {

#define VORD55_WORK_COLUMNS(X)   \
  X(rt::CString<256>, C1, Auto)  \
  X(rt::CString<256>, C2, Auto)  \
  X(rt::CString<256>, C3, Auto)  \
  X(rt::CString<256>, C4, Auto)  \
  X(rt::CString<256>, C5, Auto)  \
  X(rt::CString<256>, C6, Auto)  \
  X(rt::CString<256>, C7, Auto)  \
  X(rt::CString<256>, C8, Auto)  \
  X(rt::CString<256>, C9, Auto)  \
  X(rt::CString<256>, C10, Auto) \
  X(rt::CString<256>, C11, Auto) \
  X(rt::CString<256>, C12, Auto) \
  X(rt::CString<256>, C13, Auto) \
  X(rt::CString<256>, C14, Auto) \
  X(rt::CString<256>, C15, Auto) \
  X(rt::CString<256>, C16, Auto) \
  X(rt::CString<256>, C17, Auto) \
  X(rt::CString<256>, C18, Auto) \
  X(rt::CString<256>, C19, Auto) \
  X(rt::CString<256>, C20, Auto) \
  X(rt::CString<256>, C21, Auto) \
  X(rt::CString<256>, C22, Auto) \
  X(rt::CString<256>, C23, Auto) \
  X(rt::CString<256>, C24, Auto) \
  X(rt::CString<256>, C25, Auto) \
  X(rt::CString<256>, C26, Auto) \
  X(rt::CString<256>, C27, Auto) \
  X(rt::CString<256>, C28, Auto) \
  X(rt::CString<256>, C29, Auto) \
  X(rt::CString<256>, C30, Auto) \
  X(rt::CString<256>, C31, Auto) \
  X(rt::CString<256>, C32, Auto) \
  X(rt::CString<256>, C33, Auto) \
  X(rt::CString<256>, C34, Auto) \
  X(rt::CString<256>, C35, Auto) \
  X(rt::CString<256>, C36, Auto) \
  X(rt::CString<256>, C37, Auto) \
  X(rt::CString<256>, C38, Auto) \
  X(rt::CString<256>, C39, Auto) \
  X(rt::CString<256>, C40, Auto)

#define VORD55_FIELDS_WQBS(X) VORD55_WORK_COLUMNS(X)
#define VORD55_FIELDS_WDUM(X) VORD55_WORK_COLUMNS(X)

VORD55_DECLARE_TABLE(WQBS)
VORD55_DECLARE_TABLE(WDUM)

// The run log: one instance per thread, every instance naming the same file.
struct RRU_Record {
  using Self = RRU_Record;
  rt::String<1500> LINEA;
  static const rt::RecordLayout& layout();
};
extern thread_local RRU_Record RRU;

// Relate:RRU and Access:RRU in one: open (made when missing), close, append RRU:LINEA; the
// underlying text file for create, remove, size and name. Opens nest: the first one takes the
// file, the last close lets it go.
//
// One log per running procedure: the first instance to open takes the file of the setting; an
// instance that opens while another (a thread of this process, or another process) holds that
// file takes the first free one of the same name with "-2", "-3", ... before its extension, so no
// two runs ever empty or append to each other's log. While open, the instance keeps its file.
class RunLogFile {
 public:
  rt::data::Status Open();
  void Close();
  // Appends RRU:LINEA (trailing blanks removed) as one line.
  rt::data::Status Add();
  // Leaves the log open (opening it when it is not) and empty.
  rt::data::Status Reset();
  bool IsOpen() const { return opens_ > 0; }
  rt::data::TextFile& file() { return file_; }
  const std::string& name() const { return file_.name(); }

 private:
  rt::data::TextFile file_{1500};
  int opens_ = 0;
};
extern thread_local RunLogFile Relate_RRU;

// The run log's file (the host sets it from the settings; "RRU.TXT" in the working folder until
// then). Instances that are not open take the new name on their next Open.
void set_run_log_path(std::string path);
std::string run_log_path();

}  // namespace vord55
