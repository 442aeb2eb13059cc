#include "db/sql/sql_text.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "rtl/ansi_string.h"
#include "rtl/date_time.h"

namespace vesk::db {

std::optional<std::size_t> SqlSectionEnd(std::string_view s, std::size_t i) {
  if (i >= s.size()) return i;
  const char c = s[i];
  if (c == '\'' || c == '"' || c == '`' || c == '[') {
    const char close = c == '[' ? ']' : c;
    for (std::size_t j = i + 1; j < s.size(); ++j) {
      if (s[j] != close) continue;
      if (close != ']' && j + 1 < s.size() && s[j + 1] == close) {
        ++j;
        continue;
      }
      return j + 1;
    }
    return std::nullopt;
  }
  if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
    const std::size_t end = s.find('\n', i);
    return end == std::string_view::npos ? s.size() : end + 1;
  }
  if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
    const std::size_t end = s.find("*/", i + 2);
    if (end == std::string_view::npos) return std::nullopt;
    return end + 2;
  }
  return i;
}

std::string UnquoteSqlSection(std::string_view section) {
  if (section.size() < 2) return std::string(section);
  const char close = section.front() == '[' ? ']' : section.front();
  std::string out;
  for (std::size_t j = 1; j + 1 < section.size(); ++j) {
    out += section[j];
    if (close != ']' && section[j] == close && section[j + 1] == close) ++j;
  }
  return out;
}

std::string BacktickQuoted(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out += '`';
  for (char c : name) {
    if (c == '`') out += '`';
    out += c;
  }
  out += '`';
  return out;
}

std::string QuoteText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  for (std::size_t quote = text.find('\''); quote != std::string_view::npos; quote = text.find('\'')) {
    out.append(text.substr(0, quote + 1)).append(1, '\'');
    text.remove_prefix(quote + 1);
  }
  out.append(text).append(1, '\'');
  return out;
}

void AppendFloatLiteral(std::string& out, double value) {
  if (!std::isfinite(value))
    throw rtl::ConvertError("Значение " + std::to_string(value) + " не может быть записано в скрипт");
  char buf[400];  // "%f" of the largest double has 309 digits before the point
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  double back = 0;
  std::from_chars(buf, res.ptr, back);
  if (back != value) res = std::to_chars(buf, buf + sizeof buf, value);  // shortest exact form
  out.append(buf, res.ptr);
}

namespace {

bool IsNameChar(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         (c >= 0x0410 && c <= 0x044F) || c == 0x0401 || c == 0x0451;
}

}  // namespace

const std::string& CheckIdentifier(const std::string& name) {
  std::string_view body = name;
  if (body.size() >= 2 && body.front() == '[' && body.back() == ']') body = body.substr(1, body.size() - 2);
  bool ok = !body.empty();
  for (std::size_t pos = 0; ok && pos < body.size();) ok = IsNameChar(rtl::DecodeUtf8(body, pos));
  if (!ok) throw std::invalid_argument("Недопустимое имя таблицы или поля: \"" + name + "\"");
  return name;
}

}  // namespace vesk::db
