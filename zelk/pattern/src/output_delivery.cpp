#include "zelk/output_delivery.h"

#include <unistd.h>

#include <cstdint>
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
  std::vector<std::string> copied;
  bool failed = false;
  for (std::size_t i = 1; i <= n && !failed; ++i) {
    // The whole name: a page name is never cut, so every page reaches the images and the mail.
    const std::string page = names.row(i).NAME.clip();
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
    ++out.copied;
    const std::string image = page_image_name(out.copied);
    std::string why;
    if (stored ? rt::report::copy_stored_page(page, image, why) : rt::copy_whole(page, image, why)) {
      copied.push_back(image);
    } else {
      faults.tell(image, why);
      failed = true;
    }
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
    for (const std::string& image : copied) ::unlink(image.c_str());
    ::unlink(list.c_str());  // an older list would name pages of another run
    out.copied = 0;
  } else {
    for (const std::string& image : copied) kep55::record_written_file(image);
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
