// Record numbers and constants of the metafile format that the writer and the reader share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rt::report::wmf {

inline constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
inline constexpr std::size_t kPlaceableSize = 22;
inline constexpr std::size_t kHeaderSize = 18;
inline constexpr int kUnitsPerInch = 1000;

inline constexpr std::uint16_t kEof = 0x0000;
inline constexpr std::uint16_t kSaveDc = 0x001E;
inline constexpr std::uint16_t kSetBkMode = 0x0102;
inline constexpr std::uint16_t kSetMapMode = 0x0103;
inline constexpr std::uint16_t kRestoreDc = 0x0127;
inline constexpr std::uint16_t kSelectObject = 0x012D;
inline constexpr std::uint16_t kSetTextAlign = 0x012E;
inline constexpr std::uint16_t kDeleteObject = 0x01F0;
inline constexpr std::uint16_t kSetTextColor = 0x0209;
inline constexpr std::uint16_t kSetWindowOrg = 0x020B;
inline constexpr std::uint16_t kSetWindowExt = 0x020C;
inline constexpr std::uint16_t kLineTo = 0x0213;
inline constexpr std::uint16_t kMoveTo = 0x0214;
inline constexpr std::uint16_t kCreatePenIndirect = 0x02FA;
inline constexpr std::uint16_t kCreateFontIndirect = 0x02FB;
inline constexpr std::uint16_t kCreateBrushIndirect = 0x02FC;
inline constexpr std::uint16_t kIntersectClipRect = 0x0416;
inline constexpr std::uint16_t kRectangle = 0x041B;
inline constexpr std::uint16_t kTextOut = 0x0521;
inline constexpr std::uint16_t kExtTextOut = 0x0A32;
inline constexpr std::uint16_t kStretchDib = 0x0F43;

inline constexpr std::uint16_t kEtoOpaque = 0x0002;
inline constexpr std::uint16_t kEtoClipped = 0x0004;
inline constexpr int kTaRight = 2;
inline constexpr int kTaCenter = 6;
inline constexpr int kTaBottom = 8;

// "Pagina xxxxx de xxxxx", or one numbered before: the page-count text numbered in place.
inline constexpr std::size_t kPageCountField = 5;
inline constexpr std::size_t kPageCountLength = 7 + 5 + 4 + 5;
inline bool is_page_count_field(std::string_view f) {
  if (f == "xxxxx") return true;
  std::size_t i = 0;
  while (i < f.size() && f[i] == ' ') ++i;
  if (i == f.size()) return false;
  for (; i < f.size(); ++i)
    if (f[i] < '0' || f[i] > '9') return false;
  return true;
}
inline bool is_page_count(std::string_view s) {
  return s.size() == kPageCountLength && s.substr(0, 7) == "Pagina " && s.substr(12, 4) == " de " &&
         is_page_count_field(s.substr(7, kPageCountField)) && is_page_count_field(s.substr(16, kPageCountField));
}
inline constexpr int kTaBaseline = 24;
inline constexpr std::uint32_t kSrcCopy = 0x00CC0020;

}  // namespace rt::report::wmf

#include <functional>
#include <span>
#include <string>

namespace rt::report::wmf {

struct Header {
  int left = 0, top = 0, right = 0, bottom = 0;
  int inch = kUnitsPerInch;
};

struct RecordView {
  std::size_t offset = 0;  // of the record's first byte in the file
  std::uint16_t function = 0;
  std::span<const std::uint8_t> params;
};

// Checks the headers and walks the records up to the end record, checking every size against
// the file. `visit` returns false to stop early. An empty error text means the file is sound.
std::string walk(std::span<const std::uint8_t> bytes, Header& header,
                 const std::function<bool(const RecordView&)>& visit);

inline std::int16_t s16(std::span<const std::uint8_t> p, std::size_t at) {
  return static_cast<std::int16_t>(p[at] | (p[at + 1] << 8));
}
inline std::uint16_t u16(std::span<const std::uint8_t> p, std::size_t at) {
  return static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8));
}
inline std::uint32_t u32(std::span<const std::uint8_t> p, std::size_t at) {
  return static_cast<std::uint32_t>(u16(p, at)) | (static_cast<std::uint32_t>(u16(p, at + 2)) << 16);
}

}  // namespace rt::report::wmf
