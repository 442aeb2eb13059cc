#include "kladr/kladr_codes.h"

#include <algorithm>
#include <stdexcept>

#include "rtl/ansi_string.h"

namespace vesk::kladr {
namespace {

// Codes are counted in characters, so a stray non-ASCII character is never split.
std::u32string Chars(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) out.push_back(rtl::DecodeUtf8(s, i));
  return out;
}

std::string Utf8(std::u32string_view s) {
  std::string out;
  for (const char32_t c : s) rtl::AppendUtf8(out, c);
  return out;
}

int MaskLevel(std::string_view mask, std::size_t i) { return mask[i] - '0'; }

bool In(std::string_view word, std::initializer_list<std::string_view> set) {
  return std::find(set.begin(), set.end(), word) != set.end();
}

// The code's characters from `level` down set to '0' and cut to the level's length.
template <class Text>
void KeepLevel(Text& digits, std::string_view mask, int level) {
  if (digits.size() < mask.size()) digits.resize(mask.size(), '0');
  for (std::size_t i = mask.size(); i > 0 && MaskLevel(mask, i - 1) > level; --i) digits[i - 1] = '0';
  if (level <= 4) digits.resize(13);
  else if (level == 5) digits.resize(17);
}

}  // namespace

std::string CodeByLevel(std::string_view mask, std::string_view code, int level) {
  // Every lookup pads its code: digits, as codes nearly always are, are
  // handled as bytes without decoding.
  if (std::all_of(code.begin(), code.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // Made at its final length: a padded code of a level fits the string's
    // own buffer, where the full-length intermediate would not.
    const std::size_t full = std::max(code.size(), mask.size());
    const std::size_t length = level <= 4 ? 13 : level == 5 ? 17 : full;
    std::string digits(code.substr(0, length));
    digits.resize(std::min(full, length), '0');
    digits.resize(length, '\0');
    for (std::size_t i = mask.size(); i > 0 && MaskLevel(mask, i - 1) > level; --i)
      if (i - 1 < length) digits[i - 1] = '0';
    return digits;
  }
  std::u32string digits = Chars(code);
  KeepLevel(digits, mask, level);
  return Utf8(digits);
}

int LevelOf(std::string_view mask, std::string_view code) {
  std::u32string digits = Chars(code);
  if (digits.size() > mask.size())
    throw std::invalid_argument("Код КЛАДР '" + std::string(code) + "' длиннее " + std::to_string(mask.size()) +
                                " знаков");
  digits.resize(mask.size(), U'0');
  for (std::size_t i = digits.size(); i > 0; --i)
    if (digits[i - 1] != U'0') return MaskLevel(mask, i - 1);
  return 0;
}

std::string ChildPattern(std::string_view mask, std::string_view padded, int level) {
  std::u32string pattern = Chars(padded);
  for (std::size_t i = 0; i < pattern.size() && i < mask.size(); ++i)
    if (MaskLevel(mask, i) == level + 1) pattern[i] = U'%';
  return Utf8(pattern);
}

namespace {

// The upper-case form of an abbreviation that gets a dot (some of them also
// go first), "" for any other. A list of streets asks for each row: the forms KLADR writes
// are found without case mapping.
std::string_view KnownSocr(std::string_view socr) {
  static constexpr std::string_view kKnown[][2] = {
      {"г", "Г"},   {"ул", "УЛ"},   {"обл", "ОБЛ"}, {"пер", "ПЕР"}, {"п", "П"},       {"пл", "ПЛ"}, {"с", "С"},
      {"тер", "ТЕР"}, {"туп", "ТУП"}, {"х", "Х"},     {"д", "Д"},     {"респ", "РЕСП"}, {"рп", "РП"}, {"ш", "Ш"}};
  for (const auto& known : kKnown)
    if (socr == known[0] || socr == known[1]) return known[1];
  const std::string upper = rtl::UpperCase(socr);
  for (const auto& known : kKnown)
    if (upper == known[1]) return known[1];
  return {};
}

}  // namespace

std::string DisplayText(std::string_view name, std::string_view socr, bool withSocr) {
  if (!withSocr) return std::string(name);
  const std::string_view upper = KnownSocr(socr);
  const bool dot = !upper.empty();
  const bool before = In(upper, {"Г", "УЛ", "П", "ПЛ", "С", "Х", "Д", "РЕСП", "РП"});
  // Made in one buffer: a list of a city's streets makes one for each.
  std::string text;
  text.reserve(name.size() + socr.size() + 2);
  text.append(before ? socr : name);
  if (before && dot) text += '.';
  text += ' ';
  text.append(before ? name : socr);
  if (!before && dot) text += '.';
  return text;
}

}  // namespace vesk::kladr
