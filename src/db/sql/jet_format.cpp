/*
 * Implements VBA's Format for Jet values with three separate paths and no shared state beyond the
 * kThousandSeparator constant. For numbers, JetFormatNumber turns a named format into a pattern
 * and calls itself again. It cuts the pattern into sections with Sections and picks one by the
 * value's sign or zero. ApplySection then splits that section into prefix, digit placeholders and
 * suffix, rounds with RoundHalfUp, prints with Digits and groups with Grouped. For dates,
 * JetFormatDate maps named formats to FormatDateTime patterns and rewrites VBA-only letters into a
 * pattern FormatDateTime understands. For text, JetFormatText breaks the first section into
 * placeholder and literal pieces and fills them from the characters Characters splits out.
 */
#include "db/sql/jet_format.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

// The pattern is trimmed before the case-insensitive comparison, so " Short Date " still counts as
// the named format.
bool Named(std::string_view pattern, std::string_view name) { return rtl::SameText(rtl::Trim(pattern), name); }

// The pattern's sections split at ';' outside quotes.
std::vector<std::string_view> Sections(std::string_view pattern) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  bool quoted = false;
  // A quote toggles the quoted state and a backslash skips the character after it, so an escaped
  // or quoted ';' stays inside its section.
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '"') quoted = !quoted;
    else if (pattern[i] == '\\') ++i;
    else if (pattern[i] == ';' && !quoted) {
      out.push_back(pattern.substr(start, i - start));
      start = i + 1;
    }
  }
  // The last piece is always pushed, so the result has at least one element even for an empty
  // pattern, and "0;" ends with an empty section that callers must check for.
  out.push_back(pattern.substr(start));
  return out;
}

std::string Digits(double v, int decimals) {
  char buffer[400];
  // Fixed notation with exactly `decimals` digits after the point; the value arrives already
  // rounded by RoundHalfUp, so this only prints it.
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

// Halves away from zero, with a tolerance for the binary representation
// (2.675 is stored as 2.67499999...).
double RoundHalfUp(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double scaled = std::fabs(v) * scale;
  // The tolerance grows with the magnitude. For example, 2.675 with 2 decimals gives scaled
  // 267.4999…, and 267.4999… + 0.5 + 2.67e-7 floors to 268, so the result is 2.68 rather than
  // 2.67.
  const double r = std::floor(scaled + 0.5 + 1e-9 * std::max(1.0, scaled));
  return std::copysign(r / scale, v);
}

std::string Grouped(const std::string& integer) {
  std::string out;
  const std::size_t n = integer.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A separator goes in wherever the remaining digit count is a multiple of three: "1234567"
    // becomes "1 234 567", with the marks before i = 1 and i = 4. It uses kThousandSeparator, not
    // the one in fs.
    if (i > 0 && (n - i) % 3 == 0) out += kThousandSeparator;
    out += integer[i];
  }
  return out;
}

// One section applied to a non-negative value.
std::optional<std::string> ApplySection(double v, std::string_view section, const rtl::TFormatSettings& fs) {
  std::string prefix, suffix;
  std::string integerPart, fractionPart;  // the placeholders and separators
  bool inNumber = false, afterNumber = false, percent = false, point = false;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    std::string literal;
    bool isLiteral = true;
    if (c == '"') {
      const std::size_t close = section.find('"', i + 1);
      // An unclosed quote takes the rest of the section as literal text and ends the walk.
      literal = section.substr(i + 1, (close == std::string_view::npos ? section.size() : close) - i - 1);
      i = close == std::string_view::npos ? section.size() : close;
    } else if (c == '\\' && i + 1 < section.size()) {
      literal = section[++i];
    } else if (c == '0' || c == '#' || (c == ',' && !point) || (c == '.' && !point)) {
      isLiteral = false;
      if (afterNumber) return std::nullopt;  // digits on both sides of text
      inNumber = true;
      if (c == '.') point = true;
      else (point ? fractionPart : integerPart) += c;
    } else if ((c == '0' || c == '#') && point) {
      isLiteral = false;
      fractionPart += c;
    } else if (c == 'E' || c == 'e') {
      // Exponent patterns are not supported, the same as the named Scientific format.
      return std::nullopt;
    } else {
      // A '%' anywhere, even in the prefix, multiplies the value by 100 and is also kept as
      // literal text.
      if (c == '%') percent = true;
      literal = c;
    }
    if (!isLiteral) continue;
    // Literals before the first placeholder go to the prefix and later ones to the suffix. The
    // first suffix literal sets afterNumber, which makes any later placeholder fail.
    if (inNumber) {
      afterNumber = true;
      suffix += literal;
    } else {
      prefix += literal;
    }
  }
  if (percent) v *= 100;
  int decimals = 0, required = 0;
  for (char c : fractionPart) {
    ++decimals;
    // `required` is the position of the last '0' after the point. For example, "0.0#" gives
    // decimals 2 and required 1.
    if (c == '0') required = decimals;
  }
  std::string text = Digits(RoundHalfUp(v, decimals), decimals);
  std::string integer = text.substr(0, text.find('.'));
  std::string fraction = decimals > 0 ? text.substr(text.find('.') + 1) : std::string();
  while (static_cast<int>(fraction.size()) > required && fraction.back() == '0') fraction.pop_back();
  int minimumDigits = 0;
  for (char c : integerPart)
    if (c == '0') ++minimumDigits;
  // With no '0' before the point, a zero integer part disappears: 0.5 with "#.##" gives ".5".
  if (integer == "0" && minimumDigits == 0) integer.clear();
  while (static_cast<int>(integer.size()) < minimumDigits) integer.insert(0, 1, '0');
  if (integerPart.find(',') != std::string::npos) integer = Grouped(integer);
  std::string out = prefix + integer;
  if (!fraction.empty() || (point && required > 0)) out += fs.DecimalSeparator + fraction;
  else if (point && fractionPart.empty()) out += fs.DecimalSeparator;  // "0." keeps its point
  return out + suffix;
}

std::string GeneralNumber(double v, const rtl::TFormatSettings& fs) { return rtl::FloatToStr(v, fs); }

// The characters of a UTF-8 text.
std::vector<std::string> Characters(std::string_view s) {
  std::vector<std::string> out;
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t start = pos;
    // DecodeUtf8 moves pos past one character, and the substring keeps its raw bytes, so a
    // multibyte letter fills a single placeholder.
    rtl::DecodeUtf8(s, pos);
    out.emplace_back(s.substr(start, pos - start));
  }
  return out;
}

}  // namespace

std::optional<std::string> JetFormatText(std::string_view text, std::string_view pattern) {
  const std::vector<std::string_view> sections = Sections(pattern);
  // A text pattern has text placeholders or case marks, and no digit places.
  bool placeholders = false;
  // Only the first section decides whether the pattern is a text pattern.
  for (std::size_t i = 0; i < sections[0].size(); ++i) {
    const char c = sections[0][i];
    if (c == '"') {
      const std::size_t close = sections[0].find('"', i + 1);
      i = close == std::string_view::npos ? sections[0].size() : close;
    } else if (c == '\\') {
      ++i;
    } else if (c == '@' || c == '&' || c == '<' || c == '>' || c == '!') {
      placeholders = true;
    } else if (c == '0' || c == '#') {
      // Digit places make this a number pattern, so the result is nullopt rather than a text.
      return std::nullopt;
    }
  }
  if (!placeholders) return std::nullopt;
  // The empty-text section is copied with its quotes removed and escapes resolved; '@' and '&' in
  // it are copied as plain characters.
  if (text.empty() && sections.size() >= 2) {
    std::string out;
    for (std::size_t i = 0; i < sections[1].size(); ++i) {
      const char c = sections[1][i];
      if (c == '"') continue;
      if (c == '\\' && i + 1 < sections[1].size()) ++i;
      out += sections[1][i];
    }
    return out;
  }
  const std::string_view section = sections[0];
  // The pattern's pieces: a placeholder ('@' or '&') or literal text.
  struct Piece {
    char placeholder;  // 0: literal
    std::string literal;
  };
  std::vector<Piece> pieces;
  int caseMark = 0;  // -1 lower, 1 upper
  bool leftToRight = false;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (c == '@' || c == '&') {
      pieces.push_back({c, {}});
    } else if (c == '<' || c == '>') {
      // When several case marks appear, the last one wins. A '!' anywhere switches to
      // left-to-right filling.
      caseMark = c == '<' ? -1 : 1;
    } else if (c == '!') {
      leftToRight = true;
    } else if (c == '"') {
      const std::size_t close = section.find('"', i + 1);
      const std::size_t end = close == std::string_view::npos ? section.size() : close;
      pieces.push_back({0, std::string(section.substr(i + 1, end - i - 1))});
      i = end;
    } else if (c == '\\' && i + 1 < section.size()) {
      pieces.push_back({0, std::string(1, section[++i])});
    } else {
      pieces.push_back({0, std::string(1, c)});
    }
  }
  // Case is changed before the characters are split, so the placeholders receive the changed
  // characters.
  const std::string cased = caseMark < 0   ? rtl::LowerCase(text)
                            : caseMark > 0 ? rtl::UpperCase(text)
                                           : std::string(text);
  const std::vector<std::string> chars = Characters(cased);
  std::size_t slots = 0;
  for (const Piece& p : pieces) slots += p.placeholder != 0;
  // With only case marks, for example ">", the literals come first and the whole text follows:
  // "abc" gives "ABC".
  if (slots == 0) {
    std::string out;
    for (const Piece& p : pieces) out += p.literal;
    return out + cased;
  }
  // Each placeholder takes one character; from the right, the characters
  // beyond the placeholders go before the first one; from the left, after the last.
  const std::size_t extra = chars.size() > slots ? chars.size() - slots : 0;
  const std::size_t missing = slots > chars.size() ? slots - chars.size() : 0;
  std::string out;
  std::size_t next = 0, slot = 0;
  for (const Piece& p : pieces) {
    if (p.placeholder == 0) {
      out += p.literal;
      continue;
    }
    // From the right, the first `missing` slots stay empty: "@@@" with "ab" gives " ab". From the
    // left, the slots past the text stay empty: "!@@@" gives "ab ". Going the other way, "@@" with
    // "abcd" puts "ab" before the first slot and prints "abcd".
    const bool empty = leftToRight ? slot >= chars.size() : slot < missing;
    if (empty) {
      if (p.placeholder == '@') out += ' ';
    } else {
      if (!leftToRight && next == 0)
        for (; next < extra; ++next) out += chars[next];
      out += chars[next++];
    }
    ++slot;
  }
  // Left-to-right filling appends whatever characters are left over after the last placeholder.
  for (; leftToRight && next < chars.size(); ++next) out += chars[next];
  return out;
}

bool IsJetDatePattern(std::string_view pattern) {
  // Named number formats are checked first because names such as "General Number", "Fixed" and
  // "Yes/No" contain date letters that the scan below would accept.
  for (std::string_view name : {"General Number", "Currency", "Fixed", "Standard", "Percent", "Scientific",
                                "Yes/No", "True/False", "On/Off"})
    if (Named(pattern, name)) return false;
  for (std::string_view name : {"General Date", "Long Date", "Medium Date", "Short Date", "Long Time",
                                "Medium Time", "Short Time"})
    if (Named(pattern, name)) return true;
  bool quoted = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Letters are compared in lower case, so "MM" and "mm" both mark a date pattern.
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
    if (pattern[i] == '"') quoted = !quoted;
    else if (pattern[i] == '\\') ++i;
    else if (!quoted && (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 'n' || c == 's' || c == 'q' ||
                         c == 'w'))
      return true;
  }
  return false;
}

std::string JetFormatDate(TDateTime value, std::string_view pattern, const rtl::TFormatSettings& fs) {
  if (Named(pattern, "General Date")) return rtl::DateTimeToStr(value, fs);
  if (Named(pattern, "Long Date")) return rtl::FormatDateTime("d mmmm yyyy", value, fs);
  if (Named(pattern, "Medium Date")) return rtl::FormatDateTime("dd-mmm-yy", value, fs);
  if (Named(pattern, "Short Date")) return rtl::DateToStr(value, fs);
  if (Named(pattern, "Long Time")) return rtl::FormatDateTime(fs.LongTimeFormat, value, fs);
  if (Named(pattern, "Medium Time")) return rtl::FormatDateTime("hh:nn AM/PM", value, fs);
  if (Named(pattern, "Short Time")) return rtl::FormatDateTime(fs.ShortTimeFormat, value, fs);
  // VBA's letters that the VCL's formatting lacks: q (quarter), y alone
  // (day of the year) and \x; the rest is the same language.
  std::string vcl;
  const rtl::DateParts d = rtl::DecodeDate(value);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // An escaped character becomes a one-character quoted literal, the form FormatDateTime copies
    // as text.
    if (c == '\\' && i + 1 < pattern.size()) {
      vcl += '"';
      vcl += pattern[++i];
      vcl += '"';
    } else if (c == '"') {
      const std::size_t close = pattern.find('"', i + 1);
      // A quoted run is copied with its quotes so FormatDateTime still treats it as literal; an
      // unclosed quote runs to the end of the pattern.
      const std::size_t end = close == std::string_view::npos ? pattern.size() : close + 1;
      vcl.append(pattern.substr(i, end - i));
      i = end - 1;
    } else if (l == 'q') {
      // Each 'q' prints the quarter: May is month 5, and (5 − 1) / 3 + 1 = 2.
      vcl += std::to_string((d.month - 1) / 3 + 1);
    } else if (l == 'y' && !(i + 1 < pattern.size() && std::tolower(pattern[i + 1]) == 'y') &&
               !(i > 0 && std::tolower(pattern[i - 1]) == 'y')) {
      const double jan1 = rtl::EncodeDate(d.year, 1, 1).Value();
      // floor drops the time before subtracting 1 January: 1 February gives 31 + 1 = 32.
      vcl += std::to_string(static_cast<int>(std::floor(value.Value()) - jan1) + 1);
    } else {
      vcl += c;
    }
  }
  return rtl::FormatDateTime(vcl, value, fs);
}

std::optional<std::string> JetFormatNumber(double value, std::string_view pattern, const rtl::TFormatSettings& fs) {
  // A pattern of only blanks is treated as no pattern, which gives the general number.
  const std::string_view p = rtl::Trim(pattern).empty() ? std::string_view() : pattern;
  if (p.empty() || Named(p, "General Number")) return GeneralNumber(value, fs);
  // The second section carries its own '-' literal, so negative currency is printed through the
  // negative-section path below.
  if (Named(p, "Currency")) return JetFormatNumber(value, "#,##0.00\" р.\";-#,##0.00\" р.\"", fs);
  if (Named(p, "Fixed")) return JetFormatNumber(value, "0.00", fs);
  if (Named(p, "Standard")) return JetFormatNumber(value, "#,##0.00", fs);
  if (Named(p, "Percent")) return JetFormatNumber(value, "0.00%", fs);
  if (Named(p, "Yes/No")) return std::string(value != 0 ? "Yes" : "No");
  if (Named(p, "True/False")) return std::string(value != 0 ? "True" : "False");
  if (Named(p, "On/Off")) return std::string(value != 0 ? "On" : "Off");
  if (Named(p, "Scientific")) return std::nullopt;
  const std::vector<std::string_view> sections = Sections(p);
  // The negative section gets the magnitude, and only its own literals supply any sign.
  if (value < 0 && sections.size() >= 2 && !sections[1].empty()) return ApplySection(-value, sections[1], fs);
  // A fourth (Null) section is never consulted here.
  if (value == 0 && sections.size() >= 3 && !sections[2].empty()) return ApplySection(0, sections[2], fs);
  auto out = ApplySection(std::fabs(value), sections[0], fs);
  if (out && value < 0) {
    // The sign only when a digit other than 0 shows.
    bool nonzero = false;
    // The whole output is scanned, literals included. For example, −0.004 with "0.00" prints
    // "0.00" without a sign.
    for (char c : *out) nonzero = nonzero || (c >= '1' && c <= '9');
    if (nonzero) out->insert(0, 1, '-');
  }
  return out;
}

}  // namespace vesk::db
