#include "zelk/output_delivery.h"

#include <cstdint>

#include "kep55/kep55.h"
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

  for (std::size_t i = 1; i <= n; ++i) {
    // The whole name: a page name is never cut, so every page reaches the images and the mail.
    const std::string page = names.row(i).NAME.clip();
    GLO_NOMBRE_ASC4 = page;
    asc4.close();
    asc4.set_name(page);
    if (!asc4.open_read()) {  // held by another program: skipped, the next page takes the number
      asc4.close();
      continue;
    }
    const std::int64_t bytes = asc4.size();
    asc4.close();
    if (bytes <= 0) continue;
    ++out.copied;
    const std::string image = page_image_name(out.copied);
    if (rt::data::Status st = asc4.copy_to(image); !st) {
      faults.tell(image, st);
    } else {
      kep55::record_written_file(image);
    }
  }

  if (out.copied > 0) {
    const std::string list = page_list_name();
    if (recreate_empty(asc4, list, faults)) {
      asc4.record() = geometry;
      add_record(asc4, faults);
      for (int k = 1; k <= out.copied; ++k) {
        asc4.record() = page_image_name(k);
        add_record(asc4, faults);
      }
      asc4.close();
      out.list_written = true;
      kep55::record_written_file(list);
    }
    names.free();
    // Without a list there is nothing to mail; the user was told about the list already.
    if (target == OutputTarget::Email && out.list_written) {
      kep55::O_ENVIARMAIL(0, kep55::KEP_COMPANIA.get().view(), "", "", "", list,
                          kep55::KEP_PROCESO.get().view(), 1, "");
      out.mailed = true;
    }
  }
  return out;
}

}  // namespace zelk
