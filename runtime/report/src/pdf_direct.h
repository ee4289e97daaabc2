// The PDF of a run's pages written without painting them (pdf_direct.cpp).
#pragma once

#include <string>
#include <vector>

#include "rt/report/status.h"
#include "rt/report/wmf.h"

namespace rt::report::detail {

enum class DirectPdf {
  Written,      // the document is complete
  NotPossible,  // a page holds what only the painter draws: nothing is left behind
  Failed,       // a page or the file could not be read or written (`error`); nothing is left behind
};

DirectPdf write_pdf_direct(const std::vector<std::string>& page_files, const std::string& pdf_path,
                           Status& error);

}  // namespace rt::report::detail
