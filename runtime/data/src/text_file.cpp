/*
 * Reads and appends text files one line at a time, holding an exclusive lock while a file is open.
 * Lines added go straight to the file or, in gathering mode, collect in gathered_ until flush()
 * writes them; reading, measuring and copying flush first so that they see those lines. Creating
 * and removing need the file closed, adding and truncating need it open for writing.
 */
#include "rt/data/text_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "rt/text.h"

namespace rt::data {

namespace {

// EWOULDBLOCK is what flock gives when another holder has the lock; it counts as access denied,
// with a text saying the file is in use.
Status os_error(int err, const std::string& name) {
  int code = err == ENOENT                                           ? kFileNotFound
             : (err == EACCES || err == EPERM || err == EWOULDBLOCK) ? kAccessDenied
                                                                     : kFileSystemError;
  std::string why = err == EWOULDBLOCK ? "el archivo está en uso" : std::strerror(err);
  return Status::error(code, why + ": " + name);
}

}  // namespace

namespace {

// Bytes that gathering mode collects before add() writes them out in one go.
constexpr std::size_t kGathered = 64 * 1024;

// Writes all of `bytes` to `fd`; errno tells why it could not.
bool write_all(int fd, std::string_view bytes) {
  // write() may take fewer bytes than asked, so the loop goes on from `done`; a call interrupted
  // by a signal is simply repeated.
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// A destructor has no way to return a status, so a caller who must know whether the last lines
// were written calls close() first.
TextFile::~TextFile() {
  if (fd_ >= 0) {
    static_cast<void>(flush());
    ::close(fd_);
  }
}

Status TextFile::flush() const {
  if (gathered_.empty() || fd_ < 0) return Status::success();
  const bool ok = write_all(fd_, gathered_);
  // errno is saved before anything else can change it. The gathered lines are dropped even after a
  // failed write, part of which may already be in the file, so a later flush does not send them
  // twice.
  const int err = errno;
  gathered_.clear();
  return ok ? Status::success() : os_error(err, name_);
}

bool TextFile::exists() const {
  struct stat st;
  return !name_.empty() && ::stat(name_.c_str(), &st) == 0;
}

Status TextFile::create() {
  if (fd_ >= 0) return remember(Status::error(kAccessDenied, "el archivo está abierto: " + name_));
  held_ = false;
  // O_TRUNC is left out on purpose: it would empty the file at opening, before the lock is
  // obtained. The ftruncate further down does it under the lock.
  int fd = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return remember(os_error(errno, name_));
  // Emptying a file that another holds open would pull it from under it.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved before close(), which may set errno itself.
    int err = errno;
    held_ = err == EWOULDBLOCK;
    ::close(fd);
    return remember(os_error(err, name_));
  }
  int rc = ::ftruncate(fd, 0);
  int err = errno;
  ::close(fd);
  return remember(rc == 0 ? Status::success() : os_error(err, name_));
}

// Readers take the exclusive lock too, so a second open fails at once instead of waiting. The lock
// belongs to the open descriptor and ends when that is closed.
Status TextFile::open_locked(int flags) {
  if (fd_ >= 0) return remember(Status::error(kAccessDenied, "el archivo ya está abierto: " + name_));
  held_ = false;
  int fd = ::open(name_.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return remember(os_error(errno, name_));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    // held_ tells a refusal due to another holder from other failures.
    held_ = err == EWOULDBLOCK;
    ::close(fd);
    return remember(os_error(err, name_));
  }
  fd_ = fd;
  // Nothing buffered from an earlier opening may show up in this one.
  gathered_.clear();
  read_buf_.clear();
  read_pos_ = 0;
  read_eof_ = false;
  writable_ = (flags & O_ACCMODE) == O_RDWR;
  return remember(Status::success());
}

Status TextFile::open_read() {
  return open_locked(O_RDONLY);
}
Status TextFile::open_read_write() {
  // With O_APPEND each write lands at the end of the file, wherever next() has read to.
  return open_locked(O_RDWR | O_APPEND);
}

Status TextFile::close() {
  if (fd_ < 0) return remember(Status::error(kFileNotOpen, name_));
  // Gathered lines must go out while the descriptor is still valid. If that fails, its error is
  // reported rather than the result of the close.
  Status written = flush();
  int rc = ::close(fd_);
  int err = errno;
  fd_ = -1;
  // Gathering lasts for one opening and must be asked for again after the next.
  gather_ = false;
  if (!written) return remember(written);
  return remember(rc == 0 ? Status::success() : os_error(err, name_));
}

Status TextFile::remove() {
  if (fd_ >= 0) return remember(Status::error(kAccessDenied, "el archivo está abierto: " + name_));
  // Opened only to take the lock, so that a file in use elsewhere is not removed; the lock is held
  // until the unlink is done.
  int fd = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return remember(os_error(errno, name_));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    return remember(os_error(err, name_));
  }
  int rc = ::unlink(name_.c_str());
  int err = errno;
  ::close(fd);
  return remember(rc == 0 ? Status::success() : os_error(err, name_));
}

Status TextFile::truncate() {
  if (fd_ < 0) return remember(Status::error(kFileNotOpen, name_));
  if (!writable_) return remember(Status::error(kAccessDenied, "abierto solo para lectura: " + name_));
  // Lines not yet written are part of the content being emptied, so they go as well.
  gathered_.clear();
  if (::ftruncate(fd_, 0) != 0) return remember(os_error(errno, name_));
  return remember(Status::success());
}

Status TextFile::add(std::string_view line) {
  if (fd_ < 0) return remember(Status::error(kFileNotOpen, name_));
  if (!writable_) return remember(Status::error(kAccessDenied, "abierto solo para lectura: " + name_));
  std::string cut_line;
  if (line.size() > record_chars_) {  // no more bytes than characters allowed: it fits as it is
    cut_line = cut(line, record_chars_);
    line = cut_line;
  }
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  std::string own;
  std::string& out = gather_ ? gathered_ : own;
  // Marks where this record begins in `out`, so that the line ends of records gathered earlier are
  // left alone.
  const std::size_t start = out.size();
  out.append(line);
  // One record is one line: a line end inside the text (a driver's message of several lines) would
  // make it two.
  if (std::memchr(line.data(), '\n', line.size()) || std::memchr(line.data(), '\r', line.size()))
    for (std::size_t i = start; i < out.size(); ++i)
      if (out[i] == '\n' || out[i] == '\r') out[i] = ' ';
  out += '\n';
  // While gathering, a write error shows up in the add() that fills the batch or in a later flush,
  // not in the add() of the line concerned.
  if (gather_) return remember(gathered_.size() >= kGathered ? flush() : Status::success());
  if (!write_all(fd_, out)) return remember(os_error(errno, name_));
  return remember(Status::success());
}

Step TextFile::next() {
  if (fd_ < 0) {
    remember(Status::error(kFileNotOpen, name_));
    return Step::Error;
  }
  if (Status st = flush(); !st) {
    remember(st);
    return Step::Error;
  }
  while (true) {
    std::size_t nl = read_buf_.find('\n', read_pos_);
    // A last line without a line end still counts: "a\nb" gives the rows "a" and "b", then the
    // end.
    if (nl != std::string::npos || (read_eof_ && read_pos_ < read_buf_.size())) {
      std::size_t end = nl == std::string::npos ? read_buf_.size() : nl;
      std::string_view line(read_buf_.data() + read_pos_, end - read_pos_);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // A longer line is cut to the record size and its remainder skipped, since read_pos_ moves
      // past the whole line.
      record_ = cut(line, record_chars_);
      read_pos_ = nl == std::string::npos ? read_buf_.size() : nl + 1;
      remember(Status::success());
      return Step::Row;
    }
    if (read_eof_) {
      remember(Status::error(kEndOfFile));
      return Step::End;
    }
    // Drops what has been consumed, so the buffer keeps just the unfinished line and the next
    // chunk is joined to it.
    read_buf_.erase(0, read_pos_);
    read_pos_ = 0;
    char chunk[65536];
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      remember(os_error(errno, name_));
      return Step::Error;
    }
    // The end is only noted here; another turn of the loop gives out any text still in the buffer.
    if (n == 0) read_eof_ = true;
    read_buf_.append(chunk, static_cast<std::size_t>(n));
  }
}

Status TextFile::size(std::uint64_t& bytes) const {
  if (Status written = flush(); !written) return written;
  struct stat st;
  int rc = fd_ >= 0 ? ::fstat(fd_, &st) : ::stat(name_.c_str(), &st);
  if (rc != 0) return os_error(errno, name_);
  bytes = static_cast<std::uint64_t>(st.st_size);
  return Status::success();
}

// -1 stands for a failure, which sets it apart from an empty file's 0.
std::int64_t TextFile::size() const {
  std::uint64_t b = 0;
  return size(b).ok() ? static_cast<std::int64_t>(b) : -1;
}

Status TextFile::copy_to(const std::string& dest) const {
  if (Status written = flush(); !written) return written;
  std::error_code ec;
  // A missing source is told apart here by its own code; a failed copy is reported with the
  // destination's name.
  if (!std::filesystem::exists(name_, ec)) return Status::error(kFileNotFound, name_);
  std::filesystem::copy_file(name_, dest, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return Status::error(kFileSystemError, ec.message() + ": " + dest);
  return Status::success();
}

}  // namespace rt::data
