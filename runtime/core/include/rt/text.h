// Text types and text helpers. Text is UTF-8 in memory; every size counts characters.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace rt {

using BYTE = std::uint8_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using REAL = double;

// Number of characters (code points) in a UTF-8 text.
std::size_t char_count(std::string_view s);
// Byte offset of character `chars` (clamped to the end).
std::size_t char_offset(std::string_view s, std::size_t chars);
// The first `chars` characters.
std::string cut(std::string_view s, std::size_t chars);
// Trailing blanks removed.
std::string clip(std::string_view s);
// Leading blanks removed.
std::string trim_left(std::string_view s);
// Letters upper- or lower-cased, Spanish letters included ("ñ" -> "Ñ", "á" -> "Á").
std::string upper(std::string_view s);
std::string lower(std::string_view s);
// Characters [start, start+len) with start counted from 1, as the payroll code writes it.
std::string sub(std::string_view s, long start, long len);
// Blank-padded or cut to exactly `width` characters.
std::string pad_right(std::string_view s, std::size_t width);
std::string pad_left(std::string_view s, std::size_t width);
// Left and right justification inside the text's own width.
std::string left_justify(std::string_view s);
std::string right_justify(std::string_view s);
std::string center(std::string_view s);
// Compare with trailing blanks ignored (the text types' comparison).
int compare_padded(std::string_view a, std::string_view b);
bool equal_nocase(std::string_view a, std::string_view b);
// Cut a text so that it is valid UTF-8 even if the input was not (invalid bytes become U+FFFD).
std::string sanitize_utf8(std::string_view s);

template <std::size_t N>
class CString;
template <std::size_t N>
class String;
template <class T>
struct is_text_type : std::false_type {};
template <std::size_t N>
struct is_text_type<CString<N>> : std::true_type {};
template <std::size_t N>
struct is_text_type<String<N>> : std::true_type {};
template <class T>
concept TextType = is_text_type<T>::value;

// CSTRING(N): holds at most N-1 characters; assignment cuts.
template <std::size_t N>
class CString {
  static_assert(N >= 1);

 public:
  static constexpr std::size_t capacity = N - 1;

  CString() = default;
  CString(std::string_view s) : v_(cut(s, capacity)) {}  // NOLINT(implicit)
  CString(const char* s) : CString(std::string_view(s ? s : "")) {}
  CString(const std::string& s) : CString(std::string_view(s)) {}
  template <std::size_t M>
  CString(const CString<M>& o) : CString(o.view()) {}

  CString& operator=(std::string_view s) {
    // In place: the value keeps its room. No more bytes than room means no more characters.
    v_.assign(s.substr(0, s.size() <= capacity ? s.size() : char_offset(s, capacity)));
    return *this;
  }
  CString& operator=(const char* s) { return *this = std::string_view(s ? s : ""); }
  CString& operator=(const std::string& s) { return *this = std::string_view(s); }

  const std::string& str() const { return v_; }
  std::string_view view() const { return v_; }
  const char* c_str() const { return v_.c_str(); }
  operator std::string_view() const { return v_; }  // NOLINT(implicit)
  std::string clip() const { return rt::clip(v_); }
  bool empty() const { return v_.empty(); }
  void clear() { v_.clear(); }

  friend bool operator==(const CString& a, std::string_view b) { return compare_padded(a.v_, b) == 0; }
  friend std::strong_ordering operator<=>(const CString& a, std::string_view b) {
    return compare_padded(a.v_, b) <=> 0;
  }
  // A literal would convert both to a view and to the text type: this overload decides.
  friend bool operator==(const CString& a, const char* b) { return a == std::string_view(b ? b : ""); }
  friend std::strong_ordering operator<=>(const CString& a, const char* b) {
    return a <=> std::string_view(b ? b : "");
  }
  friend bool operator==(const CString& a, const CString& b) { return compare_padded(a.v_, b.v_) == 0; }
  friend std::strong_ordering operator<=>(const CString& a, const CString& b) {
    return compare_padded(a.v_, b.v_) <=> 0;
  }

 private:
  std::string v_;
};

// STRING(N): always exactly N characters, blank-padded; compares ignore trailing blanks.
template <std::size_t N>
class String {
 public:
  static constexpr std::size_t capacity = N;

  String() : v_(N, ' ') {}
  String(std::string_view s) : v_(pad_right(s, N)) {}  // NOLINT(implicit)
  String(const char* s) : String(std::string_view(s ? s : "")) {}
  String(const std::string& s) : String(std::string_view(s)) {}

  String& operator=(std::string_view s) {
    v_ = pad_right(s, N);
    return *this;
  }
  String& operator=(const char* s) { return *this = std::string_view(s ? s : ""); }
  String& operator=(const std::string& s) { return *this = std::string_view(s); }

  const std::string& str() const { return v_; }
  std::string_view view() const { return v_; }
  const char* c_str() const { return v_.c_str(); }
  operator std::string_view() const { return v_; }  // NOLINT(implicit)
  std::string clip() const { return rt::clip(v_); }
  bool empty() const { return rt::clip(v_).empty(); }
  void clear() { v_.assign(N, ' '); }

  friend bool operator==(const String& a, std::string_view b) { return compare_padded(a.v_, b) == 0; }
  friend std::strong_ordering operator<=>(const String& a, std::string_view b) {
    return compare_padded(a.v_, b) <=> 0;
  }
  // A literal would convert both to a view and to the text type: this overload decides.
  friend bool operator==(const String& a, const char* b) { return a == std::string_view(b ? b : ""); }
  friend std::strong_ordering operator<=>(const String& a, const char* b) {
    return a <=> std::string_view(b ? b : "");
  }
  friend bool operator==(const String& a, const String& b) { return compare_padded(a.v_, b.v_) == 0; }
  friend std::strong_ordering operator<=>(const String& a, const String& b) {
    return compare_padded(a.v_, b.v_) <=> 0;
  }

 private:
  std::string v_;
};

// Compares across sizes and kinds (CSTRING(5) against STRING(4)) and against std::string, which
// would otherwise convert either way and leave the compare ambiguous.
template <TextType A, TextType B>
bool operator==(const A& a, const B& b) {
  return compare_padded(a.view(), b.view()) == 0;
}
template <TextType A, TextType B>
std::strong_ordering operator<=>(const A& a, const B& b) {
  return compare_padded(a.view(), b.view()) <=> 0;
}
template <TextType A>
bool operator==(const A& a, const std::string& b) {
  return compare_padded(a.view(), b) == 0;
}
template <TextType A>
std::strong_ordering operator<=>(const A& a, const std::string& b) {
  return compare_padded(a.view(), b) <=> 0;
}

}  // namespace rt
