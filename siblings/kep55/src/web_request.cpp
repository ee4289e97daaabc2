/*
 * Splits a fixed-width request text into its fields and checks its two dates, giving a reason in
 * Spanish when it refuses one. The text is brought to full width before it is sliced by position,
 * and a separate function makes any request text fit to show.
 */
#include "kep55/web_request.h"

namespace kep55 {

namespace {

bool printable(char c) {
  // Bytes above 0x7f fail in either case: as negative values where char is signed, as values over
  // 0x7e where it is not.
  return c >= 0x20 && c <= 0x7e;
}

// A date field: blank gives 0; eight digits give their value.
bool read_day(std::string_view field, const char* which, rt::LONG& day, std::string& reason) {
  if (rt::clip(field).empty()) {
    day = 0;
    return true;
  }
  long v = 0;
  for (char c : field) {
    // Spaces inside a partly filled date are refused too. With eight digits at most, v cannot pass
    // 99999999.
    if (c < '0' || c > '9') {
      reason = std::string("la fecha ") + which + " no es un número de día de ocho cifras";
      return false;
    }
    v = v * 10 + (c - '0');
  }
  if (v > kWebLastDay) {
    reason = std::string("la fecha ") + which + " pasa del último día que el sistema guarda (" +
             std::to_string(kWebLastDay) + ", el 31.12.9999)";
    return false;
  }
  day = static_cast<rt::LONG>(v);
  return true;
}

}  // namespace

bool ParseWebRequest(std::string_view text, WebRequest& out, std::string& reason) {
  out = WebRequest{};
  // A short request is filled up, so its missing dates read as blank and become 0.
  out.in = rt::pad_right(rt::cut(text, kWebRequestChars), kWebRequestChars);
  for (char c : out.in)
    if (!printable(c)) {
      reason = "lleva caracteres que no son ASCII imprimibles";
      return false;
    }
  out.tipo_nom = out.in.substr(0, 4);
  out.clase_nom = out.in.substr(4, 4);
  out.agrupacion = out.in.substr(8, 4);
  out.clasificado = out.in.substr(28, 1);
  // The first bad date ends the check, so the reason names that one.
  return read_day(std::string_view(out.in).substr(12, 8), "inicial", out.f_ini, reason) &&
         read_day(std::string_view(out.in).substr(20, 8), "final", out.f_fin, reason);
}

std::string ShownRequest(std::string_view in) {
  std::string out;
  for (char c : in) out += printable(c) ? c : '?';
  return out;
}

}  // namespace kep55
