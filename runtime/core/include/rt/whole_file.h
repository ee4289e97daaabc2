// Output files that appear under their name only when whole. The bytes go to
// "<name>.incompleto" beside the name, held with flock(2) so that two writers of one name exclude
// each other; commit() renames it into place. A file that failed is removed; one whose run was
// stopped may be kept under the name that says so.
#pragma once

#include <string>
#include <string_view>

namespace rt {

inline constexpr std::string_view kIncompleteSuffix = ".incompleto";

// "<name>.incompleto"
std::string incomplete_name(std::string_view name);

// False, with the reason, when `name` is taken by something a file cannot replace (a folder, a
// FIFO, a device).
bool replaceable(const std::string& name, std::string& why);

class WholeFile {
 public:
  WholeFile() = default;
  ~WholeFile();  // neither committed nor kept: the partial file is removed
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Makes the partial file, empty. False (see error()) when the name cannot be replaced, another
  // writer holds the partial file or the folder cannot be written.
  bool open(std::string name);
  // As open(), for a writer that makes many new files of its own (page images): while neither the
  // name nor its partial file exists, the bytes go to an unnamed file of the folder that takes the
  // name at commit, one change to the folder instead of two. Another writer of the name is not
  // kept out meanwhile: the last to commit wins.
  bool open_unshared(std::string name);
  // Appends; false from the first failure on (a full disk, the file-size limit).
  bool write(std::string_view bytes);
  // Closes and renames the partial file to its name; false (and the partial removed) after a
  // failed write or when it cannot be put in place.
  bool commit();
  // Closes and removes the partial file.
  void discard();
  // Closes and leaves the partial file under its name.
  void keep_incomplete();

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& name() const { return name_; }
  std::string partial() const { return incomplete_name(name_); }
  // Why the last operation failed: the file and the system's reason.
  const std::string& error() const { return error_; }

 private:
  bool fail(int err);
  void close_fd();
  bool link_unnamed(const std::string& to);
  bool take_bytes_of(int from);

  std::string name_;
  int fd_ = -1;
  bool unnamed_ = false;  // an O_TMPFILE file, linked in at commit
  bool failed_ = false;
  std::string error_;
};

// Copies `from` to `to` as a whole file (opened unshared: a page image); false with the reason
// when it could not.
bool copy_whole(const std::string& from, const std::string& to, std::string& why);

}  // namespace rt
