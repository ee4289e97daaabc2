#include "zelk/output_delivery.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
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

// One page to copy to its image, and how the copy went.
struct ImageCopy {
  std::string page;
  std::string image;
  bool stored = false;  // in the run's page store, else a file on disk
  bool done = false;
  std::string why;
};

void copy_image(ImageCopy& c) {
  c.done = c.stored ? rt::report::copy_stored_page(c.page, c.image, c.why) : rt::copy_whole(c.page, c.image, c.why);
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
                             OutputFaults& faults) {
  DeliveryOutcome out;
  const std::size_t n = names.records();
  for (std::size_t i = 1; i <= n; ++i) {
    kep55::CONTEOPAGINAS(names.row(i).NAME.view(), static_cast<rt::LONG>(n), static_cast<rt::LONG>(i));
  }
  out.pages = static_cast<int>(n);

  const OutputTarget target = current_output_target();
  if ((target != OutputTarget::MetaFile && target != OutputTarget::Email) || n == 0) return out;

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
    images.push_back(ImageCopy{std::move(page), std::move(image), stored, false, {}});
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
