#pragma once

// The UTF-16 texts of the entry points: their UTF-8 bytes (what is hashed)
// and their trip through Windows-1251.

#include <functional>
#include <string>
#include <string_view>

namespace vesk::gost {

// Gives the UTF-8 form of `text` to `sink` in pieces of some tens of
// kilobytes, so a long text is hashed without a copy of it. A surrogate
// without its pair has no UTF-8 form: HashFailure naming its position.
void ForEachUtf8Piece(std::u16string_view text, const std::function<void(std::string_view)>& sink);
std::string ToUtf8(std::u16string_view text);

// The text converted to Windows-1251 and back: every character the code page
// lacks (a surrogate pair or a lone surrogate included) becomes one "?".
std::u16string ThroughWindows1251(std::u16string_view text);

}  // namespace vesk::gost
