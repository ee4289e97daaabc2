#include "zelk/output_delivery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "kep55/kep55.h"
#include "rt/report/pages.h"
#include "rt/whole_file.h"
#include "zelk/globals.h"

namespace zelk {

const rt::RecordLayout& MYPREVIEWFILENAME_t::layout() {
  static const rt::RecordLayout l{"MYPREVIEWFILENAME", {RT_F(NAME)}};
  return l;
}

namespace {

bool is_file_written(const ImagesAhead::Image& i, const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_dev == i.device && st.st_ino == i.inode &&
         static_cast<std::uint64_t>(st.st_size) == i.bytes;
}

// An image written ahead goes, unless another file has taken its name since.
void remove_written(const ImagesAhead::Image& i) {
  struct stat st {};
  if (::lstat(i.image.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == i.device &&
      st.st_ino == i.inode)
    ::unlink(i.image.c_str());
}

}  // namespace

// The store's writer hands each page over without waiting (its bytes copied into a queue of a few
// megabytes); two threads of its own write the images, so that a slow folder never holds the
// report up: a page that finds the queue full is left to the end, like those after a failure.
class ImagesAhead::Copies : public rt::report::StoredPageCopies {
 public:
  Copies(std::string base, std::string list) : base_(std::move(base)), list_(std::move(list)) {}
  ~Copies() override { close(false); }

  void stored(std::size_t n, const std::string& name, std::span<const std::uint8_t> bytes) override {
    std::lock_guard lock(mutex_);
    if (closed_ || stopped_) return;
    if (n != ++pages_) {  // not the next page: which image it is, is left to the end
      stopped_ = true;
      return;
    }
    if (bytes.empty()) return;  // an empty page makes no image
    const int k = ++numbered_;
    if (queued_bytes_ + bytes.size() > kQueueBytes && !queue_.empty()) return;
    queue_.push_back(Job{k, name, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    queued_bytes_ += bytes.size();
    if (workers_.size() < kWorkers && workers_.size() < queue_.size()) {
      try {
        workers_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {  // no thread to be had: the end copies the pages
        if (workers_.empty()) stopped_ = true;
      }
    }
    ready_.notify_one();
  }

  // No image is written after; `finish`: those queued are written first.
  std::vector<Image> close(bool finish) {
    std::vector<std::thread> workers;
    {
      std::unique_lock lock(mutex_);
      if (finish) idle_.wait(lock, [&] { return (queue_.empty() && busy_ == 0) || stopped_; });
      closed_ = true;
      ready_.notify_all();
      workers = std::move(workers_);
    }
    for (std::thread& w : workers) w.join();
    std::lock_guard lock(mutex_);
    queue_.clear();
    queued_bytes_ = 0;
    return std::move(images_);
  }

 private:
  static constexpr std::size_t kQueueBytes = std::size_t{8} << 20;
  static constexpr std::size_t kWorkers = 2;
  struct Job {
    int k;
    std::string page;
    std::vector<std::uint8_t> bytes;
  };

  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ready_.wait(lock, [&] { return closed_ || stopped_ || !queue_.empty(); });
      if (closed_ || stopped_) return;
      Job job = std::move(queue_.front());
      queue_.pop_front();
      queued_bytes_ -= job.bytes.size();
      // The images of an earlier run are being replaced: its list would name pages of this one.
      if (!list_gone_) ::unlink(list_.c_str());
      list_gone_ = true;
      ++busy_;
      lock.unlock();
      Image i{std::move(job.page), page_image_name(base_, job.k), job.bytes.size()};
      const bool ok = write(i, job.bytes);
      lock.lock();
      --busy_;
      if (ok)
        images_.push_back(std::move(i));
      else
        stopped_ = true;  // the end copies it again, and tells why it cannot
      idle_.notify_all();
    }
  }

  static bool write(Image& i, const std::vector<std::uint8_t>& bytes) {
    rt::WholeFile out;
    struct stat st {};
    if (!out.open_unshared(i.image) ||
        !out.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) ||
        ::fstat(out.fd(), &st) != 0 || !out.commit())
      return false;
    i.device = st.st_dev;
    i.inode = st.st_ino;
    return true;
  }

  std::mutex mutex_;
  std::condition_variable ready_;  // a page to write, or the end
  std::condition_variable idle_;   // an image written
  const std::string base_;
  const std::string list_;
  std::size_t pages_ = 0;
  int numbered_ = 0;
  bool stopped_ = false;
  bool closed_ = false;
  bool list_gone_ = false;
  int busy_ = 0;
  std::deque<Job> queue_;
  std::size_t queued_bytes_ = 0;
  std::vector<std::thread> workers_;
  std::vector<Image> images_;
};

ImagesAhead::~ImagesAhead() {
  drop();
}

std::shared_ptr<rt::report::StoredPageCopies> ImagesAhead::start() {
  drop();
  const OutputTarget target = current_output_target();
  if (target != OutputTarget::MetaFile && target != OutputTarget::Email) return nullptr;
  copies_ = std::make_shared<Copies>(disk_print_file_name(), page_list_name());  // B of B001.wmf, B.wsy
  return copies_;
}

std::vector<ImagesAhead::Image> ImagesAhead::take() {
  if (!copies_) return {};
  std::vector<Image> images = copies_->close(true);
  copies_.reset();
  return images;
}

void ImagesAhead::drop() {
  if (!copies_) return;
  for (const Image& i : copies_->close(false)) remove_written(i);
  copies_.reset();
}

namespace {

// One page to copy to its image, and how the copy went.
struct ImageCopy {
  std::string page;
  std::string image;
  bool stored = false;                        // in the run's page store, else a file on disk
  const ImagesAhead::Image* ahead = nullptr;  // the image already written for it, unnumbered
  bool done = false;
  bool numbered = false;  // done by numbering the image written ahead
  std::string why;
};

// Numbers an image written ahead in place, when it is still the file written (a FIFO put in its
// place does not hold the open up).
bool number_ahead(const ImageCopy& c) {
  const int fd = ::open(c.image.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  rt::report::Status s;
  bool ok =
      ::fstat(fd, &st) == 0 && is_file_written(*c.ahead, st) && rt::report::renumber_copy(c.page, fd, s) && s;
  if (::close(fd) != 0) ok = false;
  return ok;
}

void copy_image(ImageCopy& c) {
  if (c.ahead && number_ahead(c)) {
    c.done = c.numbered = true;
    return;
  }
  c.done = c.stored ? rt::report::copy_stored_page(c.page, c.image, c.why)
                    : rt::copy_whole(c.page, c.image, c.why);
}

// Copies the pages on a few threads. Once a copy fails, the later ones are not begun: the
// delivery is lost anyway, and only the first failure in page order is told.
void copy_images(std::vector<ImageCopy>& images) {
  const std::size_t threads =
      std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()), 8, images.size()});
  if (threads <= 1) {
    for (ImageCopy& c : images)
      if (copy_image(c); !c.done) break;
    return;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> failed_at{images.size()};
  auto work = [&] {
    for (std::size_t i = next++; i < images.size() && i < failed_at.load(); i = next++) {
      copy_image(images[i]);
      if (images[i].done) continue;
      std::size_t at = failed_at.load();
      while (i < at && !failed_at.compare_exchange_weak(at, i)) {
      }
    }
  };
  std::vector<std::jthread> pool;
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
}

}  // namespace

DeliveryOutcome DeliverPages(PreviewFileNames& names, rt::data::TextFile& asc4, const std::string& geometry,
                             OutputFaults& faults, ImagesAhead* ahead) {
  // Taken first: whatever the delivery does, no image is written ahead from now on.
  const std::vector<ImagesAhead::Image> written = ahead ? ahead->take() : std::vector<ImagesAhead::Image>{};
  DeliveryOutcome out;
  const std::size_t n = names.records();
  for (std::size_t i = 1; i <= n; ++i) {
    kep55::CONTEOPAGINAS(names.row(i).NAME.view(), static_cast<rt::LONG>(n), static_cast<rt::LONG>(i));
  }
  out.pages = static_cast<int>(n);

  const OutputTarget target = current_output_target();
  if ((target != OutputTarget::MetaFile && target != OutputTarget::Email) || n == 0) {
    for (const ImagesAhead::Image& i : written) remove_written(i);
    return out;
  }
  std::unordered_map<std::string_view, const ImagesAhead::Image*> written_for;  // by page
  for (const ImagesAhead::Image& i : written) written_for.emplace(i.page, &i);

  // The images and their list are one delivery: the list is written last, and when any of them
  // cannot be written none is left, so that no list ever names a missing or partial page.
  // Which pages are copied, and under which numbers, is decided in page order; the copies run
  // side by side.
  std::vector<ImageCopy> images;
  for (std::size_t i = 1; i <= n; ++i) {
    // The whole name: a page name is never cut, so every page reaches the images and the mail.
    std::string page = names.row(i).NAME.clip();
    GLO_NOMBRE_ASC4 = page;
    // The engine's pages are in its run's page store; a page file of another program is on disk.
    std::int64_t bytes = rt::report::stored_page_size(page);
    const bool stored = bytes >= 0;
    if (!stored) {
      asc4.close();
      asc4.set_name(page);
      if (!asc4.open_read()) {  // held by another program: skipped, the next page takes the number
        asc4.close();
        continue;
      }
      bytes = asc4.size();
      asc4.close();
    }
    if (bytes <= 0) continue;
    std::string image = page_image_name(static_cast<int>(images.size()) + 1);
    const ImagesAhead::Image* done_ahead = nullptr;
    if (auto it = written_for.find(page); stored && it != written_for.end()) {
      const ImagesAhead::Image& w = *it->second;
      if (w.image == image && w.bytes == static_cast<std::uint64_t>(bytes)) done_ahead = &w;
    }
    images.push_back(ImageCopy{std::move(page), std::move(image), stored, done_ahead, false, false, {}});
  }
  copy_images(images);
  out.copied = static_cast<int>(images.size());
  const auto first_failed =
      std::find_if(images.begin(), images.end(), [](const ImageCopy& c) { return !c.done; });
  bool failed = first_failed != images.end();
  if (failed) {
    GLO_NOMBRE_ASC4 = first_failed->page;
    faults.tell(first_failed->image, first_failed->why);
  }

  const std::string list = page_list_name();
  const bool had_pages = out.copied > 0;
  if (had_pages && !failed) {
    if (recreate_empty(asc4, list, faults)) {
      asc4.record() = geometry;
      add_record(asc4, faults);
      for (int k = 1; k <= out.copied; ++k) {
        asc4.record() = page_image_name(k);
        add_record(asc4, faults);
      }
      out.list_written = finish_output(asc4, true, faults);
    }
    failed = !out.list_written;
  } else if (failed) {
    faults.tell(list, "no se escribió porque no se copiaron todas las páginas");
  }
  // An image written ahead that the delivery did not make its own is not left behind (one copied
  // again over it is another file by now, and stays).
  std::vector<bool> kept(written.size());
  for (const ImageCopy& c : images) {
    if (!c.numbered || failed) continue;
    kept[static_cast<std::size_t>(c.ahead - written.data())] = true;
    ++out.ahead;
  }
  for (std::size_t k = 0; k < written.size(); ++k)
    if (!kept[k]) remove_written(written[k]);
  if (failed) {
    for (const ImageCopy& c : images)
      if (c.done) ::unlink(c.image.c_str());
    ::unlink(list.c_str());  // an older list would name pages of another run
    out.copied = 0;
  } else {
    for (const ImageCopy& c : images) kep55::record_written_file(c.image);
  }
  if (!had_pages) return out;
  names.free();
  if (target != OutputTarget::Email) return out;
  if (!out.list_written) {
    kep55::record_output(kep55::OutputState::NotSent, list, "no hay lista de páginas que enviar");
    return out;
  }
  kep55::O_ENVIARMAIL(0, kep55::KEP_COMPANIA.get().view(), "", "", "", list, kep55::KEP_PROCESO.get().view(), 1,
                      "");
  out.mailed = true;
  return out;
}

}  // namespace zelk
