// Pictures: how a value is shown in a control, a file field or an export cell, and how what a
// user types into an entry is read back. "s20", "n-15.2", "n015", "d6.", "t4.", "@n-15.2",
// "pPagina <<<#p" and the rest of the pictures the module uses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rt/value.h"

namespace rt {

class Picture {
 public:
  enum class Kind { Text, Number, Date, Time, Pattern, None };

  // Parses a picture text; an unknown picture gives Kind::None, which formats as plain text.
  static Picture parse(std::string_view text);

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  // Width in characters of the formatted value (0 when the picture sets none).
  int width() const { return width_; }
  int decimals() const { return decimals_; }

  std::string format(double v) const;
  std::string format(std::string_view text) const;
  std::string format(const Variable& v) const;  // by the variable's type
  // What a user typed into an entry with this picture, as the text to store (numbers in their
  // plain form, dates as day numbers); nullopt when it does not parse.
  std::optional<std::string> parse_input(std::string_view typed) const;

 private:
  Kind kind_ = Kind::None;
  std::string text_;
  int width_ = 0;
  int decimals_ = 0;
  bool sign_ = false;          // "n-": a place for a leading minus
  bool zero_fill_ = false;     // "n0..."
  bool blank_zero_ = false;    // trailing "b"
  bool grouping_ = false;      // reserved for pictures with thousands separators
  std::string pattern_;        // "p...p" pictures
  int date_style_ = 0;         // "d6." etc.
};

// Shorthand: Picture::parse(picture).format(value).
std::string format_picture(std::string_view picture, double v);
std::string format_picture(std::string_view picture, std::string_view text);

}  // namespace rt
