/*
 * Maps a zoom setting, a percentage or one of two fit modes, to a drawing resolution and to the
 * Spanish label shown for it.
 */
#include <algorithm>
#include <string>

#include "rt/ui/preview.h"

namespace rt::ui {

bool valid_zoom(int zoom) {
  return zoom == kZoomPageWidth || zoom == kZoomWholePage || (zoom >= kMinZoom && zoom <= kMaxZoom);
}

std::string zoom_name(int zoom) {
  if (zoom == kZoomPageWidth) return "Ajustar al ancho";
  if (zoom == kZoomWholePage) return "Página completa";
  return std::to_string(zoom) + "%";
}

double zoom_dpi(int zoom, int page_w, int page_h, int view_w, int view_h) {
  const double most = kZoomBaseDpi * kMaxZoom / 100;
  const double least = kZoomBaseDpi * kMinZoom / 100;
  double dpi = kZoomBaseDpi;
  if (zoom == kZoomPageWidth || zoom == kZoomWholePage) {
    if (page_w <= 0 || page_h <= 0 || view_w <= 0 || view_h <= 0) return kZoomBaseDpi;
    // The factor 1000 makes page sizes count as thousandths of an inch: a page_w of 8500 in a view
    // 850 wide gives 100 dpi.
    dpi = view_w * 1000.0 / page_w;
    if (zoom == kZoomWholePage) dpi = std::min(dpi, view_h * 1000.0 / page_h);
  } else if (valid_zoom(zoom)) {
    dpi = kZoomBaseDpi * zoom / 100;
  }
  // Fit results are held to the percentage limits too.
  return std::clamp(dpi, least, most);
}

}  // namespace rt::ui
