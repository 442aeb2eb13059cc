#pragma once

// Date arithmetic and date texts of the Jet dialect, as plain functions: the
// SQLite driver registers them as SQL functions, the cursor reads date-time
// columns that hold text with ParseStoredDateTime.

#include <optional>
#include <string_view>

#include "rtl/date_time.h"

namespace vesk::db {

// A date-time that another tool stored as text: ISO 8601 ("yyyy-mm-dd",
// optionally followed by " " or "T" and "hh:nn[:ss[.fff]]") or a text in the
// FormatSettings order (dd.mm.yyyy hh:nn:ss). nullopt when it is neither.
std::optional<TDateTime> ParseStoredDateTime(std::string_view text);

// Jet's DateAdd: `interval` is one of yyyy (years), q (quarters), m (months),
// y, d, w (days), ww (weeks), h (hours), n (minutes), s (seconds), ignoring
// case; `number` is rounded to a whole number. Adding months keeps the day,
// clamped to the last day of the target month (31 Jan + 1 month = 28/29 Feb).
// Throws rtl::ConvertError for an unknown interval or a result outside the
// years 100..9999.
TDateTime JetDateAdd(std::string_view interval, double number, TDateTime date);

// Jet's DateValue: the date part of a text written day, month and year in the
// order of FormatSettings' ShortDateFormat, separated by '.', '/' or '-', or an
// ISO yyyy-mm-dd text; a time after the date is ignored; two numbers mean the
// current year. nullopt when the text is not a date.
std::optional<TDateTime> JetDateValue(std::string_view text,
                                      const rtl::TFormatSettings& fs = rtl::FormatSettings());

// Jet's TimeValue: the time part (hh:nn[:ss[.zzz]], with an optional AM/PM) of
// a text that may start with a date; a date alone gives 0 (midnight). nullopt
// when the text holds neither.
std::optional<TDateTime> JetTimeValue(std::string_view text,
                                      const rtl::TFormatSettings& fs = rtl::FormatSettings());

}  // namespace vesk::db
