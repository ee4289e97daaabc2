/*
 * Keeps export rows in an unnamed temporary file and reads them back by index. A row is stored as
 * its cell count followed by length-prefixed cells; rows gather in out_ until flush writes them. A
 * read flushes what is pending and decodes forward from where the last one stopped, so rising
 * order is cheap and going back restarts at the first row. The first error is kept in error_ and
 * stops later appends and reads.
 */
#include "zelk/export_spill.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace zelk {

namespace {

constexpr std::size_t kBuffer = 1 << 20;

// The folder of the run's pages when it is the user's own private one, else the temporary folder.
std::string spill_folder() {
  const char* t = std::getenv("TMPDIR");
  // A relative or empty TMPDIR is ignored in favour of /tmp.
  std::string base = t && *t == '/' ? t : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string own = base + "/zelk-" + std::to_string(::geteuid());
  struct stat st {};
  // lstat does not follow a link, so a link under this name is not accepted. Any group or other
  // permission also disqualifies the folder: 0700 passes, 0750 does not.
  if (::lstat(own.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0)
    return own;
  return base;
}

// A file without a name: O_TMPFILE where the file system has it, else one removed at once.
int unnamed_file(int& err) {
  const std::string dir = spill_folder();
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = dir + "/zelk-export-XXXXXX";
  // mkostemp writes the chosen name over the X's, and the unlink needs that name. The open
  // descriptor keeps the file usable afterwards.
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  ::unlink(name.c_str());
  return fd;
}

template <class Bytes>
void put_size(Bytes& out, std::size_t n) {
  // Seven bits go into each byte, lowest first, with the top bit set while more follow: 300
  // becomes 0xAC 0x02.
  while (n >= 0x80) {
    out.push_back(static_cast<char>((n & 0x7F) | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<char>(n));
}

}  // namespace

ExportSpill::~ExportSpill() {
  if (fd_ >= 0) ::close(fd_);
}

void ExportSpill::fail(const std::string& what, int err) const {
  if (error_.empty()) error_ = what + ": " + std::error_code(err, std::generic_category()).message();
}

void ExportSpill::put_cell(std::string& cells, std::string_view cell) {
  put_size(cells, cell.size());
  cells.append(cell);
}

void ExportSpill::append_cells(std::size_t count, std::string_view cells) {
  if (!error_.empty()) return;
  if (fd_ < 0) {
    int err = 0;
    fd_ = unnamed_file(err);
    if (fd_ < 0) return fail("no se pudo crear el archivo de las filas", err);
    // The extra room lets the row that crosses the flush mark often fit without a reallocation.
    out_.reserve(kBuffer + 4096);
  }
  put_size(out_, count);
  out_.insert(out_.end(), cells.begin(), cells.end());
  ++rows_;
  if (out_.size() >= kBuffer) flush();
}

bool ExportSpill::flush() const {
  const char* p = out_.data();
  std::size_t left = out_.size();
  while (left > 0) {
    ssize_t n = ::pwrite(fd_, p, left, static_cast<off_t>(written_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail("no se pudieron guardar las filas", n < 0 ? errno : EIO);
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
    // Advances by the bytes really stored, so a short write continues where it stopped.
    written_ += static_cast<std::uint64_t>(n);
  }
  out_.clear();
  return true;
}

// At least `need` unread bytes in in_, when the file has them.
bool ExportSpill::fill(std::size_t need) const {
  if (in_.size() - in_at_ >= need) return true;
  // Bytes already decoded are dropped first, so in_ does not grow with the length of the file.
  in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(in_at_));
  in_at_ = 0;
  while (in_.size() < need && read_offset_ < written_) {
    const std::size_t have = in_.size();
    const std::size_t want = std::max(need - have, kBuffer);
    in_.resize(have + want);
    ssize_t n = ::pread(fd_, in_.data() + have, want, static_cast<off_t>(read_offset_));
    if (n < 0 && errno == EINTR) {
      in_.resize(have);
      continue;
    }
    in_.resize(have + static_cast<std::size_t>(n > 0 ? n : 0));
    if (n <= 0) {
      fail("no se pudieron leer las filas", n < 0 ? errno : EIO);
      return false;
    }
    read_offset_ += static_cast<std::uint64_t>(n);
  }
  return in_.size() >= need;
}

bool ExportSpill::next_row(kep55::ExportRow& row) const {
  auto size = [&](std::size_t& n) {
    n = 0;
    // At most ten bytes are taken, with shifts 0 to 63; a size that has not ended by then fails
    // the row.
    for (int shift = 0; shift < 64; shift += 7) {
      if (!fill(1)) return false;
      const auto b = static_cast<unsigned char>(in_[in_at_++]);
      n |= static_cast<std::size_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return true;
    }
    return false;
  };
  std::size_t cells = 0;
  if (!size(cells)) return false;
  row.resize(cells);
  for (std::string& c : row) {
    std::size_t n = 0;
    if (!size(n) || !fill(n)) return false;
    c.assign(in_.data() + in_at_, n);
    in_at_ += n;
  }
  ++next_;
  return true;
}

bool ExportSpill::read(std::size_t i, kep55::ExportRow& row) const {
  if (!error_.empty() || i >= rows_) return false;
  // Pending rows must reach the file first, since fill reads no further than written_.
  if (!out_.empty() && !flush()) return false;
  // next_ is the row decoded next: at 5, asking for row 5 goes straight on, while asking for row 4
  // rewinds and decodes five rows.
  if (i < next_) {  // from the first row again
    in_.clear();
    in_at_ = 0;
    read_offset_ = 0;
    next_ = 0;
  }
  bool ok = true;
  while (ok && next_ <= i) ok = next_row(row);
  if (ok) return true;
  if (error_.empty()) error_ = "el archivo de las filas está incompleto";
  return false;
}

}  // namespace zelk
