/*
 * Converts field names and values to and from text that XML accepts. A character that is not
 * allowed becomes "_x" + four or eight upper-case hex digits + "_". A byte that begins no UTF-8
 * character becomes code 0xDC00 plus the byte (0xDC80..0xDCFF). An underscore that would otherwise
 * read as an escape becomes "_x005F_", so TextFromXml restores exactly what XmlText wrote.
 * NextChar drives both encoders one character at a time; TextFromXml reads only four-digit
 * escapes, which are the only ones XmlText produces.
 */
#include "calc/xml_row_escapes.h"

#include <cstdio>
#include <optional>

#include "rtl/ansi_string.h"

namespace vesk::calc {

namespace {

constexpr char32_t kUnderscore = 0x5F;

// The XML 1.0 name-start ranges without the colon. A colon falls through to an escape in
// XmlElementName.
bool IsNameStart(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) {
  return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Characters XML 1.0 allows in text (surrogates never come out of UTF-8).
bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// One character of UTF-8, or nullopt for a byte that begins none (then one
// byte is taken).
std::optional<char32_t> NextChar(std::string_view s, std::size_t& pos) {
  const std::size_t start = pos;
  const char32_t c = rtl::DecodeUtf8(s, pos);
  // A 0xFFFD result is a real character only when it came from the three bytes that encode U+FFFD.
  // Any other 0xFFFD marks an undecodable byte.
  if (c == 0xFFFD && !(pos - start == 3 && s.substr(start, 3) == "\xEF\xBF\xBD")) return std::nullopt;
  return c;
}

void AppendEscape(std::string& out, char32_t code) {
  char buffer[16];
  // Example: ':' (0x3A) gives "_x003A_", and U+1F600 gives "_x0001F600_"; 16 bytes hold the eleven
  // characters and the zero.
  std::snprintf(buffer, sizeof buffer, code > 0xFFFF ? "_x%08X_" : "_x%04X_", static_cast<unsigned>(code));
  out += buffer;
}

int HexDigit(char h) {
  return h >= '0' && h <= '9' ? h - '0' : h >= 'A' && h <= 'F' ? h - 'A' + 10 : h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1;
}

// The code of an escape "_xHHHH_" at `pos` (`digits` hexadecimal digits).
std::optional<char32_t> EscapeAt(std::string_view s, std::size_t pos, std::size_t digits = 4) {
  // Needs digits + 3 characters: "_x", the digits and a closing "_", which is seven for four
  // digits and matches the step of 7 in TextFromXml.
  if (pos + digits + 3 > s.size() || s[pos] != '_' || s[pos + 1] != 'x' || s[pos + digits + 2] != '_')
    return std::nullopt;
  char32_t code = 0;
  for (std::size_t i = pos + 2; i < pos + digits + 2; ++i) {
    const int digit = HexDigit(s[i]);
    if (digit < 0) return std::nullopt;
    code = code * 16 + static_cast<char32_t>(digit);
  }
  return code;
}

// The escapes TextFromXml decodes: characters XML forbids, stray bytes, "_".
bool IsTextEscape(char32_t code) {
  return code == kUnderscore || (code >= 0xDC80 && code <= 0xDCFF) || !IsXmlChar(code);
}

}  // namespace

std::string XmlElementName(std::string_view field) {
  // An element name cannot be empty, so the empty field is written as the escape of code 0.
  if (field.empty()) return "_x0000_";
  std::string out;
  for (std::size_t pos = 0; pos < field.size();) {
    const std::size_t start = pos;
    const auto c = NextChar(field, pos);
    if (!c) {
      AppendEscape(out, 0xDC00 + static_cast<unsigned char>(field[start]));
    } else if (*c == kUnderscore && (EscapeAt(field, start) || EscapeAt(field, start, 8))) {
      AppendEscape(out, kUnderscore);
    } else if (*c != ':' && (start == 0 ? IsNameStart(*c) : IsNameChar(*c))) {
      out.append(field.substr(start, pos - start));
    } else {
      AppendEscape(out, *c);
    }
  }
  return out;
}

std::string XmlText(std::string_view value) {
  std::string out;
  for (std::size_t pos = 0; pos < value.size();) {
    const std::size_t start = pos;
    const auto c = NextChar(value, pos);
    if (!c) {
      AppendEscape(out, 0xDC00 + static_cast<unsigned char>(value[start]));
    } else if (!IsXmlChar(*c)) {
      AppendEscape(out, *c);
    } else if (*c == kUnderscore && EscapeAt(value, start) && IsTextEscape(*EscapeAt(value, start))) {
      AppendEscape(out, kUnderscore);
    } else {
      out.append(value.substr(start, pos - start));
    }
  }
  return out;
}

std::string TextFromXml(std::string_view text) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    // Only an underscore can begin an escape. Any other character, or an escape TextFromXml leaves
    // alone, is copied byte by byte.
    const auto code = text[pos] == '_' ? EscapeAt(text, pos) : std::nullopt;
    if (!code || !IsTextEscape(*code)) {
      out += text[pos++];
      continue;
    }
    if (*code >= 0xDC80 && *code <= 0xDCFF)
      out += static_cast<char>(*code - 0xDC00);
    else
      rtl::AppendUtf8(out, *code);
    pos += 7;
  }
  return out;
}

}  // namespace vesk::calc
