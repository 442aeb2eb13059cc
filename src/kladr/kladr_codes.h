#pragma once

// KLADR code arithmetic: levels read from the level mask (character i of the
// mask is the level of digit i of a 19-digit code), padded codes, the LIKE
// pattern of an object's children, and the display text of a list entry.

#include <string>
#include <string_view>

namespace vesk::kladr {

inline constexpr std::string_view kLevelMask = "1122233344455556666";

// The code brought to `level`: extended with "0" to the mask's length, every
// digit of a deeper level set to "0", then cut to 13 characters for levels up
// to 4 and to 17 for level 5 (longer codes keep their extra characters at
// level 6 and above).
std::string CodeByLevel(std::string_view mask, std::string_view code, int level);

// The level of the deepest non-zero digit of `code` (0 when every digit is
// "0" or the code is empty). Throws std::invalid_argument for a code longer
// than the mask, whose extra digits have no level.
int LevelOf(std::string_view mask, std::string_view code);

// `padded` with every position of level `level` + 1 replaced by "%": the LIKE
// pattern of the children of the object `padded` of `level`.
std::string ChildPattern(std::string_view mask, std::string_view padded, int level);

// How a list shows a row: the name alone, or with its abbreviation before it
// ("г. Москва", "ул. Ленина") or after it ("Московская обл.", "Краснодарский
// край"), a dot after the abbreviations that take one.
std::string DisplayText(std::string_view name, std::string_view socr, bool withSocr);

}  // namespace vesk::kladr
