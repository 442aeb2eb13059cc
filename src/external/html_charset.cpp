/*
 * Converts UTF-8 HTML into Windows-1251 bytes and tests whether UTF-8 text fits that character
 * set. Both functions share one lazily built map from each Unicode character of the code page's
 * upper half to its byte. ASCII passes through unchanged, and only bytes from 0x80 upward are
 * decoded and looked up in the map.
 */
#include "external/html_charset.h"

#include <array>
#include <unordered_map>

#include "rtl/ansi_string.h"
#include "rtl/code_page.h"

namespace vesk::external {

namespace {

// The upper half of Windows-1251 by character, built once from iconv's table.
const std::unordered_map<char32_t, char>& UpperHalf() {
  // A static local is built once, on first use, even with several calling threads.
  static const std::unordered_map<char32_t, char> table = [] {
    std::unordered_map<char32_t, char> t;
    for (int b = 0x80; b <= 0xFF; ++b) {
      const std::string byte(1, static_cast<char>(b));
      try {
        const std::string utf8 = rtl::ToUtf8(byte, rtl::CodePage::Windows1251);
        std::size_t pos = 0;
        // Each single byte converts to one character, so the first decoded code point is the key.
        t.emplace(rtl::DecodeUtf8(utf8, pos), static_cast<char>(b));
      } catch (const rtl::CodePageError&) {
        // 0x98 has no character.
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

std::string HtmlToWindows1251(std::string_view html) {
  const auto& upper = UpperHalf();
  std::string out;
  out.reserve(html.size());
  std::size_t pos = 0;
  while (pos < html.size()) {
    const unsigned char c = static_cast<unsigned char>(html[pos]);
    // Windows-1251 shares its lower half with ASCII, so these bytes are copied as they are.
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++pos;
      continue;
    }
    // DecodeUtf8 advances pos past the whole sequence.
    const char32_t cp = rtl::DecodeUtf8(html, pos);
    if (auto it = upper.find(cp); it != upper.end()) {
      out.push_back(it->second);
    } else {
      // The reference is decimal: U+4E2D becomes "&#20013;".
      out += "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";";
    }
  }
  return out;
}

bool FitsWindows1251(std::string_view utf8) {
  const auto& upper = UpperHalf();
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
      ++pos;
      continue;
    }
    // Returns at the first character missing from the map; ASCII never fails.
    if (!upper.contains(rtl::DecodeUtf8(utf8, pos))) return false;
  }
  return true;
}

}  // namespace vesk::external
