#include "rtl/ansi_string.h"

#include <gtest/gtest.h>

namespace vesk::rtl {
namespace {

TEST(AnsiString, CaseMappingCoversLatinAndCyrillic) {
  struct Case {
    const char* lower;
    const char* upper;
  };
  const Case cases[] = {
      {"abc xyz", "ABC XYZ"},
      {"абвгдежзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
      {"ёлка", "ЁЛКА"},
      {"їжак і єнот ґанок", "ЇЖАК І ЄНОТ ҐАНОК"},
      {"ўсё", "ЎСЁ"},
      {"élan ÿ", "ÉLAN Ÿ"},
      {"№ 5, 100% – ok", "№ 5, 100% – OK"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpperCase(c.lower), c.upper) << c.lower;
    EXPECT_EQ(LowerCase(c.upper), c.lower) << c.upper;
  }
  // Characters without a case pair stay as they are.
  EXPECT_EQ(UpperCase("ß×÷"), "ß×÷");
  EXPECT_EQ(LowerCase("×"), "×");
  // A stray lead byte stays as it is; what follows it is still mapped.
  EXPECT_EQ(UpperCase("\xD0" "a\xD1"), "\xD0" "A\xD1");
}

TEST(AnsiString, CompareTextIgnoresCaseOfCyrillic) {
  EXPECT_TRUE(SameText("Ёжик", "ЁЖИК"));
  EXPECT_TRUE(SameText("ёжик", "ЁЖИК"));
  EXPECT_FALSE(SameText("ежик", "ёжик"));
  EXPECT_LT(CompareText("абв", "АБГ"), 0);
  EXPECT_LT(CompareText("Ель", "ёж"), 0);
  EXPECT_LT(CompareText("ёж", "Жук"), 0);
  EXPECT_LT(CompareText("Zebra", "ант"), 0);
  EXPECT_GT(CompareText("абвг", "АБВ"), 0);
  EXPECT_EQ(CompareText("", ""), 0);
}

TEST(AnsiString, CharacterCountsOnMixedText) {
  const std::string s = "Полис №A1-ё";  // 11 characters, 19 bytes
  EXPECT_EQ(Length(s), 11u);
  EXPECT_EQ(Length(""), 0u);
  EXPECT_EQ(Length("\xFF\xFE" "a"), 3u);  // stray bytes count one each

  struct CopyCase {
    std::size_t index, count;
    const char* expected;
  };
  const CopyCase copies[] = {
      {1, 5, "Полис"}, {7, 2, "№A"}, {11, 5, "ё"}, {12, 1, ""}, {0, 2, "По"}, {3, 0, ""},
  };
  for (const auto& c : copies) EXPECT_EQ(Copy(s, c.index, c.count), c.expected) << c.index;

  EXPECT_EQ(Pos("№", s), 7u);
  EXPECT_EQ(Pos("ё", s), 11u);
  EXPECT_EQ(Pos("Полис", s), 1u);
  EXPECT_EQ(Pos("x", s), 0u);
  EXPECT_EQ(Pos("", s), 0u);
  EXPECT_EQ(ByteOffsetOfChar(s, 6), 11u);
  EXPECT_EQ(ByteOffsetOfChar(s, 100), s.size());
}

TEST(AnsiString, TrimsControlCharactersButNotCyrillic) {
  EXPECT_EQ(Trim(" \t\r\n\x01Щи\x1F "), "Щи");
  EXPECT_EQ(TrimLeft("  я "), "я ");
  EXPECT_EQ(TrimRight("  я \r\n"), "  я");
  EXPECT_EQ(Trim("\x7F"), "\x7F");
  EXPECT_EQ(Trim("   "), "");
}

TEST(AnsiString, ReplaceAll) {
  struct Case {
    const char* s;
    const char* from;
    const char* to;
    bool ignoreCase;
    const char* expected;
  };
  const Case cases[] = {
      {"a-b-c", "-", "--", false, "a--b--c"},
      {"Ёж ёж ЁЖ", "ёж", "кот", false, "Ёж кот ЁЖ"},
      {"Ёж ёж ЁЖ", "ёж", "кот", true, "кот кот кот"},
      {"SELECT x FROM t", "from", "FROM", true, "SELECT x FROM t"},
      {"aaa", "aa", "b", false, "ba"},
      {"abc", "", "x", true, "abc"},
      {"Ÿ", "ÿ", "y", true, "y"},
      // An ASCII pattern among Cyrillic letters, in any case, at both ends.
      {"getdate() где Имя=GETDATE()", "GetDate()", "Now()", true, "Now() где Имя=Now()"},
      {"aAa", "aa", "b", true, "ba"},
      {"ıI ſS", "i", "-", true, "ı- ſS"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceAll(c.s, c.from, c.to, c.ignoreCase), c.expected) << c.s << " / " << c.from;
}

TEST(AnsiString, IntegerParsing) {
  struct Case {
    const char* s;
    int def;
    int expected;
  };
  const Case cases[] = {
      {"42", -1, 42},          {" -17 ", -1, -17},    {"+5", -1, 5},          {"", -1, -1},
      {"12a", -1, -1},         {"1.5", -1, -1},       {"2147483647", 0, 2147483647},
      {"2147483648", 7, 7},    {"-", 3, 3},           {"0x10", 9, 9},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToIntDef(c.s, c.def), c.expected) << c.s;

  EXPECT_EQ(TryStrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(TryStrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(TryStrToInt64("9223372036854775808"), std::nullopt);
  EXPECT_EQ(TryStrToInt64("--1"), std::nullopt);

  EXPECT_EQ(LeadingInt("  12abc"), 12);
  EXPECT_EQ(LeadingInt("-7 дней"), -7);
  EXPECT_EQ(LeadingInt("abc"), 0);
  EXPECT_EQ(LeadingInt(""), 0);
  EXPECT_EQ(IntToStr(-123), "-123");
}

TEST(AnsiString, FloatParsing) {
  struct Case {
    const char* s;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"1,5", 1.5},   {"1.5", 1.5},       {" -0,25 ", -0.25}, {"1E20", 1e20}, {"2,5e-3", 0.0025},
      {",5", 0.5},    {"5,", 5.0},        {"", std::nullopt}, {",", std::nullopt},
      {"1,5,0", std::nullopt},            {"inf", std::nullopt}, {"nan", std::nullopt},
      {"1e", std::nullopt},               {"0x1p3", std::nullopt}, {"1 000", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TryStrToFloat(c.s, ','), c.expected) << c.s;
  EXPECT_EQ(TryStrToFloat("1,5", '.'), std::nullopt);
  EXPECT_EQ(StrToFloatDef("x", -1.0, ','), -1.0);
}

TEST(AnsiString, Utf16RoundTrip) {
  const std::string s = "Ёж € 😀";
  const std::u16string w = Utf8ToUtf16(s);
  EXPECT_EQ(w, u"Ёж € 😀");
  EXPECT_EQ(Utf16ToUtf8(w), s);
  EXPECT_THROW(Utf8ToUtf16("a\xC3"), std::runtime_error);        // truncated
  EXPECT_THROW(Utf8ToUtf16("\xC0\xAF"), std::runtime_error);     // overlong
  EXPECT_THROW(Utf8ToUtf16("\xED\xA0\x80"), std::runtime_error); // surrogate
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vesk::rtl
