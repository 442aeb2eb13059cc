#include "crypto/plugin/utf16_text.h"

#include <algorithm>
#include <array>

#include "crypto/plugin/gost_digest.h"

namespace vesk::gost {

namespace {

constexpr std::size_t kPieceUnits = 16384;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Characters of bytes 0x80..0xFF of Windows-1251; 0x98 has none.
constexpr std::array<char16_t, 128> kWindows1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

bool InWindows1251(char16_t c) {
  return c < 0x80 || std::find(kWindows1251High.begin(), kWindows1251High.end(), c) != kWindows1251High.end();
}

}  // namespace

void ForEachUtf8Piece(std::u16string_view text, const std::function<void(std::string_view)>& sink) {
  // Three bytes per unit at most; a surrogate pair gives four for two.
  std::string buffer(kPieceUnits * 3 + 4, '\0');
  std::size_t i = 0;
  while (i < text.size()) {
    char* out = buffer.data();
    const std::size_t stop = std::min(text.size(), i + kPieceUnits);
    while (i < stop) {
      char32_t c = text[i];
      if (c < 0x80) {
        *out++ = static_cast<char>(c);
        ++i;
      } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
        ++i;
      } else if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
        i += 2;
      } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
        throw HashFailure("в тексте половина суррогатной пары UTF-16 без пары (позиция " + std::to_string(i + 1) +
                          ")");
      } else {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
        ++i;
      }
    }
    sink(std::string_view(buffer.data(), static_cast<std::size_t>(out - buffer.data())));
  }
}

std::string ToUtf8(std::u16string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  ForEachUtf8Piece(text, [&utf8](std::string_view piece) { utf8.append(piece); });
  return utf8;
}

std::u16string ThroughWindows1251(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      out += u'?';
      ++i;
    } else {
      out += InWindows1251(c) ? c : u'?';
    }
  }
  return out;
}

}  // namespace vesk::gost
