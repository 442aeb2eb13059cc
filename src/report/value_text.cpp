/*
 * Turns a memo's value into its text by the kind of its display format, and falls back to the
 * value's own string when the value does not suit the kind or the format gives nothing to apply.
 */
#include "report/value_text.h"

#include "rtl/date_time.h"
#include "rtl/float_format.h"

namespace vesk::report {

namespace {

bool IsNumber(const Variant& v) { return v.kind() == Variant::Kind::Int || v.kind() == Variant::Kind::Float; }

}  // namespace

std::string ValueText(const ReportObject& memo, const Variant& value) {
  const DisplayFormat& f = memo.displayFormat;
  // Int and Float zeros alike become an empty text.
  if (memo.hideZeros && IsNumber(value) && value.AsFloat() == 0) return {};
  rtl::TFormatSettings fs = rtl::FormatSettings();
  // Only an ASCII separator is taken, since TFormatSettings holds a single char; any other
  // separator leaves the default.
  if (!f.decimalSeparator.isEmpty() && f.decimalSeparator.at(0).unicode() < 128)
    fs.DecimalSeparator = static_cast<char>(f.decimalSeparator.at(0).unicode());
  const std::string format = f.format.toStdString();
  switch (f.kind) {
    case FormatKind::Numeric:
      if (!IsNumber(value) || format.empty()) break;
      // A '%' marks a Format directive such as "%.2f"; otherwise the format is a FormatFloat
      // picture such as "0.00".
      return format.find('%') != std::string::npos ? rtl::FormatNumber(format, value.AsFloat(), fs)
                                                   : rtl::FormatFloat(format, value.AsFloat(), fs);
    case FormatKind::DateTime:
      if (value.kind() != Variant::Kind::DateTime && !IsNumber(value)) break;
      // An empty format uses the settings' short date format; a number is converted through
      // AsDateTime.
      return rtl::FormatDateTime(format.empty() ? fs.ShortDateFormat : format, value.AsDateTime(), fs);
    case FormatKind::Boolean:
      if (value.kind() != Variant::Kind::Bool && !IsNumber(value)) break;
      // The text before the comma is for false and the text after it for true, so "no,yes" shows
      // true as "yes". A format without a comma shows the value's own string.
      if (const auto comma = format.find(','); comma != std::string::npos)
        return value.AsBoolean() ? format.substr(comma + 1) : format.substr(0, comma);
      break;
    case FormatKind::Text: break;
  }
  return value.AsString();
}

}  // namespace vesk::report
