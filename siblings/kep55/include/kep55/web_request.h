// The request a web host hands to the average-salary detail (ZEL:WINO_SALPRO91), as both the module
// and the host read it: 29 characters, positions counted from 1:
//
//   1-4 payroll type, 5-8 payroll class, 9-12 concept grouping, 13-20 first date, 21-28 last date
//   (day numbers, eight decimal digits or wholly blank), 29 "1" = apply the selection text
//
// A shorter text is padded with blanks, a longer one cut after 29 characters.
#pragma once

#include <string>
#include <string_view>

#include "rt/text.h"

namespace kep55 {

inline constexpr std::size_t kWebRequestChars = 29;
// 31.12.9999, the last date the system holds, as a day number.
inline constexpr rt::LONG kWebLastDay = 2994623;

struct WebRequest {
  std::string in;  // the 29 characters as read
  std::string tipo_nom, clase_nom, agrupacion, clasificado;
  rt::LONG f_ini = 0, f_fin = 0;
};

// False, with the reason, when the request cannot be taken: a character that is not printable
// ASCII, or a date field that is neither eight decimal digits nor wholly blank, or above
// kWebLastDay. `out.in` holds the 29 characters either way.
bool ParseWebRequest(std::string_view text, WebRequest& out, std::string& reason);
// The request as a log line may show it: anything but printable ASCII becomes "?".
std::string ShownRequest(std::string_view in);

}  // namespace kep55
