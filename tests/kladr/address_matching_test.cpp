// Normalization of typed address parts, the fuzzy choice of an entry, and the
// house text the house table is searched with.

#include <gtest/gtest.h>

#include "kladr/address_matching.h"
#include "rtl/string_list.h"

namespace vesk::kladr {
namespace {

const std::vector<AnsiString> kAbbreviations = {"г", "ул", "обл", "Респ", "АО", "пер"};

TEST(AddressNormalization, PunctuationAbbreviationsAndShortWordsGo) {
  struct Case {
    const char* value;
    const char* expected;
  } cases[] = {
      {"г. Москва", " Москва"},
      {"Московская обл.", " Московская"},
      {"ул.Ленина", " Ленина"},
      {"  Нижний   Новгород ", " Нижний Новгород"},
      {"Ханты-Мансийский АО - Югра", " Ханты Мансийский Югра"},
      {"1-й Тверской-Ямской пер.", " Тверской Ямской"},
      {"Г. Москва", " Москва"},  // "Г" is one character, not the abbreviation
      {"ГОРОД Москва", " ГОРОД Москва"},  // abbreviations match with their letter case
      {"д. 5/2", ""},
      {".,/\\`~!@#$%^&*()\"<>{}[];:|-_=+'", ""},
      {"", ""},
      {"ёлки", " ёлки"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeAddressPart(c.value, kAbbreviations), c.expected) << c.value;
  EXPECT_EQ(NormalizeAddressPart("г. Москва", {}), " Москва");  // "г" is one character anyway
  EXPECT_EQ(NormalizeAddressPart("ул. Ленина", {}), " ул Ленина");
}

TEST(AddressNormalization, BestEntryTakesTheFirstWordFoundAndElseNet) {
  TStringList entries;
  for (const char* e : {"Нет", "г. Химки", "г. Москва", "ул. Ленина", "пер. Ленинский"}) entries.Add(e);
  struct Case {
    const char* value;
    int expected;
  } cases[] = {
      {"г. Химки", 1},
      {"Ленина ул", 3},
      {"Ленин", 3},             // the first entry that holds the word
      {"Ленинский пер.", 4},
      {"Королёв Москва", 2},    // the first word found anywhere wins
      {"ХИМКИ", 0},             // letter case counts: nothing found, "Нет"
      {"Тверь", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(BestEntry(c.value, entries, kAbbreviations), c.expected) << c.value;

  TStringList noNet;
  noNet.Add("г. Химки");
  EXPECT_EQ(BestEntry("Тверь", noNet, kAbbreviations), -1);
  EXPECT_EQ(BestEntry("Химки", TStringList(), kAbbreviations), -1);
}

TEST(AddressNormalization, HouseText) {
  EXPECT_EQ(HouseText("12", true, "2"), "12к2");
  EXPECT_EQ(HouseText("12", false, "2"), "12стр2");
  EXPECT_EQ(HouseText("12А", false, ""), "12А");
  EXPECT_EQ(HouseText("", true, ""), "");
}

}  // namespace
}  // namespace vesk::kladr
