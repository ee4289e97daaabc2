// A plain text file of one record per line (UTF-8, LF), such as each report's ASC4 and the run
// log. Sharing is enforced with flock(2) on the open file: "read, others denied" and "read and
// write, others denied writing" both hold an exclusive lock, since with these two modes any two
// opens of one file exclude each other. The lock holds between threads and between processes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rt/data/status.h"

namespace rt::data {

class TextFile {
 public:
  explicit TextFile(std::size_t record_chars = 5000) : record_chars_(record_chars) {}
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& name() const { return name_; }
  std::size_t record_chars() const { return record_chars_; }
  // The record buffer: what add() writes and next() reads.
  std::string& record() { return record_; }

  Status create();           // an empty file of this name (an existing one is emptied)
  Status open_read();        // for reading, others denied
  Status open_read_write();  // for reading and appending, others denied writing
  Status close();
  Status remove();
  // Empties the open file in place (it stays open and locked).
  Status truncate();
  bool is_open() const { return fd_ >= 0; }
  // The last open or create failed because another holds the file.
  bool held_by_another() const { return held_; }
  bool exists() const;

  // Appends one line: the text cut to the record size, trailing blanks removed, any line end inside
  // it made a blank, then LF.
  Status add(std::string_view line);
  // From now until the file is closed, added lines are written 64 KB at a time (a write that fails
  // is told by the add, truncate, size or close that writes them), not one write each.
  void gather_lines() { gather_ = true; }
  Status add() { return add(record_); }
  // Reads the next line into the record (cut to the record size).
  Step next();
  // Size in bytes of the file of this name (or of the open file).
  Status size(std::uint64_t& bytes) const;
  std::int64_t size() const;  // -1 on error
  // Copies the file of this name to `dest` (replacing it).
  Status copy_to(const std::string& dest) const;

  const Status& status() const { return status_; }

 private:
  Status open_locked(int flags);
  // Writes the gathered lines.
  Status flush() const;
  Status remember(Status st) {
    status_ = st;
    return st;
  }

  std::size_t record_chars_;
  std::string name_;
  std::string record_;
  int fd_ = -1;
  bool writable_ = false;
  bool held_ = false;
  bool gather_ = false;
  mutable std::string gathered_;
  std::string read_buf_;
  std::size_t read_pos_ = 0;
  bool read_eof_ = false;
  Status status_;
};

}  // namespace rt::data
