/*
 * Decodes JPEG and PNG files into packed RGB pixels and turns such pixels into an in-memory bitmap
 * with its header in front. load_image checks the file, picks a decoder by its leading bytes and
 * hands back either an Image or a reason for the failure. Both decoders fill the same form: three
 * bytes per pixel, top row first, no padding between rows. The built-in logo is drawn with cairo
 * and copied into that form too, so make_dib can take an image from either source.
 */
#include "rt/report/image.h"

#include <cairo.h>

// jpeglib.h needs FILE and size_t declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

namespace rt::report {

namespace {

// base has to stay the first member: libjpeg hands back a pointer to it, and jpeg_fail casts that
// pointer to the whole struct to reach the jump buffer and the message.
struct JpegError {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return to it. The text is formatted first, while cinfo
// is still intact, and the jump then lands in the setjmp branch of decode_jpeg, which frees the
// decoder.
void jpeg_fail(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

// Drops warnings and trace output. Damage that libjpeg can work around therefore still gives an
// image; just the errors that reach jpeg_fail end the decoding.
void jpeg_quiet(j_common_ptr, int) {}

// Everything that lives across the setjmp is made before it and has no destructor to skip.
bool decode_jpeg(const std::vector<std::uint8_t>& data, Image& out, std::string& why) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  // The error manager goes in before jpeg_create_decompress, because that call can already report
  // an error through it.
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = jpeg_fail;
  err.base.emit_message = jpeg_quiet;
  err.message[0] = 0;
  // The first pass returns 0 and goes on below. After a longjmp it returns 1, so this branch is
  // the single exit for errors raised by any later libjpeg call.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    why = std::string("damaged JPEG: ") + err.message;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  // Just the header has been read here, so an oversized picture is refused before the decoder or
  // out.rgb reserves memory for its pixels.
  if (static_cast<long>(cinfo.image_width) * static_cast<long>(cinfo.image_height) > kMaxImagePixels ||
      cinfo.image_width == 0 || cinfo.image_height == 0) {
    jpeg_destroy_decompress(&cinfo);
    why = "the image is too large";
    return false;
  }
  // Asking for RGB makes libjpeg convert other colour models, such as greyscale, so that a pixel
  // has the three components the buffer is sized for.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) {
    jpeg_destroy_decompress(&cinfo);
    why = "unsupported JPEG colours";
    return false;
  }
  out.width = static_cast<int>(cinfo.output_width);
  out.height = static_cast<int>(cinfo.output_height);
  out.rgb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
  // jpeg_read_scanlines advances output_scanline itself, so the row pointer is worked out anew
  // from it on each turn and no separate counter is needed.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.rgb.data() +
                   static_cast<std::size_t>(cinfo.output_scanline) * static_cast<std::size_t>(out.width) * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// A read position in a borrowed buffer, which must outlive the cairo call. at never passes the
// size of the data, which keeps the subtraction in read_png from wrapping.
struct PngSource {
  const std::vector<std::uint8_t>* data;
  std::size_t at;
};

// Gives cairo exactly len bytes or an error, never a short read. With 30 bytes of data and at =
// 24, a request for 8 fails because 6 remain, and at does not move.
cairo_status_t read_png(void* closure, unsigned char* buf, unsigned int len) {
  auto* s = static_cast<PngSource*>(closure);
  if (s->data->size() - s->at < len) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(buf, s->data->data() + s->at, len);
  s->at += len;
  return CAIRO_STATUS_SUCCESS;
}

bool decode_png(const std::vector<std::uint8_t>& data, Image& out, std::string& why) {
  // The width and height end at byte 24: 8 bytes of signature, 4 of chunk length, 4 of chunk type,
  // then 4 for each side. be32 does not check its offsets, so this test has to come first.
  if (data.size() < 24) {
    why = "damaged PNG";
    return false;
  }
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned long>(data[at]) << 24) | (data[at + 1] << 16) | (data[at + 2] << 8) |
           data[at + 3];
  };
  // Checked before cairo allocates the pixels.
  const unsigned long w = be32(16), h = be32(20);
  // The limit on each side is tested before the product is formed, so w * h is at most
  // 10,000,000,000 when it is compared with the pixel limit.
  if (w == 0 || h == 0 || w > 100000 || h > 100000 || static_cast<long>(w * h) > kMaxImagePixels) {
    why = "the image is too large";
    return false;
  }
  PngSource src{&data, 0};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(read_png, &src);
  // cairo reports failure through the status of the returned surface, not through a null pointer,
  // so the surface is destroyed on this path as well.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    why = std::string("damaged PNG: ") + cairo_status_to_string(cairo_surface_status(s));
    cairo_surface_destroy(s);
    return false;
  }
  cairo_surface_flush(s);
  out.width = cairo_image_surface_get_width(s);
  out.height = cairo_image_surface_get_height(s);
  // cairo may pad its rows, so they are stepped by the stride and not by width * 4.
  const int stride = cairo_image_surface_get_stride(s);
  const cairo_format_t format = cairo_image_surface_get_format(s);
  const unsigned char* px = cairo_image_surface_get_data(s);
  out.rgb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      std::uint32_t v;
      std::memcpy(&v,
                  px + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                      static_cast<std::size_t>(x) * 4,
                  4);
      // cairo holds a pixel as one 32-bit number in the machine's own byte order, alpha on top. In
      // the format without alpha that top byte is undefined, so the pixel counts as opaque.
      const std::uint32_t a = format == CAIRO_FORMAT_ARGB32 ? v >> 24 : 255;
      // Premultiplied colours over white.
      auto over_white = [&](std::uint32_t c) {
        // Premultiplied values already contain the alpha, so only the white share 255 - a is
        // added. Black with a = 128 gives 0 + 127 = 127, and an opaque 200 stays 200. Adding 255
        // before taking a away keeps the unsigned sum from wrapping.
        return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, c + 255 - a));
      };
      std::uint8_t* d = out.rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                                          static_cast<std::size_t>(x)) *
                                             3;
      d[0] = over_white((v >> 16) & 0xFF);
      d[1] = over_white((v >> 8) & 0xFF);
      d[2] = over_white(v & 0xFF);
    }
  }
  cairo_surface_destroy(s);
  return true;
}

// The caller owns the returned surface and has to destroy it. The pixels are written directly, so
// the surface is flushed before and marked dirty after, as cairo requires.
cairo_surface_t* to_surface(const Image& img) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, img.width, img.height);
  cairo_surface_flush(s);
  unsigned char* px = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const std::uint8_t* c =
          img.rgb.data() +
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) *
              3;
      const std::uint32_t v = 0xFF000000u | (static_cast<std::uint32_t>(c[0]) << 16) | (c[1] << 8) | c[2];
      std::memcpy(px + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                      static_cast<std::size_t>(x) * 4,
                  &v, 4);
    }
  cairo_surface_mark_dirty(s);
  return s;
}

Image make_default_logo() {
  // A plain mark: a navy tile with a white ring and an amber bar.
  const int w = 160, h = 120;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const double r = 18;
  // Four quarter circles make the rounded tile; cairo joins them with straight edges. Angles run
  // clockwise because y grows downwards. The tile spans 8 to 152 across and 8 to 112 down.
  cairo_new_sub_path(cr);
  cairo_arc(cr, w - 8 - r, 8 + r, r, -std::numbers::pi / 2, 0);
  cairo_arc(cr, w - 8 - r, h - 8 - r, r, 0, std::numbers::pi / 2);
  cairo_arc(cr, 8 + r, h - 8 - r, r, std::numbers::pi / 2, std::numbers::pi);
  cairo_arc(cr, 8 + r, 8 + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.11, 0.20, 0.45);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 12);
  // The ring is centred at (80, 54) and its stroke covers radii 24 to 36, so it ends at y = 90,
  // just where the bar begins.
  cairo_arc(cr, w / 2.0, h / 2.0 - 6, 30, 0, 2 * std::numbers::pi);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.95, 0.65, 0.15);
  cairo_rectangle(cr, 30, h - 30, w - 60, 10);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  Image img;
  img.width = w;
  img.height = h;
  img.rgb.resize(static_cast<std::size_t>(w * h * 3));
  const unsigned char* px = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t v;
      std::memcpy(&v, px + y * stride + x * 4, 4);
      std::uint8_t* d = img.rgb.data() + static_cast<std::size_t>((y * w + x) * 3);
      d[0] = static_cast<std::uint8_t>(v >> 16);
      d[1] = static_cast<std::uint8_t>(v >> 8);
      d[2] = static_cast<std::uint8_t>(v);
    }
  cairo_surface_destroy(s);
  return img;
}

}  // namespace

// why may be null when the caller needs no reason; otherwise it receives the path followed by the
// reason. On success it is left untouched.
std::optional<Image> load_image(const std::string& path, std::string* why) {
  std::string reason;
  auto fail = [&](std::string r) -> std::optional<Image> {
    if (why) *why = path + ": " + r;
    return std::nullopt;
  };
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return fail("no such file");
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return fail("cannot be read");
  // The size is compared before reading, so a huge file is never pulled into memory.
  if (size > kMaxImageFileBytes) return fail("the file is too large for an image");
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot be read");
  std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail("cannot be read");
  Image img;
  bool ok = false;
  // The content decides the format, not the file extension, so a PNG named .jpg still loads.
  if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
    ok = decode_jpeg(data, img, reason);
  } else if (data.size() >= 8 && std::memcmp(data.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
    ok = decode_png(data, img, reason);
  } else {
    reason = "not a JPEG or PNG image";
  }
  if (!ok) return fail(reason);
  return img;
}

// Drawn on the first call and kept until the program ends, so the reference stays valid. C++ makes
// the initialisation of a local static happen once even with several threads.
const Image& default_logo() {
  static const Image logo = make_default_logo();
  return logo;
}

// Shrinks but never enlarges, and caps each side on its own: 400 x 100 with limits of 200 x 200
// becomes 200 x 100. A side or limit of zero or less gives back an empty Dib.
Dib make_dib(const Image& img, int max_w, int max_h) {
  Dib d;
  if (img.width <= 0 || img.height <= 0 || max_w <= 0 || max_h <= 0) return d;
  const int w = std::min(img.width, max_w), h = std::min(img.height, max_h);
  cairo_surface_t* src = to_surface(img);
  cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(dst);
  cairo_scale(cr, static_cast<double>(w) / img.width, static_cast<double>(h) / img.height);
  cairo_set_source_surface(cr, src, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(dst);

  // Bitmap rows are padded to a multiple of four bytes: w = 5 needs 15 bytes, (15 + 3) / 4 = 4, so
  // the stride is 16.
  const std::size_t stride = ((static_cast<std::size_t>(w) * 3 + 3) / 4) * 4;
  d.width = w;
  d.height = h;
  // The zero fill also supplies the row padding and the header fields that are not set below,
  // among them the one for no compression.
  d.bytes.assign(40 + stride * static_cast<std::size_t>(h), 0);
  // Writes the lowest byte first whatever the machine's byte order, as the bitmap header demands.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      d.bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<std::uint32_t>(w));
  // A positive height declares the rows to be stored bottom-up, which the copy loop below has to
  // match.
  put32(8, static_cast<std::uint32_t>(h));
  d.bytes[12] = 1;   // planes
  d.bytes[14] = 24;  // bits per pixel
  put32(20, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(h)));
  put32(24, 5906);  // 150 pixels per inch, as pixels per metre
  put32(28, 5906);
  const unsigned char* px = cairo_image_surface_get_data(dst);
  const int sstride = cairo_image_surface_get_stride(dst);
  for (int y = 0; y < h; ++y) {
    // Rows bottom-up, blue-green-red.
    std::uint8_t* row = d.bytes.data() + 40 + stride * static_cast<std::size_t>(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      std::uint32_t v;
      std::memcpy(&v,
                  px + static_cast<std::size_t>(y) * static_cast<std::size_t>(sstride) +
                      static_cast<std::size_t>(x) * 4,
                  4);
      row[x * 3] = static_cast<std::uint8_t>(v);
      row[x * 3 + 1] = static_cast<std::uint8_t>(v >> 8);
      row[x * 3 + 2] = static_cast<std::uint8_t>(v >> 16);
    }
  }
  // Destroying dst frees the memory px points to, so this comes after the copy.
  cairo_surface_destroy(src);
  cairo_surface_destroy(dst);
  return d;
}

}  // namespace rt::report
