#include "rt/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Text, CStringCutsByCharactersNotBytes) {
  struct Case {
    const char* in;
    const char* want;
  };
  // CSTRING(4) holds three characters: "ñÁé" is six bytes and fits whole.
  for (auto c : {Case{"ñÁé", "ñÁé"}, Case{"ñÁéz", "ñÁé"}, Case{"abñÁ", "abñ"}, Case{"", ""}}) {
    rt::CString<4> s = c.in;
    EXPECT_EQ(s.str(), c.want) << c.in;
    EXPECT_LE(rt::char_count(s.view()), 3u);
  }
  rt::CString<5> year;
  year = "20245";  // a pasted year keeps four characters
  EXPECT_EQ(year.str(), "2024");
  rt::CString<1> none = "x";
  EXPECT_TRUE(none.empty());
  // Copies between sizes cut again.
  rt::CString<21> wide = "Relación Laboral";
  rt::CString<6> narrow = wide;
  EXPECT_EQ(narrow.str(), "Relac");
  // A value assigned from itself, or from a part of itself.
  wide = wide.view();
  EXPECT_EQ(wide.str(), "Relación Laboral");
  wide = wide.view().substr(10);
  EXPECT_EQ(wide.str(), "Laboral");
}

TEST(Text, StringPadsAndCutsToItsWidth) {
  rt::String<3> s = "ñÁé";
  EXPECT_EQ(s.str(), "ñÁé");
  s = "ñÁéz";
  EXPECT_EQ(s.str(), "ñÁé");
  s = "ñ";
  EXPECT_EQ(s.str(), "ñ  ");
  EXPECT_EQ(rt::char_count(s.view()), 3u);
  rt::String<4> blank;
  EXPECT_EQ(blank.str(), "    ");
  EXPECT_TRUE(blank.empty());
  blank = "ab";
  blank.clear();
  EXPECT_EQ(blank.str(), "    ");
}

TEST(Text, ComparesIgnoreTrailingBlanksAcrossKinds) {
  rt::String<4> code = "ab";
  rt::CString<5> cs = "ab";
  rt::CString<21> wide = "ab  ";
  EXPECT_TRUE(code == cs);
  EXPECT_TRUE(cs == code);
  EXPECT_TRUE(wide == cs);
  EXPECT_TRUE(code == "ab");
  EXPECT_TRUE("ab " == code);
  EXPECT_TRUE(code == std::string("ab   "));
  EXPECT_TRUE(std::string("ab") == wide);
  EXPECT_FALSE(code == " ab");  // leading blanks count
  EXPECT_FALSE(code == "abc");
  EXPECT_TRUE(code < "abc");
  EXPECT_TRUE(cs < rt::CString<3>("b"));
  EXPECT_TRUE(rt::String<2>("b") > cs);
  // Byte order: capitals before small letters, accented letters after both.
  EXPECT_LT(rt::compare_padded("Z", "a"), 0);
  EXPECT_LT(rt::compare_padded("z", "á"), 0);
  EXPECT_EQ(rt::compare_padded("", "   "), 0);
  EXPECT_LT(rt::compare_padded("a", "a\t"), 0);  // only blanks are trailing padding
}

TEST(Text, UpperAndLowerKnowSpanishLetters) {
  EXPECT_EQ(rt::upper("ñandú güero áéíóú"), "ÑANDÚ GÜERO ÁÉÍÓÚ");
  EXPECT_EQ(rt::lower("ÑANDÚ GÜERO ÁÉÍÓÚ"), "ñandú güero áéíóú");
  EXPECT_EQ(rt::upper("año 2024, nº 5"), "AÑO 2024, Nº 5");  // "º" has no capital
  EXPECT_EQ(rt::upper("ÿ"), "Ÿ");
  EXPECT_EQ(rt::lower("Ÿ"), "ÿ");
  EXPECT_EQ(rt::upper("ß÷"), "ß÷");
  EXPECT_TRUE(rt::equal_nocase("Relación", "RELACIÓN"));
  EXPECT_FALSE(rt::equal_nocase("Relacion", "RELACIÓN"));
  // Bytes that are no UTF-8 are kept, not lost.
  std::string bad =
      "a\xff"
      "b";
  EXPECT_EQ(rt::upper(bad).size(), std::string("A\xEF\xBF\xBD"
                                               "B")
                                       .size());
}

TEST(Text, CharactersOfAsciiAndOtherTextAlike) {
  // ASCII runs, characters of several bytes, and continuation bytes where none belong (they stay
  // with the character before them).
  struct Case {
    std::string s;
    std::size_t chars, offset;
  } cases[] = {
      {"abcdefghijklmnop", 5, 5},  {"abcdefghijklmnop", 16, 16},  {"abcdefghijklmnop", 40, 16},
      {"abcdefghijñklmno", 11, 12}, {"abcdefghijñklmno", 10, 10}, {"abcdefgh\xC3\xB1", 9, 10},
      {"abc\x80z", 3, 4},          {"abc\x80z", 4, 5},           {"\x80\x80" "ab", 1, 2},
      {"", 3, 0},                  {"abc", 0, 0},
      {"abcdefghijklmnopqrstuvwxyz\x80ñ", 26, 27}, {"abcdefghijklmnopqrstuvwxyz\x80ñ", 27, 29},
  };
  for (auto& c : cases) {
    EXPECT_EQ(rt::char_offset(c.s, c.chars), c.offset) << c.s << " " << c.chars;
    EXPECT_EQ(rt::cut(c.s, c.chars), c.s.substr(0, c.offset)) << c.s << " " << c.chars;
  }
  EXPECT_EQ(rt::upper("abcxyz ABC 09-[]{}`@ ~"), "ABCXYZ ABC 09-[]{}`@ ~");
  EXPECT_EQ(rt::lower("ABCXYZ abc 09-[]{}`@ ~"), "abcxyz abc 09-[]{}`@ ~");
  EXPECT_EQ(rt::upper("concepto de nómina"), "CONCEPTO DE NÓMINA");
}

TEST(Text, SubCountsCharactersFromOne) {
  struct Case {
    const char* s;
    long start, len;
    const char* want;
  } cases[] = {
      {"ñandú", 1, 2, "ña"}, {"ñandú", 4, 5, "dú"}, {"ñandú", 6, 1, ""},  {"ñandú", 0, 2, "ñ"},
      {"ñandú", -3, 2, ""},  {"ñandú", 2, 0, ""},   {"ñandú", 2, -1, ""}, {"202401", 5, 2, "01"},
  };
  for (auto& c : cases)
    EXPECT_EQ(rt::sub(c.s, c.start, c.len), c.want) << c.s << " " << c.start << "," << c.len;
}

TEST(Text, ClipPadAndJustify) {
  EXPECT_EQ(rt::clip("Área   "), "Área");
  EXPECT_EQ(rt::clip("   "), "");
  EXPECT_EQ(rt::clip(" a b "), " a b");
  EXPECT_EQ(rt::trim_left("  ñ "), "ñ ");
  EXPECT_EQ(rt::pad_right("ñ", 3), "ñ  ");
  EXPECT_EQ(rt::pad_left("ñ", 3), "  ñ");
  EXPECT_EQ(rt::pad_left("ñandú", 3), "ñan");
  EXPECT_EQ(rt::right_justify("ñá  "), "  ñá");
  EXPECT_EQ(rt::left_justify("  ñá"), "ñá  ");
  EXPECT_EQ(rt::center("ñ    "), "  ñ  ");
  EXPECT_EQ(rt::cut("ñÁé", 2), "ñÁ");
  EXPECT_EQ(rt::char_offset("ñÁé", 2), 4u);
  EXPECT_EQ(rt::sanitize_utf8("a\xc3"), "a\xEF\xBF\xBD");
}

}  // namespace
