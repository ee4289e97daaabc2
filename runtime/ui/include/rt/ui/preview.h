// A preview whose pages a Display can draw: the page shown, the zoom and the pictures of the
// pages. The class library's print preview implements it; a Display that draws pages asks for it
// with dynamic_cast on the PreviewModel it is given, a scripted Display uses the commands only.
#pragma once

#include <string>

#include "rt/ui/display.h"

namespace rt::ui {

// Zoom: a percentage of the page's natural size (100 = 96 pixels per inch), or a fit.
inline constexpr int kZoomPageWidth = -1;  // the page's width fills the viewport
inline constexpr int kZoomWholePage = -2;  // the whole page fits in the viewport
inline constexpr int kMinZoom = 10;
inline constexpr int kMaxZoom = 300;  // pictures are made at 300 pixels per inch at most
inline constexpr double kZoomBaseDpi = 96;

// A zoom the preview takes: a fit, or a percentage from kMinZoom to kMaxZoom.
bool valid_zoom(int zoom);
// "Ajustar al ancho", "Página completa", "150%".
std::string zoom_name(int zoom);
// Pixels per inch that show a page of `page_w` x `page_h` thousandths of an inch at `zoom` in a
// viewport of `view_w` x `view_h` pixels; never more than kMaxZoom percent's worth.
double zoom_dpi(int zoom, int page_w, int page_h, int view_w, int view_h);

class PagePreviewModel : public PreviewModel {
 public:
  // 1-based; 0 when there are no pages.
  virtual int current_page() const = 0;
  // Moves to page n, kept within 1..page_count().
  virtual void go_to_page(int n) = 0;
  virtual int zoom() const = 0;
  // A zoom that is not valid_zoom() is ignored.
  virtual void set_zoom(int zoom) = 0;
  virtual bool maximized() const = 0;
  // The size in pixels of the area the page is shown in (the fits depend on it).
  virtual void set_viewport(int width, int height) = 0;
  // Page n (1-based) at the current zoom as a PNG file; false with the reason in `error`.
  virtual bool render_png(int n, const std::string& png_path, std::string* error) = 0;
};

}  // namespace rt::ui
