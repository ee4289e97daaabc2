// Numbering a finished page in place: the text "Pagina xxxxx de xxxxx" keeps its length, so
// only its bytes change and every record of the file stays where it was.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include <sys/stat.h>

#include "rt/report/wmf.h"
#include "wmf_format.h"

namespace rt::report {

namespace {

using namespace wmf;

// Finds the page-count texts of a page file and overwrites them with real numbers.
// stamp_page_numbers first asks a process-wide map, filled by note_page_count_places and guarded
// by one mutex, and uses its offsets only while the file still has the noted size. Otherwise it
// reads the file and collects the offsets with walk. Either way write_numbers does the writing,
// after the lock is released.
constexpr std::string_view kPrefix = "Pagina ";
constexpr std::string_view kMiddle = " de ";
constexpr std::size_t kField = kPageCountField;
constexpr std::size_t kLength = kPageCountLength;

// Where the pages the engine wrote hold their page-count texts, and their sizes then.
struct Known {
  std::vector<std::size_t> places;
  std::uint64_t size = 0;
};
std::mutex g_known_mutex;
// Callers hold g_known_mutex for as long as they use the map or an iterator into it.
std::unordered_map<std::string, Known>& known() {
  static std::unordered_map<std::string, Known> k;
  return k;
}

// Right-aligns in five characters: 42 becomes three spaces and "42". A longer number would make
// the subtraction wrap, so the caller's limit of 99999 must hold.
std::string field(long v) {
  std::string d = std::to_string(v);
  return std::string(kField - d.size(), ' ') + d;
}

Status write_numbers(const std::string& path, const std::vector<std::size_t>& places, long page, long total,
                     int* stamped) {
  const std::string text = std::string(kPrefix) + field(page) + std::string(kMiddle) + field(total);
  // Opened without O_TRUNC, so the bytes around the texts survive.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0)
    return Status::error(Fault::Io, "No se puede numerar la página " + path + ": " + std::strerror(errno));
  Status result;
  int done = 0;
  for (std::size_t off : places) {
    // A short write counts as a failure. The loop stops there, and texts already written keep
    // their new numbers.
    if (::pwrite(fd, text.data(), text.size(), static_cast<off_t>(off)) !=
        static_cast<ssize_t>(text.size())) {
      result =
          Status::error(Fault::Io, "No se puede numerar la página " + path + ": " + std::strerror(errno));
      break;
    }
    ++done;
  }
  // An earlier write error is kept in preference to one from close.
  if (::close(fd) != 0 && result)
    result = Status::error(Fault::Io, "No se puede numerar la página " + path + ": " + std::strerror(errno));
  if (stamped) *stamped = done;
  return result;
}

}  // namespace

void note_page_count_places(const std::string& path, std::vector<std::size_t> offsets, std::uint64_t size) {
  std::lock_guard lock(g_known_mutex);
  known()[path] = Known{std::move(offsets), size};
}

void forget_page_count_places(const std::string& path) {
  std::lock_guard lock(g_known_mutex);
  known().erase(path);
}

Status stamp_page_numbers(const std::string& path, long page, long total, int* stamped) {
  if (stamped) *stamped = 0;
  // With page at least 1 and no greater than total, checking total alone against 99999 bounds
  // both.
  if (page < 1 || total < page || total > 99999)
    return Status::error(Fault::State, "página " + std::to_string(page) + " de " + std::to_string(total) +
                                           ": los números de página van de 1 a 99999");
  std::vector<std::size_t> places;  // file offsets of the texts to rewrite
  bool placed = false;
  {
    std::lock_guard lock(g_known_mutex);
    if (auto it = known().find(path); it != known().end()) {
      struct stat st {};
      // A failed stat or another size means the offsets can't be relied on, so the file is scanned
      // instead.
      placed = ::stat(path.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) == it->second.size;
      if (placed) places = it->second.places;
    }
  }
  if (placed) {
    if (places.empty()) return Status::success();
    return write_numbers(path, places, page, total, stamped);
  }
  std::vector<std::uint8_t> bytes;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Status::error(Fault::Io, "No se puede leer el archivo de página " + path);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  Header h;
  std::string err = walk(bytes, h, [&](const RecordView& r) {
    auto p = r.params;
    std::size_t at = 0, n = 0;
    if (r.function == kExtTextOut && p.size() >= 8) {
      const int len = s16(p, 4);
      // An option flag puts an 8-byte rectangle before the text, moving it from parameter byte 8
      // to 16.
      at = (u16(p, 6) & (kEtoClipped | kEtoOpaque)) ? 16 : 8;
      n = len > 0 ? static_cast<std::size_t>(len) : 0;
    } else if (r.function == kTextOut && p.size() >= 2) {
      const int len = s16(p, 0);
      at = 2;
      n = len > 0 ? static_cast<std::size_t>(len) : 0;
    }
    if (n == kLength && p.size() >= at + n &&
        is_page_count(std::string_view(reinterpret_cast<const char*>(p.data() + at), n)))
      places.push_back(r.offset + 6 + at);
    return true;
  });
  if (!err.empty()) return Status::error(Fault::PageFile, path + ": " + err);
  if (places.empty()) return Status::success();
  return write_numbers(path, places, page, total, stamped);
}

}  // namespace rt::report
