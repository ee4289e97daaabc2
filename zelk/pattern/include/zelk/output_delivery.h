// DeliverPages: after the last page, every page of the run is numbered through KEP55 and, for
// "MetaFile" and "Email", every non-empty page is copied to a page image, the page list is
// written and, for "Email", mailed. ImagesAhead writes the images while the report runs, so that
// the delivery only numbers them.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "rt/data/text_file.h"
#include "rt/queue.h"
#include "rt/record.h"
#include "rt/report/pages.h"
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
  int ahead = 0;   // of them, written while the report ran and only numbered at the end
  bool list_written = false;
  bool mailed = false;
};

// The page images of a "MetaFile" or "Email" run, written while the report goes on: each page,
// once in the run's store, is copied at once to the image it will be, on the store's own writer
// thread, still unnumbered. Which image a page becomes is settled in page order as at the end;
// after the first image that cannot be written, the rest wait for the end. The page list of an
// earlier run goes when its first image is replaced, since it would name this run's images.
// DeliverPages takes the images, numbers them in place and copies whatever is missing; images
// never taken are removed, so that a run that does not deliver leaves none.
class ImagesAhead {
 public:
  struct Image {
    std::string page;   // the page's name in the run
    std::string image;  // the image's name
    std::size_t bytes = 0;
    dev_t device = 0;  // the file written, to tell it from one put in its place since
    ino_t inode = 0;
  };

  ImagesAhead() = default;
  ~ImagesAhead();
  ImagesAhead(const ImagesAhead&) = delete;
  ImagesAhead& operator=(const ImagesAhead&) = delete;

  // For "MetaFile" and "Email", what copies the run's pages, to give to its page set; null for
  // the other destinations. The images of an earlier start not taken are removed.
  std::shared_ptr<rt::report::StoredPageCopies> start();
  // The images written, in page order; none is written after. The caller owns them.
  std::vector<Image> take();

 private:
  class Copies;
  void drop();
  std::shared_ptr<Copies> copies_;
};

// `geometry` is the page list's first line, from the report's own layout. `ahead`, when given,
// holds the images already written.
DeliveryOutcome DeliverPages(PreviewFileNames& names, rt::data::TextFile& asc4, const std::string& geometry,
                             OutputFaults& faults, ImagesAhead* ahead = nullptr);

}  // namespace zelk
