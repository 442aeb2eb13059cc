#pragma once

// Matching typed address parts against KLADR entries: the normalization used
// for filters and the fuzzy choice of an entry, and the house text looked up
// in the house table.
//
//   NormalizeAddressPart("г. Москва", {"г", "ул"})   -> " Москва"
//   BestEntry("ул. Ленина", {"Нет", "ул. Ленина"}, {"ул"}) -> 1
//   HouseText("12", false, "2")                     -> "12стр2"

#include <string_view>
#include <vector>

#include "rtl/ansi_string.h"

class TStrings;

namespace vesk::kladr {

// Punctuation becomes spaces; words equal to an abbreviation (exactly, letter
// case included) and words of one character are dropped; each remaining word
// follows one space, so a non-empty result starts with a space.
AnsiString NormalizeAddressPart(std::string_view value, const std::vector<AnsiString>& abbreviations);

// The entry of `entries` that best fits `value`: for the first word of the
// normalized value that occurs (letter case included) inside some entry, the
// first such entry; when no word occurs anywhere, the entry "Нет", and -1
// when there is none.
int BestEntry(std::string_view value, const TStrings& entries, const std::vector<AnsiString>& abbreviations);

// The house as the house table lists it: the number, then "к" (building) or
// "стр" (structure) and the building number when there is one.
AnsiString HouseText(std::string_view house, bool building, std::string_view number);

}  // namespace vesk::kladr
