// DeliverPages: after the last page, every page of the run is numbered through KEP55 and, for
// "MetaFile" and "Email", every non-empty page is copied to a page image, the page list is
// written and, for "Email", mailed.
#pragma once

#include <string>

#include "rt/data/text_file.h"
#include "rt/queue.h"
#include "rt/record.h"
#include "rt/text.h"
#include "zelk/output_files.h"

namespace zelk {

// A report's queue of the preview's page-file names, in page order.
struct MYPREVIEWFILENAME_t {
  using Self = MYPREVIEWFILENAME_t;
  rt::String<255> NAME;
  static const rt::RecordLayout& layout();
};
using PreviewFileNames = rt::Queue<MYPREVIEWFILENAME_t>;

struct DeliveryOutcome {
  int pages = 0;   // pages numbered
  int copied = 0;  // page images written
  bool list_written = false;
  bool mailed = false;
};

// `geometry` is the page list's first line, from the report's own layout.
DeliveryOutcome DeliverPages(PreviewFileNames& names, rt::data::TextFile& asc4, const std::string& geometry,
                             OutputFaults& faults);

}  // namespace zelk
