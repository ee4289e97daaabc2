// Images of image controls (the logo). A file that is missing, unreadable or not an image is a
// value (nullopt with the reason), never a stop: the report keeps the image it had.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rt/report/wmf.h"

namespace rt::report {

inline constexpr std::uintmax_t kMaxImageFileBytes = 32u * 1024 * 1024;
inline constexpr long kMaxImagePixels = 40'000'000;

// 8-bit RGB, rows from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// A JPEG or PNG file (transparent parts over white).
std::optional<Image> load_image(const std::string& path, std::string* why = nullptr);

// The logo a report shows when its own image file is not there.
const Image& default_logo();

// The image as a page file stores it: scaled down (never up) to at most max_w x max_h pixels.
Dib make_dib(const Image& img, int max_w, int max_h);

}  // namespace rt::report
