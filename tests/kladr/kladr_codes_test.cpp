// KLADR code arithmetic: padded codes, levels, child patterns, display texts.

#include <gtest/gtest.h>

#include <stdexcept>

#include "kladr/kladr_codes.h"

namespace vesk::kladr {
namespace {

TEST(KladrCodes, CodeByLevel) {
  struct Case {
    const char* code;
    int level;
    const char* padded;
  };
  const Case cases[] = {
      {"77", 1, "7700000000000"},                        // a region: eleven zeros added
      {"5000200100000", 1, "5000000000000"},             // deeper digits cleared
      {"5000200100000", 2, "5000200000000"},
      {"5000200100123", 3, "5000200100000"},             // cut to 13 at level 4 and above
      {"5000200100123", 4, "5000200100100"},             // settlement kept, actuality dropped
      {"50000001000000100", 6, "5000000100000010000"},   // a street at level 6: two zeros added
      {"50000001000000100", 5, "50000001000000100"},
      {"50000001000000199", 5, "50000001000000100"},     // the street's actuality digits are level 6
      {"5000000100000010001", 5, "50000001000000100"},
      {"5000000100000010001", 0, "0000000000000"},
      {"", 0, "0000000000000"},
      {"", 6, "0000000000000000000"},
      {"50000001000000100011", 6, "50000001000000100011"},  // longer codes keep their extra digits
      {"7700000000000", -1, "0000000000000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CodeByLevel(kLevelMask, c.code, c.level), c.padded) << c.code << " at level " << c.level;
}

TEST(KladrCodes, LevelOf) {
  struct Case {
    const char* code;
    int level;
  };
  const Case cases[] = {
      {"", 0},
      {"0000000000000", 0},
      {"7700000000000", 1},
      {"5000200000000", 2},         // digits 3-5 set, 6-13 zero
      {"5000000100000", 3},
      {"5000200000100", 4},
      {"5000000100051", 5},         // a KLADR actuality suffix reads as the street level
      {"50000001000000100", 5},
      {"50000001000000101", 6},     // a STREET actuality suffix reads as the house level
      {"5000000100000010001", 6},
      {"77", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(LevelOf(kLevelMask, c.code), c.level) << c.code;
  EXPECT_THROW(LevelOf(kLevelMask, "50000001000000100011"), std::invalid_argument);
}

TEST(KladrCodes, ChildPattern) {
  struct Case {
    const char* padded;
    int level;
    const char* pattern;
  };
  const Case cases[] = {
      {"0000000000000", 0, "%%00000000000"},
      {"7700000000000", 1, "77%%%00000000"},
      {"5000200000000", 2, "50002%%%00000"},
      {"5000000100000", 3, "50000001%%%00"},
      {"5000000100000", 4, "50000001000%%"},  // streets: every actuality
  };
  for (const Case& c : cases) EXPECT_EQ(ChildPattern(kLevelMask, c.padded, c.level), c.pattern);
}

TEST(KladrCodes, DisplayText) {
  struct Case {
    const char* name;
    const char* socr;
    bool withSocr;
    const char* text;
  };
  const Case cases[] = {
      {"Московская", "обл", true, "Московская обл."},
      {"Москва", "г", true, "г. Москва"},
      {"Краснодарский", "край", true, "Краснодарский край"},
      {"Ненецкий", "АО", true, "Ненецкий АО"},
      {"Ленина", "ул", true, "ул. Ленина"},
      {"Адыгея", "Респ", true, "Респ. Адыгея"},
      {"Мира", "пр-кт", true, "Мира пр-кт"},
      {"Южный", "пер", true, "Южный пер."},  // a dot, after the name
      {"Москва", "г", false, "Москва"},
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayText(c.name, c.socr, c.withSocr), c.text) << c.socr;
}

}  // namespace
}  // namespace vesk::kladr
