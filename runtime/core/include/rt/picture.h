// Pictures: how a value is shown in a control, a file field or an export cell, and how what a
// user types into an entry is read back. "s20", "n-15.2", "n015", "d6.", "t4.", "@n-15.2",
// "pPagina <<<#p" and the rest of the pictures the module uses. docs/pictures.md gives the rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rt/decimal.h"
#include "rt/number.h"
#include "rt/value.h"

namespace rt {

class Picture {
 public:
  enum class Kind { Text, Number, Date, Time, Pattern, None };

  // The widest picture accepted; a wider one (a picture read from table data) is Kind::None.
  static constexpr int kMaxWidth = 255;

  // Parses a picture text (surrounding blanks ignored, letters in either case, a leading "@"
  // allowed); an unknown picture gives Kind::None, which formats as plain text.
  static Picture parse(std::string_view text);

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  // Width in characters of the formatted value (0 when the picture sets none). A number too
  // wide for its picture comes out wider: its digits are never cut, not even by a text picture.
  int width() const { return width_; }
  int decimals() const { return decimals_; }
  bool blank_when_zero() const { return blank_zero_; }

  std::string format(double v) const;
  // A text under a number, date, time or pattern picture is read as a number first ("2024"
  // under "N4", "03" under "n2", a day number under "d6."); a blank text counts as 0, and a text
  // that is no number is returned as it stands.
  std::string format(std::string_view text) const;
  std::string format(const Variable& v) const;  // by the variable's type
  // A fixed-point value by its exact digits.
  template <int P, int S>
  std::string format(const Decimal<P, S>& d) const {
    return format_units(d.units(), S);
  }
  // What a user typed into an entry with this picture, as the text to store (numbers in their
  // plain form rounded to the picture's decimals, dates as day numbers, times as time values,
  // blank as 0); nullopt when it does not parse, is negative under a picture without a sign
  // place, or does not fit the picture's width.
  std::optional<std::string> parse_input(std::string_view typed) const;

 private:
  // A number given by its exact plain text: as format(text), but a text picture does not cut it.
  std::string format_number_text(const std::string& plain) const;
  // The same for a fixed-point value given by its units of 10^-scale.
  std::string format_units(decimal_detail::Units u, int scale) const;
  std::string format_digits(NumberDigits d) const;
  std::string lay_out_number(bool negative, std::string_view whole, std::string_view fraction,
                             std::size_t zeros) const;
  std::optional<std::string> format_units_number(decimal_detail::Units u, int scale) const;
  std::string format_date(LONG date) const;
  std::string format_time(LONG time) const;
  std::string format_pattern(const NumberDigits& d) const;

  Kind kind_ = Kind::None;
  std::string text_;
  int width_ = 0;
  int decimals_ = 0;
  bool sign_ = false;        // "n-": a place for a leading minus
  char fill_ = ' ';          // "n0...": '0'; "n_...": ' '; "n*...": '*'
  bool blank_zero_ = false;  // trailing "b"
  std::string pattern_;      // "p...p" pictures, between the delimiters
  int date_style_ = 0;       // 6 day.month.year, 10 year/month/day, 12 yyyymmdd
  char date_separator_ = '/';
  int time_style_ = 0;  // 1 hh:mm, 4 hh:mm:ss
};

// Shorthand: Picture::parse(picture).format(value).
// The picture read from its text, kept per thread: callers format row after row with the same few.
const Picture& parsed_picture(std::string_view picture);
std::string format_picture(std::string_view picture, double v);
std::string format_picture(std::string_view picture, std::string_view text);
std::string format_picture(std::string_view picture, const Variable& v);

}  // namespace rt
