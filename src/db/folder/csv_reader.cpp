#include "db/folder/csv_reader.h"

#include "rtl/ansi_string.h"
#include "rtl/code_page.h"

namespace vesk::db {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The offset of the first byte that is not part of valid UTF-8, or the size.
std::size_t InvalidUtf8At(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
      cp = c & 0x07;
    } else {
      return i;
    }
    for (std::size_t k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return i;
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return i;
      cp = cp << 6 | (cc & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return i;
    i += n + 1;
  }
  return s.size();
}

}  // namespace

std::optional<TextCharset> TextCharsetFromName(std::string_view name) {
  const std::string upper = rtl::UpperCase(rtl::Trim(name));
  if (upper == "AUTO") return TextCharset::Auto;
  if (upper == "UTF-8" || upper == "UTF8") return TextCharset::Utf8;
  if (upper == "WIN1251" || upper == "WINDOWS-1251" || upper == "CP1251" || upper == "ANSI")
    return TextCharset::Windows1251;
  return std::nullopt;
}

std::string DecodeTextFile(std::string_view bytes, TextCharset charset, std::string_view fileName) {
  // A UTF-16 byte-order mark with NUL bytes after it (which no text in the
  // single-byte sets holds) would otherwise read as Windows-1251 mojibake.
  const std::string_view mark = bytes.substr(0, 2);
  if ((mark == "\xFF\xFE" || mark == "\xFE\xFF") && bytes.find('\0') != std::string_view::npos)
    throw CsvError("'" + std::string(fileName) + "' is UTF-16 text; save it as UTF-8 or Windows-1251");
  const bool bom = bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom;
  if (bom) bytes.remove_prefix(kUtf8Bom.size());
  const std::size_t invalid = InvalidUtf8At(bytes);
  if (bom || charset == TextCharset::Utf8) {
    if (invalid != bytes.size())
      throw CsvError("'" + std::string(fileName) + "' is not UTF-8 text: byte " + std::to_string(invalid + 1) +
                     (bom ? " (after its byte-order mark)" : "") + " is no part of a UTF-8 character");
    return std::string(bytes);
  }
  if (charset == TextCharset::Auto && invalid == bytes.size()) return std::string(bytes);
  try {
    return rtl::ToUtf8(bytes, rtl::CodePage::Windows1251);
  } catch (const rtl::CodePageError& e) {
    throw CsvError("'" + std::string(fileName) + "' is not Windows-1251 text: " + e.what());
  }
}

char DetectSeparator(std::string_view text) {
  std::size_t commas = 0, semicolons = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    if (c == ',') ++commas;
    if (c == ';') ++semicolons;
  }
  return semicolons > commas ? ';' : ',';
}

bool CsvReader::Next(std::vector<CsvField>& fields) {
  fields.clear();
  // Empty lines between records are skipped.
  while (pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\r')) {
    if (text_[pos_] == '\n' || pos_ + 1 >= text_.size() || text_[pos_ + 1] != '\n') ++line_;
    ++pos_;
  }
  if (pos_ >= text_.size()) return false;

  const std::size_t startLine = line_;
  for (;;) {
    CsvField field;
    if (pos_ < text_.size() && text_[pos_] == '"') {
      std::string value;
      ++pos_;
      for (;;) {
        if (pos_ >= text_.size())
          throw CsvError("a quote opened in the record of line " + std::to_string(startLine) + " is never closed");
        const char c = text_[pos_];
        if (c == '"') {
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
            value += '"';
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        if (c == '\n') ++line_;
        value += c;
        ++pos_;
      }
      // Text after the closing quote belongs to the field, as written.
      while (pos_ < text_.size() && text_[pos_] != separator_ && text_[pos_] != '\n' && text_[pos_] != '\r')
        value += text_[pos_++];
      field = std::move(value);
    } else {
      const std::size_t start = pos_;
      while (pos_ < text_.size() && text_[pos_] != separator_ && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
      if (pos_ > start) field = std::string(text_.substr(start, pos_ - start));
    }
    fields.push_back(std::move(field));
    if (pos_ < text_.size() && text_[pos_] == separator_) {
      ++pos_;
      continue;
    }
    // The line end (or the end of the text) closes the record.
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    ++line_;
    return true;
  }
}

}  // namespace vesk::db
