#include "rt/report/pages.h"
#include "rt/report/wmf.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "rt/whole_file.h"
#include "wmf_format.h"

namespace rt::report {

namespace {

std::string errno_text(int e) {
  return std::strerror(e);
}

std::string page_name(const std::string& folder, std::size_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "/page%05zu.wmf", n);
  return folder + name;
}

}  // namespace

// The store of one run: the pages one after another in a file without a name, or in several
// when a limit on the size of one file is reached (a page never spans two). Pages are only
// appended, and all dropped by clear.
//
// The report's thread hands each page to the store's writer thread, which appends it, so that
// painting the next page and writing this one go side by side. The queue holds a few megabytes
// at most: a report that outpaces the disk waits for it. Whoever reads the store first waits for
// the queue to be written. A page that cannot be written stays out of the store with every page
// after it, and the failure is returned from then on: by every later append and by every read of
// a page it kept out.
class PageStore {
 public:
  explicit PageStore(std::string folder) : folder_(std::move(folder)) {}
  ~PageStore() {
    stop_writer();
    close_all();
  }
  PageStore(const PageStore&) = delete;
  PageStore& operator=(const PageStore&) = delete;

  const std::string& folder() const { return folder_; }

  // Hands the page to the writer; an earlier page's failure when there was one. Called from one
  // thread at a time (the set's owner), as flush() is.
  Status append(const std::string& name, std::span<const std::uint8_t> bytes, std::vector<std::size_t> page_counts,
                PageFiles& files) {
    // The bytes go into a buffer the writer is done with (a fresh one for every page costs the
    // report's thread more than the write it hands over), copied without holding the writer up.
    std::vector<std::uint8_t> copy;
    {
      std::unique_lock lock(mutex_);
      auto room = [&] { return !failure_ || queue_.empty() || queued_bytes_ + bytes.size() <= kQueueBytes; };
      if (!room()) {  // the writer may still be waiting for a batch: it writes what it has
        drain_ = true;
        work_.notify_one();
        written_.wait(lock, room);
      }
      if (!failure_) return failure_;
      if (!spare_.empty()) {
        copy = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    copy.assign(bytes.begin(), bytes.end());
    std::unique_lock lock(mutex_);
    if (!failure_) return failure_;
    queue_.push_back(Job{name, std::move(copy), std::move(page_counts), &files});
    queued_bytes_ += bytes.size();
    ++handed_;
    if (!writer_.joinable()) {
      try {
        writer_ = std::thread([this] { write_queue(); });
      } catch (const std::system_error&) {
        // No thread to be had: the page is written here and now.
        write_front(lock);
        return failure_;
      }
    }
    // The writer is woken for a batch of pages, not for every one.
    if (queued_bytes_ >= kWakeBytes) work_.notify_one();
    return Status::success();
  }

  // Waits for every page handed over and lets the writer go (a later page brings it back): the
  // failure of a page when one could not be written.
  Status flush() {
    stop_writer();
    std::lock_guard lock(mutex_);
    spare_.clear();
    return failure_;
  }

  // The pages in the store.
  std::size_t count() const {
    std::unique_lock lock(mutex_);
    wait_written(lock);
    return pages_.size();
  }

  // Page n (from 1): its size, or -1 when the store does not hold it.
  std::int64_t size(std::size_t n) const {
    std::unique_lock lock(mutex_);
    wait_written(lock);
    return n >= 1 && n <= pages_.size() ? static_cast<std::int64_t>(pages_[n - 1].size) : -1;
  }

  // Reads run side by side, each at its own place.
  bool read(std::size_t n, const std::string& name, std::vector<std::uint8_t>& bytes, Status& status) const {
    std::shared_lock open(files_open_);
    Page p;
    int fd = -1;
    if (!find(n, p, fd, status)) return false;
    if (fd < 0) return true;
    bytes.resize(p.size);
    std::size_t done = 0;
    while (done < p.size) {
      const ssize_t got = ::pread(fd, bytes.data() + done, p.size - done, p.at + static_cast<off_t>(done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        status = Status::error(Fault::Io, "No se puede leer el archivo de página " + name + ": " +
                                              errno_text(got < 0 ? errno : EIO));
        break;
      }
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

  // Writes `text` over each page-count text of page n.
  bool stamp(std::size_t n, const std::string& name, std::string_view text, Status& status, int* stamped) const {
    std::shared_lock open(files_open_);
    Page p;
    int fd = -1;
    if (stamped) *stamped = 0;
    if (!find(n, p, fd, status)) return false;
    if (fd < 0) return true;
    int done = 0;
    for (std::size_t off : p.page_counts) {
      if (off + text.size() > p.size) continue;
      if (::pwrite(fd, text.data(), text.size(), p.at + static_cast<off_t>(off)) !=
          static_cast<ssize_t>(text.size())) {
        status = Status::error(Fault::Io, "No se puede numerar la página " + name + ": " + errno_text(errno));
        break;
      }
      ++done;
    }
    if (stamped) *stamped = done;
    return true;
  }

  void copy_to(std::shared_ptr<StoredPageCopies> copies) {
    std::lock_guard lock(mutex_);
    copies_ = std::move(copies);
  }

  // Writes page n's page-count texts, as the store holds them, at their places in `to`.
  bool renumber(std::size_t n, const std::string& name, int to, Status& status) const {
    std::shared_lock open(files_open_);
    Page p;
    int fd = -1;
    if (!find(n, p, fd, status)) return false;
    if (fd < 0) return true;
    char text[wmf::kPageCountLength];
    for (std::size_t off : p.page_counts) {
      if (off >= p.size) continue;
      const std::size_t len = std::min(sizeof text, p.size - off);
      if (::pread(fd, text, len, p.at + static_cast<off_t>(off)) != static_cast<ssize_t>(len)) {
        status = Status::error(Fault::Io,
                               "No se puede leer el archivo de página " + name + ": " + errno_text(errno));
        break;
      }
      if (::pwrite(to, text, len, static_cast<off_t>(off)) != static_cast<ssize_t>(len)) {
        status = Status::error(
            Fault::Io, "No se puede numerar la copia de la página " + name + ": " + errno_text(errno));
        break;
      }
    }
    return true;
  }

  // Drops every page; the store is made again at the next one. A failure stays told.
  void clear() {
    std::unique_lock open(files_open_);
    std::unique_lock lock(mutex_);
    wait_written(lock);
    pages_.clear();
    handed_ = 0;
    close_all();
  }

 private:
  static constexpr std::size_t kQueueBytes = std::size_t{4} << 20;
  static constexpr std::size_t kSpares = 16;
  static constexpr std::size_t kWakeBytes = std::size_t{256} << 10;

  struct Segment {
    int fd = -1;
    off_t end = 0;
  };
  struct Page {
    std::size_t segment = 0;
    off_t at = 0;
    std::size_t size = 0;
    std::vector<std::size_t> page_counts;  // where its page-count texts lie
  };
  struct Job {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> page_counts;
    PageFiles* files;
  };

  void wait_written(std::unique_lock<std::mutex>& lock) const {
    if (queue_.empty()) return;
    drain_ = true;
    work_.notify_one();
    written_.wait(lock, [&] { return queue_.empty(); });
  }

  // Where page n lies, once the queue is written: false when the store never had it; fd < 0 with
  // the failure in `status` when it was kept out by a page that could not be written.
  bool find(std::size_t n, Page& p, int& fd, Status& status) const {
    std::unique_lock lock(mutex_);
    wait_written(lock);
    status = Status::success();
    fd = -1;
    if (n < 1 || n > handed_) return false;
    if (n > pages_.size()) {
      status = failure_;
      return true;
    }
    p = pages_[n - 1];
    fd = segments_[p.segment].fd;
    return true;
  }

  void write_queue() {
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return stopping_ || (!queue_.empty() && (drain_ || queued_bytes_ >= kWakeBytes)); });
      if (queue_.empty()) return;
      while (!queue_.empty()) write_front(lock);
      drain_ = false;
    }
  }

  void write_front(std::unique_lock<std::mutex>& lock) {
    Job& job = queue_.front();  // stays queued, so that readers wait, until it is in the store
    Status s = write(job, lock);
    if (s) {
      queued_bytes_ -= job.bytes.size();
      if (spare_.size() < kSpares) spare_.push_back(std::move(job.bytes));
      queue_.pop_front();
    } else {
      failure_ = std::move(s);
      queue_.clear();  // those after it are not stored either
      queued_bytes_ = 0;
    }
    written_.notify_all();
  }

  // Appends one page, letting go of the lock while its bytes are written (only this thread
  // changes the files, and clear waits for it).
  Status write(Job& job, std::unique_lock<std::mutex>& lock) {
    for (int attempt = 0;; ++attempt) {
      if (segments_.empty()) {
        if (Status s = make(job.name); !s) return s;
      }
      const std::size_t seg = segments_.size() - 1;
      const int fd = segments_[seg].fd;
      const off_t end = segments_[seg].end;
      lock.unlock();
      Status s = job.files->append(job.name, fd, end, job.bytes);
      const int e = errno;
      lock.lock();
      if (s) {
        pages_.push_back(Page{seg, end, job.bytes.size(), std::move(job.page_counts)});
        segments_[seg].end += static_cast<off_t>(job.bytes.size());
        // Told while the page is still queued, so that whoever waits for the queue finds its
        // copy made too.
        if (std::shared_ptr<StoredPageCopies> copies = copies_) {
          const std::size_t n = pages_.size();
          lock.unlock();
          copies->stored(n, job.name, job.bytes);
          lock.lock();
        }
        return s;
      }
      // The file reached its size limit: the page goes whole into a new one.
      if (e != EFBIG || end == 0 || attempt > 0) return s;
      if (Status m = make(job.name); !m) return m;
    }
  }

  void stop_writer() {
    std::thread writer;
    {
      std::unique_lock lock(mutex_);
      wait_written(lock);
      stopping_ = true;
      work_.notify_one();
      writer = std::move(writer_);
    }
    if (writer.joinable()) writer.join();
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }

  Status make(const std::string& name) {
    int fd = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
      // A file system without files that have no name: one named, removed at once.
      std::string pattern = folder_ + "/pages-XXXXXX";
      fd = ::mkostemp(pattern.data(), O_CLOEXEC);
      if (fd >= 0) ::unlink(pattern.c_str());
    }
    if (fd < 0)
      return Status::error(Fault::Io,
                           "No se pudo escribir el archivo de página " + name + ": " + errno_text(errno));
    segments_.push_back(Segment{fd, 0});
    return Status::success();
  }

  void close_all() {
    for (Segment& seg : segments_) ::close(seg.fd);
    segments_.clear();
  }

  std::string folder_;
  mutable std::mutex mutex_;
  mutable std::condition_variable written_;  // a page of the queue was written (or dropped)
  mutable std::condition_variable work_;     // pages to write, or the writer is let go
  mutable bool drain_ = false;               // a reader waits for the whole queue
  // Held shared while a page is read or numbered, alone while the files are closed.
  mutable std::shared_mutex files_open_;
  std::vector<Segment> segments_;
  std::vector<Page> pages_;
  std::deque<Job> queue_;
  std::vector<std::vector<std::uint8_t>> spare_;  // buffers of pages written, for the next ones
  std::size_t queued_bytes_ = 0;
  std::size_t handed_ = 0;  // pages handed over since the store was last dropped
  Status failure_;
  bool stopping_ = false;
  std::thread writer_;
  std::shared_ptr<StoredPageCopies> copies_;
};

namespace {

// The stores of the runs alive, by their folders.
std::mutex g_stores_mutex;
std::unordered_map<std::string, std::weak_ptr<PageStore>>& stores() {
  static std::unordered_map<std::string, std::weak_ptr<PageStore>> s;
  return s;
}

// The store of the run whose folder holds the page named `name`, and the page's number: the one
// its name gives, only as the set names its pages ("page1.wmf" is not "page00001.wmf").
std::shared_ptr<PageStore> find_store(const std::string& name, std::size_t& n) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return nullptr;
  const std::string_view file = std::string_view(name).substr(slash + 1);
  constexpr std::string_view kHead = "page", kTail = ".wmf";
  if (file.size() <= kHead.size() + kTail.size() || file.substr(0, kHead.size()) != kHead ||
      file.substr(file.size() - kTail.size()) != kTail)
    return nullptr;
  n = 0;
  for (char c : file.substr(kHead.size(), file.size() - kHead.size() - kTail.size())) {
    if (c < '0' || c > '9' || n > 1'000'000'000) return nullptr;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  std::shared_ptr<PageStore> store;
  {
    std::lock_guard lock(g_stores_mutex);
    auto it = stores().find(name.substr(0, slash));
    if (it == stores().end()) return nullptr;
    store = it->second.lock();
  }
  if (!store || page_name(store->folder(), n) != name) return nullptr;
  return store;
}

}  // namespace

ssize_t PageFiles::write_some(int fd, const void* data, std::size_t n, off_t at) {
  return ::pwrite(fd, data, n, at);
}

Status PageFiles::append(const std::string& name, int fd, off_t end, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write_some(fd, bytes.data() + done, bytes.size() - done, end + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int e = n < 0 ? errno : ENOSPC;
      // The part written goes (the next page is written over it anyway): the store ends where
      // its last whole page does.
      const int kept = ::ftruncate(fd, end);
      static_cast<void>(kept);
      Status failed =
          Status::error(Fault::Io, "No se pudo escribir el archivo de página " + name + ": " + errno_text(e));
      errno = e;
      return failed;
    }
    done += static_cast<std::size_t>(n);
  }
  return Status::success();
}

PageFiles& default_page_files() {
  static PageFiles files;
  return files;
}

PageSet::~PageSet() {
  remove_all();
}

PageSet::PageSet(PageSet&& o) noexcept
    : folder_(std::move(o.folder_)),
      files_(std::move(o.files_)),
      stored_(o.stored_),
      store_(std::move(o.store_)) {
  o.folder_.clear();
  o.files_.clear();
  o.stored_ = 0;
}

PageSet& PageSet::operator=(PageSet&& o) noexcept {
  if (this != &o) {
    remove_all();
    folder_ = std::move(o.folder_);
    files_ = std::move(o.files_);
    stored_ = o.stored_;
    store_ = std::move(o.store_);
    o.folder_.clear();
    o.files_.clear();
    o.stored_ = 0;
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
  s.store_ = std::make_shared<PageStore>(s.folder_);
  {
    std::lock_guard lock(g_stores_mutex);
    stores()[s.folder_] = s.store_;
  }
  out = std::move(s);
  return Status::success();
}

std::string PageSet::next_name() const {
  return page_name(folder_, files_.size() + 1);
}

Status PageSet::store(std::span<const std::uint8_t> bytes, std::vector<std::size_t> page_counts, PageFiles& files) {
  if (!store_) return Status::error(Fault::State, "the page set has no folder");
  // A stored page is found by its number in its name, which is its place in the store.
  if (stored_ != files_.size()) return Status::error(Fault::State, "pages added from outside come after the stored ones");
  std::string name = next_name();
  if (Status s = store_->append(name, bytes, std::move(page_counts), files); !s) {
    drop_unwritten();
    return s;
  }
  files_.push_back(std::move(name));
  ++stored_;
  return Status::success();
}

void PageSet::copy_stored_pages(std::shared_ptr<StoredPageCopies> copies) {
  if (store_) store_->copy_to(std::move(copies));
}

Status PageSet::flush() {
  if (!store_) return Status::success();
  Status s = store_->flush();
  if (!s) drop_unwritten();
  return s;
}

void PageSet::drop_unwritten() {
  const std::size_t kept = store_->count();
  if (kept >= stored_) return;
  files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(kept), files_.begin() + static_cast<std::ptrdiff_t>(stored_));
  stored_ = kept;
}

void PageSet::clear() {
  for (std::size_t i = stored_; i < files_.size(); ++i) {
    forget_page_count_places(files_[i]);
    ::unlink(files_[i].c_str());
  }
  files_.clear();
  stored_ = 0;
  if (store_) store_->clear();
}

void PageSet::remove_all() {
  clear();
  if (store_) {
    std::lock_guard lock(g_stores_mutex);
    auto it = stores().find(folder_);
    if (it != stores().end() && it->second.lock() == store_) stores().erase(it);
  }
  store_.reset();
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    folder_.clear();
  }
}

std::int64_t stored_page_size(const std::string& name) {
  std::size_t n = 0;
  auto store = find_store(name, n);
  return store ? store->size(n) : -1;
}

bool read_stored_page(const std::string& name, std::vector<std::uint8_t>& bytes, Status& status) {
  std::size_t n = 0;
  auto store = find_store(name, n);
  return store && store->read(n, name, bytes, status);
}

bool stamp_stored_page(const std::string& name, std::string_view text, Status& status, int* stamped) {
  std::size_t n = 0;
  auto store = find_store(name, n);
  return store && store->stamp(n, name, text, status, stamped);
}

bool renumber_copy(const std::string& name, int fd, Status& status) {
  std::size_t n = 0;
  auto store = find_store(name, n);
  return store && store->renumber(n, name, fd, status);
}

bool copy_stored_page(const std::string& name, const std::string& to, std::string& why) {
  std::vector<std::uint8_t> bytes;
  Status s;
  if (!read_stored_page(name, bytes, s)) {
    why = "no existe la página " + name;
    return false;
  }
  if (!s) {
    why = s.message;
    return false;
  }
  WholeFile out;
  if (!out.open_unshared(to) || !out.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) ||
      !out.commit()) {
    why = out.error();
    return false;
  }
  return true;
}

}  // namespace rt::report
