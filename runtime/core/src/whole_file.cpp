/*
 * Writes a file so that its name appears only with complete contents. The bytes go to an unnamed
 * file or to a partial file beside the target, and commit gives them the final name by a link or a
 * rename. The order is open or open_unshared, then write, then commit; an object destroyed while
 * still open discards its work. A failed write is remembered, so later writes and commit refuse.
 * copy_whole runs this sequence over the contents of another file.
 */
#include "rt/whole_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rt {

namespace {

std::string reason(int err) {
  return err == EWOULDBLOCK ? "el archivo está en uso" : std::strerror(err);
}

}  // namespace

std::string incomplete_name(std::string_view name) {
  return std::string(name) + std::string(kIncompleteSuffix);
}

bool replaceable(const std::string& name, std::string& why) {
  struct stat st {};
  // lstat does not follow links: a symbolic link counts as replaceable, and the rename replaces
  // the link, not its target.
  if (::lstat(name.c_str(), &st) != 0) return true;  // nothing there (or a folder the open will name)
  if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return true;
  why = S_ISDIR(st.st_mode) ? "hay una carpeta con ese nombre" : "ese nombre no es un archivo normal";
  return false;
}

WholeFile::~WholeFile() {
  if (is_open()) discard();
}

bool WholeFile::fail(int err) {
  error_ = reason(err);
  failed_ = true;
  return false;
}

void WholeFile::close_fd() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  unnamed_ = false;
}

namespace {

// "a/b" gives "a", "/b" gives "/" and "b" gives ".".
std::string folder_of(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

bool taken(const std::string& name) {
  struct stat st {};
  // An error other than ENOENT counts as taken, which sends the caller to the named way, where the
  // error is reported.
  return ::lstat(name.c_str(), &st) == 0 || errno != ENOENT;
}

}  // namespace

bool WholeFile::open_unshared(std::string name) {
  if (is_open()) discard();
  if (taken(name) || taken(incomplete_name(name))) return open(std::move(name));
  // Made in the target's folder because a hard link cannot cross file systems. It is opened for
  // reading too, since commit may have to copy the bytes back out of it.
  const int fd = ::open(folder_of(name).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) return open(std::move(name));  // a file system without unnamed files
  name_ = std::move(name);
  error_.clear();
  failed_ = false;
  fd_ = fd;
  unnamed_ = true;
  return true;
}

bool WholeFile::link_unnamed(const std::string& to) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  // linkat does not replace an existing name; it fails, and commit then turns to the partial file.
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool WholeFile::open(std::string name) {
  if (is_open()) discard();
  name_ = std::move(name);
  error_.clear();
  failed_ = false;
  if (!replaceable(name_, error_)) return false;
  const std::string part = partial();
  // A writer that ends removes its partial file; the one opened must still be the one named.
  for (int attempt = 0; attempt < 10; ++attempt) {
    // Opened without O_TRUNC, which would empty a partial file that another writer still holds; it
    // is emptied only once locked.
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return fail(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      ::close(fd);
      return fail(err);
    }
    struct stat held {}, named {};
    // Between the open and the lock the earlier holder may have renamed or removed the file. The
    // lock would then be on a file no longer under this name, so the attempt is repeated.
    if (::fstat(fd, &held) == 0 && ::stat(part.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      if (!S_ISREG(held.st_mode)) {
        ::close(fd);
        error_ = "ese nombre no es un archivo normal";
        return false;
      }
      if (::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(err);
      }
      fd_ = fd;
      return true;
    }
    ::close(fd);
  }
  return fail(EWOULDBLOCK);
}

bool WholeFile::write(std::string_view bytes) {
  if (failed_) return false;
  if (!is_open()) {
    // An earlier reason, such as that of a failed open, is kept.
    if (error_.empty()) error_ = "el archivo no está abierto";
    return false;
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(n < 0 ? errno : ENOSPC);
    // The system may take fewer bytes than offered; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool WholeFile::commit() {
  if (!is_open()) {
    if (error_.empty()) error_ = "el archivo no está abierto";
    return false;
  }
  if (failed_) {  // what could not be written is missing from it
    discard();
    return false;
  }
  if (unnamed_) {
    if (!replaceable(name_, error_)) {
      close_fd();
      return false;
    }
    if (!link_unnamed(name_)) {
      // The name was taken meanwhile, or the file cannot be linked: through the partial file.
      const int bytes = fd_;
      // Detached first, or open would discard and close the file whose bytes are still needed.
      fd_ = -1;
      unnamed_ = false;
      const bool copied = open(name_) && take_bytes_of(bytes);
      ::close(bytes);
      if (!copied) {
        discard();
        return false;
      }
      // open has left a named partial file, so this second call takes the rename path and goes no
      // deeper.
      return commit();
    }
    const int rc = ::close(fd_);
    const int err = errno;
    fd_ = -1;
    unnamed_ = false;
    // close can report a write error that came late, so the name just given is withdrawn.
    if (rc != 0) {
      ::unlink(name_.c_str());
      return fail(err);
    }
    return true;
  }
  const std::string part = partial();
  // Renamed while the lock is held, so that no other writer takes the partial file meanwhile.
  if (!replaceable(name_, error_) || ::rename(part.c_str(), name_.c_str()) != 0) {
    if (error_.empty()) error_ = reason(errno);
    ::unlink(part.c_str());
    close_fd();
    return false;
  }
  const int rc = ::close(fd_);
  // Saved because unlink may change errno.
  const int err = errno;
  fd_ = -1;
  if (rc != 0) {
    // What the system could not write is not in the file: it is not whole.
    ::unlink(name_.c_str());
    return fail(err);
  }
  return true;
}

void WholeFile::discard() {
  if (!is_open()) return;
  // Removed before the descriptor is closed, while the lock still keeps other writers off that
  // name.
  if (!unnamed_) ::unlink(partial().c_str());
  close_fd();
}

void WholeFile::keep_incomplete() {
  // A named partial file is already in place; an unnamed one needs a link, and its bytes are lost
  // if the name is taken.
  if (unnamed_ && !taken(partial())) link_unnamed(partial());
  close_fd();
}

// Appends what `from` holds from its start.
bool WholeFile::take_bytes_of(int from) {
  char buf[65536];
  for (off_t at = 0;;) {
    // Reads by explicit position, because the descriptor's own offset stands at the end of what
    // was written.
    const ssize_t n = ::pread(from, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    if (n == 0) return true;
    if (!write(std::string_view(buf, static_cast<std::size_t>(n)))) return false;
    at += n;
  }
}

// Copies contents only: the new file gets mode 0644 less the umask, whatever the source has.
bool copy_whole(const std::string& from, const std::string& to, std::string& why) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (in < 0) {
    why = std::strerror(errno) + std::string(": ") + from;
    return false;
  }
  WholeFile out;
  bool ok = out.open_unshared(to);
  char buf[65536];
  while (ok) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno) + std::string(": ") + from;
      ::close(in);
      return false;  // the partial copy goes with `out`
    }
    if (n == 0) break;
    ok = out.write(std::string_view(buf, static_cast<std::size_t>(n)));
  }
  ::close(in);
  // Reached with ok only after the source was read to its end and every piece was written.
  if (ok) ok = out.commit();
  if (!ok) why = out.error();
  return ok;
}

}  // namespace rt
