// One way of painting a page, for every output: the preview's PNG, the PDF of "Disco" and the
// printer all paint the page files through render_page.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "rt/report/pages.h"
#include "rt/report/status.h"
#include "rt/report/wmf.h"

namespace rt::report {

// Paints a page onto `cr` in thousandths of an inch from the page's top-left corner, on white
// paper: scale `cr` first (dpi / 1000 for pixels, 72 / 1000 for points).
Status render_page(const std::string& page_file, cairo_t* cr);
Status render_page(const WmfPage& page, cairo_t* cr);
// Page n (from 1) of a run.
Status render_page(const PageSet& pages, std::size_t n, cairo_t* cr);

inline constexpr double kMaxPngDpi = 300;

// The page as a PNG picture at `dpi` pixels per inch (at most kMaxPngDpi).
Status write_png(const std::string& page_file, const std::string& png_path, double dpi = 96);
// The pages, in order, as one PDF document; no file is left behind when it fails.
Status write_pdf(const std::vector<std::string>& page_files, const std::string& pdf_path);

}  // namespace rt::report
