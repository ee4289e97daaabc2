// The class library's file and relation managers: a file manager opens, uses and closes one file
// of the calling thread and reports its errors to its error manager; a relation manager opens a
// file together with its related files.
#pragma once

#include <string>
#include <vector>

#include "rt/data/file.h"
#include "rt/error.h"

namespace rt::data {

// The error manager of file managers that were given none: file managers are per thread, and a
// thread made after the hand-over reports through this one.
void set_default_errors(ErrorClass* errors);
ErrorClass* default_errors();

class FileManager : public File {
 public:
  FileManager(const TableDef& def, void* buffer) : File(def, buffer) {}

  void SetErrors(ErrorClass* errors) { errors_ = errors; }
  ErrorClass* Errors() const { return errors_; }

  // Opens the file: the table must exist with the definition's columns. Opens nest; each Open
  // needs its Close. A failure is reported to the error manager and returned.
  Status Open();
  // Marks the file as used: opened once on first use, closed with the last Close.
  Status UseFile();
  void Close();
  bool IsOpen() const { return opens_ > 0; }
  int OpenCount() const { return opens_; }

  // Fetch by key; a missing row is no error for the error manager (kRecordNotFound, buffer
  // unchanged), a driver failure is reported.
  Status Fetch(const KeyDef& key);
  Status TryFetch(const KeyDef& key) { return fetch(key); }
  // Next row; a driver failure is reported.
  Step Next();
  Step TryNext() { return next(); }

 private:
  void report(int level, const Status& st) const;

  ErrorClass* errors_ = nullptr;
  int opens_ = 0;
  bool used_ = false;
};

// The calling thread's instance of a file manager.
using FileManagerRef = FileManager& (*)();

class RelationManager {
 public:
  RelationManager(FileManagerRef me, std::vector<FileManagerRef> related)
      : me_(me), related_(std::move(related)) {}

  FileManager& Me() const { return me_(); }
  // Open asks for the related files too.
  void SetOpenRelated(bool on = true) { open_related_ = on; }
  // Opens the file (and, when asked, its related files). On a failure nothing stays open.
  Status Open();
  // Closes what Open opened, newest first.
  void Close();

 private:
  FileManagerRef me_;
  std::vector<FileManagerRef> related_;
  bool open_related_ = false;
  std::vector<std::vector<FileManager*>> opened_;  // per Open
};

}  // namespace rt::data
