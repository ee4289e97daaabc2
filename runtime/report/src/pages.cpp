#include "rt/report/pages.h"
#include "rt/report/wmf.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace rt::report {

namespace {

std::string errno_text(int e) {
  return std::strerror(e);
}

}  // namespace

ssize_t PageFiles::write_some(int fd, const void* data, std::size_t n) {
  return ::write(fd, data, n);
}

Status PageFiles::write(const std::string& path, std::span<const std::uint8_t> bytes) {
  const std::string part = path + ".part";
  auto failed = [&](int e) {
    ::unlink(part.c_str());
    return Status::error(Fault::Io,
                         "No se pudo escribir el archivo de página " + path + ": " + errno_text(e));
  };
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return Status::error(Fault::Io,
                         "No se pudo escribir el archivo de página " + path + ": " + errno_text(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write_some(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int e = n < 0 ? errno : ENOSPC;
      ::close(fd);
      return failed(e);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return failed(errno);
  if (::rename(part.c_str(), path.c_str()) != 0) return failed(errno);
  return Status::success();
}

PageFiles& default_page_files() {
  static PageFiles files;
  return files;
}

PageSet::~PageSet() {
  remove_all();
}

PageSet::PageSet(PageSet&& o) noexcept : folder_(std::move(o.folder_)), files_(std::move(o.files_)) {
  o.folder_.clear();
  o.files_.clear();
}

PageSet& PageSet::operator=(PageSet&& o) noexcept {
  if (this != &o) {
    remove_all();
    folder_ = std::move(o.folder_);
    files_ = std::move(o.files_);
    o.folder_.clear();
    o.files_.clear();
  }
  return *this;
}

Status PageSet::create(const std::string& base_in, PageSet& out) {
  std::string base = base_in;
  if (base.empty()) {
    const char* t = std::getenv("TMPDIR");
    base = t && *t ? t : "/tmp";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string pattern = base + "/zelk-pages-XXXXXX";
  // Leave room for "/page00000.wmf" and more pages than any report prints.
  if (pattern.size() + 20 > kMaxPageFileName)
    return Status::error(Fault::Io, "La carpeta de páginas " + base + " tiene un nombre demasiado largo");
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr)
    return Status::error(Fault::Io,
                         "No se pudo crear la carpeta de páginas en " + base + ": " + errno_text(errno));
  PageSet s;
  s.folder_ = buf.data();
  out = std::move(s);
  return Status::success();
}

std::string PageSet::next_name() const {
  char name[32];
  std::snprintf(name, sizeof name, "/page%05zu.wmf", files_.size() + 1);
  return folder_ + name;
}

void PageSet::clear() {
  for (auto& f : files_) {
    forget_page_count_places(f);
    ::unlink(f.c_str());
  }
  files_.clear();
}

void PageSet::release() {
  for (auto& f : files_) forget_page_count_places(f);
  files_.clear();
  folder_.clear();
}

void PageSet::remove_all() {
  clear();
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    folder_.clear();
  }
}

}  // namespace rt::report
