#pragma once

// VBA's Format for the values Jet hands it: numbers (dates are numbers too,
// OLE dates) and texts, with the patterns modules use, in the workstation's
// settings (decimal separator, date order, names).

#include <optional>
#include <string>
#include <string_view>

#include "rtl/date_time.h"

namespace vesk::db {

// Whether `pattern` formats dates: a named date or time format ("Short Date",
// "General Date", "Long Time"...) or one holding the date and time letters
// d, m, y, h, n, s, q, w outside quotes.
bool IsJetDatePattern(std::string_view pattern);

// A date-time by a VBA date pattern: d dd ddd dddd m mm mmm mmmm q y (day of
// the year) yy yyyy h hh n nn s ss, AM/PM, "/" and ":" as the separators,
// quoted text and \x copied; named formats General Date, Long Date, Medium
// Date, Short Date, Long Time, Medium Time, Short Time.
std::string JetFormatDate(TDateTime value, std::string_view pattern,
                          const rtl::TFormatSettings& fs = rtl::FormatSettings());

// A number by a VBA number pattern: 0 and # digit places, '.' the decimal
// separator, ',' grouping thousands, '%' (times 100), quoted text and \x
// copied, up to four sections (positive;negative;zero;Null); halves round away
// from zero as Format does. Named formats General Number, Currency, Fixed,
// Standard, Percent, Scientific, Yes/No, True/False, On/Off. nullopt for a
// pattern it cannot apply (scientific patterns, digits mixed with text).
std::optional<std::string> JetFormatNumber(double value, std::string_view pattern,
                                           const rtl::TFormatSettings& fs = rtl::FormatSettings());

// A value's text by a VBA text pattern: '@' a character or a blank, '&' a
// character or nothing, filled from the right unless '!' asks for the left
// (characters beyond the placeholders stand at the free end); '<' and '>'
// lower and upper case; quoted text and \x copied; a second section for an
// empty text. nullopt when `pattern` is not a text pattern.
std::optional<std::string> JetFormatText(std::string_view text, std::string_view pattern);

// The thousands separator of the Russian settings: a no-break space.
inline constexpr std::string_view kThousandSeparator = "\xC2\xA0";

}  // namespace vesk::db
