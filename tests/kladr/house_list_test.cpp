// DOMA house lists: parsing the items of a row's NAME and finding a house.

#include <gtest/gtest.h>

#include <vector>

#include "kladr/house_list.h"

namespace vesk::kladr {
namespace {

TEST(HouseList, ParseItem) {
  struct Case {
    const char* item;
    HouseKind kind;
    int parity;
    std::int64_t low, high;
    const char* text;
  };
  const Case cases[] = {
      {"25", HouseKind::kNumber, 0, 25, 25, "25"},
      {"25а", HouseKind::kFull, 0, 0, 0, "25А"},          // upper-cased, Cyrillic included
      {"8/2", HouseKind::kFull, 0, 0, 0, "8/2"},
      {"12к2", HouseKind::kFull, 0, 0, 0, "12К2"},
      {"1-9", HouseKind::kRange, 0, 1, 9, "1-9"},
      {"Н(1-15)", HouseKind::kRange, 1, 1, 15, "Н(1-15)"},
      {"Ч(2-20)", HouseKind::kRange, 2, 2, 20, "Ч(2-20)"},
      {"н(21-29)", HouseKind::kRange, 1, 21, 29, "Н(21-29)"},
      {"10-", HouseKind::kRange, 0, 10, 0, "10-"},          // matches nothing
      {"Н(1-15", HouseKind::kRange, 1, 0, 0, "Н(1-15"},     // no closing bracket: 0..0
      {" 7", HouseKind::kFull, 0, 0, 0, " 7"},              // items are not trimmed
      {"Н(1-15)Ч(2-4)", HouseKind::kRange, 2, 1, 15, "Н(1-15)Ч(2-4)"},  // "Ч(" is tested last
      {"ДВЛ", HouseKind::kFull, 0, 0, 0, "ДВЛ"},
  };
  for (const Case& c : cases) {
    const HouseEntry e = ParseHouseItem(c.item, "C");
    EXPECT_EQ(e.kind, c.kind) << c.item;
    EXPECT_EQ(e.parity, c.parity) << c.item;
    EXPECT_EQ(e.low, c.low) << c.item;
    EXPECT_EQ(e.high, c.high) << c.item;
    EXPECT_EQ(e.text, c.text) << c.item;
    EXPECT_EQ(e.code, "C");
  }
}

TEST(HouseList, SplitsRowsInOrderAndDropsEmptyItems) {
  std::vector<HouseEntry> entries;
  AppendHouseEntries(entries, "1,,3,", "A");
  AppendHouseEntries(entries, "", "B");
  AppendHouseEntries(entries, ",5", "C");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].text, "1");
  EXPECT_EQ(entries[1].text, "3");
  EXPECT_EQ(entries[2].text, "5");
  EXPECT_EQ(entries[2].code, "C");
}

TEST(HouseList, RowsByCodeThenIndexDescending) {
  std::vector<DomaRow> rows = {{"5000000100000010001", "141401", "a"},
                               {"5000000100000010002", "141402", "b"},
                               {"5000000100000010001", "141409", "c"},
                               {"5000000100000010010", "", "d"}};
  OrderDomaRows(rows);
  std::string names;
  for (const DomaRow& r : rows) names += r.name;
  EXPECT_EQ(names, "dbca");
}

TEST(HouseList, FindHouse) {
  // Row A (the greater code) comes first, as the lookup orders the rows.
  std::vector<HouseEntry> entries;
  AppendHouseEntries(entries, "25А", "A");
  AppendHouseEntries(entries, "Н(1-15),Ч(2-20),25", "B");
  AppendHouseEntries(entries, "10-,Н(31-35,1-3,8/2", "C");
  struct Case {
    const char* house;
    const char* code;  // "" when no entry holds it
  };
  const Case cases[] = {
      {"25а", "A"},   // A's full text, letter case ignored
      {"25А", "A"},
      {"25Б", "B"},   // A's text differs; B's number 25 is the leading integer
      {"25", "B"},
      {"7", "B"},     // odd range
      {"8", "B"},     // even range
      {"16", "B"},
      {"17", ""},     // odd, above the odd range, no 17
      {"21", ""},
      {"2", "B"},     // the even range wins over C's plain range 1-3 by order
      {"3", "B"},
      {"8/2", "B"},   // 8 is in the even range before C's full text
      {"30", ""},
      {"0", ""},      // the unclosed odd range is 0..0 but 0 is even
      {"", ""},
      {"-3", ""},     // negative odd numbers are of the even class, and in no range
  };
  for (const Case& c : cases) {
    const HouseEntry* found = FindHouse(entries, c.house);
    EXPECT_EQ(found != nullptr ? found->code : std::string_view(), c.code) << "house '" << c.house << "'";
  }
  EXPECT_EQ(FindHouse({}, "1"), nullptr);
}

}  // namespace
}  // namespace vesk::kladr
