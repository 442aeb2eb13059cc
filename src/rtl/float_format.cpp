#include "rtl/float_format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "rtl/ansi_string.h"

namespace vesk::rtl {

namespace {

// Fixed-point text of |value| with `decimals` digits, "." as point, no sign.
std::string Fixed(double value, int decimals) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 30), std::fabs(value));
  return buf;
}

std::string Group(const std::string& digits) {
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i != 0 && (n - i) % 3 == 0) out += kThousandSeparator;
    out += digits[i];
  }
  return out;
}

// Integer and fraction digits of a fixed text, the fraction trimmed of
// trailing zeros down to `minDecimals`.
void Split(const std::string& fixed, int minDecimals, std::string& intPart, std::string& frac) {
  const auto point = fixed.find('.');
  intPart = fixed.substr(0, point);
  frac = point == std::string::npos ? std::string() : fixed.substr(point + 1);
  while (static_cast<int>(frac.size()) > minDecimals && !frac.empty() && frac.back() == '0') frac.pop_back();
}

std::vector<std::string> Sections(std::string_view picture) {
  std::vector<std::string> out(1);
  char quote = 0;
  for (char c : picture) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

bool IsZero(double v) { return v == 0 || std::fabs(v) < 1e-300; }

}  // namespace

std::string FormatFloat(std::string_view picture, double value, const TFormatSettings& fs) {
  if (picture.empty() || !std::isfinite(value)) return FloatToStr(value, fs);
  const auto sections = Sections(picture);
  std::string section = sections[0];
  bool sign = value < 0;
  if (value < 0 && sections.size() > 1 && !sections[1].empty()) {
    section = sections[1];
    sign = false;
  } else if (IsZero(value) && sections.size() > 2 && !sections[2].empty()) {
    section = sections[2];
  }

  std::string prefix, suffix;
  int intZeros = 0, fracZeros = 0, fracPlaces = 0;
  bool point = false, thousands = false, anyPlaceholder = false;
  char quote = 0;
  for (char c : section) {
    std::string& literal = anyPlaceholder ? suffix : prefix;
    if (quote) {
      if (c == quote) quote = 0;
      else literal += c;
      continue;
    }
    switch (c) {
      case '"': case '\'': quote = c; break;
      case '0':
      case '#':
        anyPlaceholder = true;
        suffix.clear();
        if (point) {
          ++fracPlaces;
          if (c == '0') fracZeros = fracPlaces;
        } else if (c == '0') {
          ++intZeros;
        }
        break;
      case '.': point = true; anyPlaceholder = true; suffix.clear(); break;
      case ',': if (!point) thousands = true; break;
      default: literal += c;
    }
  }
  if (!anyPlaceholder) return section;

  std::string intPart, frac;
  Split(Fixed(value, fracPlaces), fracZeros, intPart, frac);
  if (intPart == "0" && intZeros == 0) intPart.clear();
  while (static_cast<int>(intPart.size()) < intZeros) intPart.insert(0, "0");
  if (thousands) intPart = Group(intPart);
  // A value that rounds to zero prints without its minus sign.
  if (sign && std::stod(Fixed(value, fracPlaces)) == 0) sign = false;
  std::string out = prefix + (sign ? "-" : "") + intPart;
  if (!frac.empty()) out += fs.DecimalSeparator + frac;
  return out + suffix;
}

std::string FormatNumber(std::string_view format, double value, const TFormatSettings& fs) {
  const auto percent = format.find('%');
  if (percent == std::string_view::npos) return std::string(format);
  std::size_t i = percent + 1;
  bool left = false;
  if (i < format.size() && format[i] == '-') left = true, ++i;
  int width = 0, precision = -1;
  while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) width = width * 10 + (format[i++] - '0');
  if (i < format.size() && format[i] == '.') {
    precision = 0;
    ++i;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) precision = precision * 10 + (format[i++] - '0');
  }
  if (i >= format.size()) throw ConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
  const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
  width = std::min(width, 200);
  std::string text;
  const bool negative = value < 0;
  auto withPoint = [&](const std::string& fixed, bool group) {
    std::string intPart, frac;
    Split(fixed, 1000, intPart, frac);
    std::string s = (negative && std::stod(fixed) != 0 ? "-" : "") + (group ? Group(intPart) : intPart);
    if (!frac.empty()) s += fs.DecimalSeparator + frac;
    return s;
  };
  switch (type) {
    case 'd': case 'u': text = IntToStr(static_cast<std::int64_t>(std::trunc(value))); break;
    case 'f': text = withPoint(Fixed(value, precision < 0 ? 2 : precision), false); break;
    case 'n': text = withPoint(Fixed(value, precision < 0 ? 2 : precision), true); break;
    case 'm': text = withPoint(Fixed(value, precision < 0 ? 2 : precision), true) + " р."; break;
    case 'e': {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.*E", std::clamp(precision < 0 ? 14 : precision - 1, 0, 30), value);
      text = ReplaceAll(buf, ".", std::string(1, fs.DecimalSeparator), false);
      break;
    }
    case 'g': {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.*G", std::clamp(precision < 0 ? 15 : precision, 1, 30), value);
      text = ReplaceAll(buf, ".", std::string(1, fs.DecimalSeparator), false);
      break;
    }
    default: throw ConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
  }
  while (static_cast<int>(Length(text)) < width) text = left ? text + ' ' : ' ' + text;
  return std::string(format.substr(0, percent)) + text + std::string(format.substr(i + 1));
}

}  // namespace vesk::rtl
