// Floats as text the VCL way (FloatToStr, StrToFloat), with the decimal
// separator of FormatSettings.

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "rtl/ansi_string.h"
#include "rtl/float_text.h"
#include "rtl/date_time.h"

namespace vesk::rtl {

std::string ShortestText(double v) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

std::string FloatToStr(double v, const TFormatSettings& fs) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  if (v == 0) return "0";

  // 15 significant digits, then the shortest text of them; to_chars is
  // independent of the C locale.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));  // [-]d.dddddddddddddde±XX
  std::string out;
  if (sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  const std::size_t e = sci.find('e');
  std::string digits;
  digits.push_back(sci[0]);
  digits.append(sci.substr(2, e - 2));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string_view expText = sci.substr(e + 1);
  if (expText.front() == '+') expText.remove_prefix(1);
  int exp = 0;
  std::from_chars(expText.data(), expText.data() + expText.size(), exp);

  // Fixed notation while at most 15 digits stand before the separator and
  // the value is at least 0.00001; otherwise "1,5E-6" or "1E20".
  if (exp >= 15 || exp < -5) {
    out.push_back(digits[0]);
    if (digits.size() > 1) out.append(1, fs.DecimalSeparator).append(digits.substr(1));
    out.append("E");
    if (exp < 0) out.push_back('-');
    out.append(std::to_string(std::abs(exp)));
  } else if (exp >= 0) {
    const auto intDigits = static_cast<std::size_t>(exp) + 1;
    if (digits.size() <= intDigits) {
      out.append(digits).append(intDigits - digits.size(), '0');
    } else {
      out.append(digits.substr(0, intDigits)).append(1, fs.DecimalSeparator).append(digits.substr(intDigits));
    }
  } else {
    out.append("0").append(1, fs.DecimalSeparator).append(static_cast<std::size_t>(-exp - 1), '0').append(digits);
  }
  return out;
}

double StrToFloat(std::string_view s, const TFormatSettings& fs) {
  if (auto v = TryStrToFloat(s, fs.DecimalSeparator)) return *v;
  throw ConvertError("'" + std::string(s) + "' is not a valid floating point value");
}

}  // namespace vesk::rtl
