#pragma once

// The house lists of the DOMA table: each row's NAME is a comma-separated
// list of houses ("12", "12А", "8/2", odd and even ranges "Н(1-15)",
// "Ч(2-20)", plain ranges "1-9"), parsed into entries that carry the row's
// code, and the search of a house number among them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::kladr {

enum class HouseKind {
  kFull,    // "Полный номер": matched by its whole text
  kNumber,  // "Числовой номер": a plain number, matched by a house's leading number
  kRange,   // "Интервал": low..high, any parity or odd or even numbers only
};

struct HouseEntry {
  std::string text;  // the item upper-cased
  HouseKind kind = HouseKind::kFull;
  int parity = 0;  // 0 any, 1 odd, 2 even
  std::int64_t low = 0;
  std::int64_t high = 0;
  std::string_view code;  // CODE of the DOMA row: the text given to the parser, which must outlive the entry
};

// A DOMA row as the house search reads it.
struct DomaRow {
  std::string code;
  std::string index;
  std::string name;
};

// Orders the rows of a street by CODE descending, then INDEX descending, in
// the text order of the KLADR columns (letter case ignored). Done here rather
// than by the statement: an ORDER BY on CODE lets the engine walk the whole
// CODE index in order instead of searching the street's prefix in it.
void OrderDomaRows(std::vector<DomaRow>& rows);

// One item of a house list (not trimmed).
HouseEntry ParseHouseItem(std::string_view item, std::string_view code);

// Appends an entry for every item of a row's NAME split at "," (empty items
// dropped), in item order.
void AppendHouseEntries(std::vector<HouseEntry>& entries, std::string_view name, std::string_view code);

// The first entry that holds the house number (letter case ignored), null
// when none does.
const HouseEntry* FindHouse(const std::vector<HouseEntry>& entries, std::string_view house);

}  // namespace vesk::kladr
