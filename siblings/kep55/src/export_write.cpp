// write_export: check the grid, write it under a temporary name beside the target, rename.
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <random>
#include <streambuf>
#include <system_error>

#include "kep55/export.h"

namespace kep55 {

namespace {

std::string errno_text(int e) {
  return std::error_code(e, std::generic_category()).message();
}

// A stream buffer over a file descriptor that keeps the first write error, so that a full disk
// is reported with its cause.
class FdBuffer : public std::streambuf {
 public:
  // The put area is the whole 64 KiB buffer. The class neither closes the descriptor nor drains on
  // destruction, so bytes not flushed by then are lost; the writers therefore end with
  // out.flush().
  explicit FdBuffer(int fd) : fd_(fd), buf_(1 << 16) { setp(buf_.data(), buf_.data() + buf_.size()); }
  int error() const { return error_; }

 protected:
  // Called when the buffer is full. Draining first guarantees room for the character that did not
  // fit; an eof argument only asks for the drain.
  int_type overflow(int_type ch) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(ch);
      pbump(1);
    }
    return traits_type::not_eof(ch);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  // Loops because write may take fewer bytes than offered. After a failure the error sticks: later
  // calls return false at once and the first cause is kept.
  bool drain() {
    if (error_ != 0) return false;
    const char* p = pbase();
    while (p < pptr()) {
      ssize_t n = ::write(fd_, p, static_cast<std::size_t>(pptr() - p));
      // A signal interrupted the call before it wrote anything, so the same bytes are offered
      // again.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A return of zero sets no errno, so a general I/O error stands in for it.
        error_ = n < 0 ? errno : EIO;
        return false;
      }
      p += n;
    }
    setp(buf_.data(), buf_.data() + buf_.size());
    return true;
  }

  int fd_;
  std::vector<char> buf_;
  int error_ = 0;
};

std::string random_suffix() {
  // One generator per thread needs no lock. The mask keeps 48 bits, which are the 12 hex digits of
  // the format.
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  return fmt::format("{:012x}", gen() & 0xffffffffffffULL);
}

// Creates a new empty file beside `target`; its path, or the errno of the failure.
std::pair<std::string, int> create_temporary(const std::filesystem::path& target, int& fd) {
  // Only a name already taken leads to another attempt; any other error would repeat, so it is
  // returned at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A short name of its own, so that a long target name cannot make it too long.
    std::filesystem::path tmp = target.parent_path() / (".zelk-export-" + random_suffix() + ".tmp");
    // O_EXCL makes the call fail on an existing name, so no other file is ever opened or emptied
    // here. The umask narrows the 0666 permissions.
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return {tmp.string(), 0};
    if (errno != EEXIST) return {{}, errno};
  }
  return {{}, EEXIST};
}

// Closes the descriptor even when fsync fails, and returns the first of the two errors, or 0.
int sync_and_close(int fd) {
  int e = ::fsync(fd) == 0 ? 0 : errno;
  if (::close(fd) != 0 && e == 0) e = errno;
  return e;
}

}  // namespace

// Wraps the rows for the overload below, which does the work.
ExportResult write_export(ExportFormat format, const std::vector<ExportColumn>& columns,
                          const std::vector<ExportRow>& rows, const ExportOptions& options,
                          std::string_view title, std::string_view path_without_ext) {
  return write_export(format, columns, ExportRowList(rows), options, title, path_without_ext);
}

// Everything that can be refused beforehand is checked before the temporary file exists. After
// that, failures are collected in one string, so a single place removes the file. The result names
// the target even when the export fails.
ExportResult write_export(ExportFormat format, const std::vector<ExportColumn>& columns, const ExportRows& rows,
                          const ExportOptions& options, std::string_view title,
                          std::string_view path_without_ext) {
  ExportResult result;
  // A trailing slash would leave only the extension as file name, and a NUL would cut the path
  // short in the system calls.
  if (path_without_ext.empty() || path_without_ext.back() == '/' ||
      path_without_ext.find('\0') != std::string_view::npos) {
    result.message = "No se indicó un nombre válido para el archivo de exportación.";
    return result;
  }
  // The extension is appended, not replaced, so a name such as ventas.norte keeps its last part.
  const std::filesystem::path target = std::string(path_without_ext) + std::string(export_extension(format));
  result.file = target.string();
  std::filesystem::path folder = target.parent_path();
  const std::string folder_text = folder.empty() ? std::string(".") : folder.string();

  if (std::string why = rows.error(); !why.empty()) {
    result.message = "No se pueden leer las filas de la exportación: " + why;
    return result;
  }
  ExportGrid::Result grid = ExportGrid::make(columns, rows, options, title);
  if (!grid.ok) {
    result.message = grid.message;
    return result;
  }
  if (format == ExportFormat::Excel && excel_rows_needed(*grid.grid) > kExcelMaxRows) {
    result.message = write_xlsx({}, *grid.grid);  // the limit's message; nothing is created
    return result;
  }

  int fd = -1;
  auto [tmp, create_error] = create_temporary(target, fd);
  if (create_error != 0) {
    std::error_code ec;
    // ENOTDIR means that some part of the path is not a folder. The error_code overload keeps the
    // check from throwing.
    if (create_error == ENOENT ||
        (create_error == ENOTDIR && !std::filesystem::is_directory(folder_text, ec)))
      result.message =
          fmt::format("La carpeta \"{}\" no existe; no se escribió el archivo de exportación.", folder_text);
    else
      result.message = fmt::format("No se puede escribir en la carpeta \"{}\": {}.", folder_text,
                                   errno_text(create_error));
    return result;
  }

  std::string failure;
  // The workbook writer takes a path, not a stream, so the descriptor is closed first and the
  // finished file reopened just to sync it.
  if (format == ExportFormat::Excel) {
    ::close(fd);
    failure = write_xlsx(tmp, *grid.grid);
    if (failure.empty()) {
      int rfd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
      int e = rfd < 0 ? errno : sync_and_close(rfd);
      if (e != 0)
        failure = fmt::format("No se pudo escribir el archivo \"{}\": {}.", result.file, errno_text(e));
    }
  } else {
    FdBuffer buffer(fd);
    std::ostream out(&buffer);
    bool written = false;
    switch (format) {
      case ExportFormat::Html:
        written = write_html(out, *grid.grid);
        break;
      case ExportFormat::Word:
        written = write_rtf(out, *grid.grid);
        break;
      case ExportFormat::Ascii:
        written = write_ascii(out, *grid.grid);
        break;
      case ExportFormat::Xml:
        written = write_xml(out, *grid.grid);
        break;
      // Handled by the branch above; listed so that the switch names this format too.
      case ExportFormat::Excel:
        break;
    }
    int e = buffer.error();
    if (written && e == 0)
      e = sync_and_close(fd);
    else
      ::close(fd);
    // A stream can fail without a system error in the buffer; EIO then gives the message a cause.
    if (!written || e != 0)
      failure = fmt::format("No se pudo escribir el archivo \"{}\": {}.", result.file,
                            errno_text(e != 0 ? e : EIO));
  }

  // Rows are read while the file is being written, so a read error may only show now. Checking it
  // before the rename keeps a partial export from replacing an earlier good file.
  if (failure.empty() && !grid.grid->read_error().empty()) failure = grid.grid->read_error();
  // Both names are in the same folder, so the rename replaces an existing target in one step and
  // readers see either the old file or the whole new one.
  if (failure.empty() && std::rename(tmp.c_str(), target.c_str()) != 0)
    failure = fmt::format("No se pudo guardar el archivo \"{}\": {}.", result.file, errno_text(errno));
  if (!failure.empty()) {
    ::unlink(tmp.c_str());
    result.message = std::move(failure);
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace kep55
