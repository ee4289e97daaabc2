/*
 * Makes one-colour JPEG and PNG pictures for tests and counts the dark pixels in a box of a PNG.
 * The writers report failure as false and the counter as -1, so a caller can tell an unreadable
 * picture from a blank one, which gives 0.
 */
#include <cairo.h>

// jpeglib.h needs FILE and size_t declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdio>
#include <vector>

#include "report_fixture.h"

namespace rt::report::test {

bool write_jpeg(const std::string& path, int width, int height, std::uint8_t r, std::uint8_t g,
                std::uint8_t b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // libjpeg reports through this handler, so it is set before jpeg_create_compress. Likewise
  // jpeg_set_defaults reads in_color_space, which must be filled in by then.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
  for (int x = 0; x < width; ++x) {
    row[static_cast<std::size_t>(x) * 3] = r;
    row[static_cast<std::size_t>(x) * 3 + 1] = g;
    row[static_cast<std::size_t>(x) * 3 + 2] = b;
  }
  // jpeg_write_scanlines advances next_scanline itself. One row buffer serves the whole height
  // because all rows are alike.
  while (c.next_scanline < c.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // Buffered bytes may reach the disk only now, so a failed close counts as a failed write.
  return std::fclose(f) == 0;
}

bool write_png_file(const std::string& path, int width, int height, std::uint8_t r, std::uint8_t g,
                    std::uint8_t b) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

long dark_pixels(const std::string& png, int x0, int y0, int x1, int y1) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  // Cairo returns a surface in an error state, not null, when the PNG cannot be read.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return -1;
  }
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* px = cairo_image_surface_get_data(s);
  long n = 0;
  // The box is cut to the picture: y1 = 1200 on a height of 1100 stops after row 1099.
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
      const unsigned char* p = px + y * stride + x * 4;
      // All three colours must be below 128, so pure red or blue is not dark.
      if (p[0] < 128 && p[1] < 128 && p[2] < 128) ++n;
    }
  cairo_surface_destroy(s);
  return n;
}

}  // namespace rt::report::test
