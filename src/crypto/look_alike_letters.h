#pragma once

// The twelve Cyrillic capitals that look like Latin ones, for vehicle numbers.

#include <string>
#include <string_view>

namespace vesk::crypto {

// Replaces Е Т У О Р К Н А Х С В М (capitals only) by the Latin E T Y O P K H
// A X C B M; everything else, lower-case Cyrillic included, stays.
std::string LatinForLookAlikeCapitals(std::string_view text);

}  // namespace vesk::crypto
