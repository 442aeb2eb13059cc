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

// Jet's date-time literal, the text between the # signs: month first
// (#12/31/2016#, #12/31/2016 23:59:59#), ISO (#2016-12-31#), or a time alone
// (#10:30:00#, #10:30 PM#, the day 0). nullopt when it is none of them.
std::optional<TDateTime> ParseJetDateLiteral(std::string_view inside);

// The first day of the week as Jet numbers it: 1 Sunday .. 7 Saturday; 0 (the
// workstation's) is Monday, the Russian setting.
int JetFirstDay(int firstDayOfWeek);

// Weekday(date, firstDayOfWeek): 1 for the first day of the week .. 7.
int JetWeekday(TDateTime date, int firstDayOfWeek = 1);

// DatePart(interval, date, firstDayOfWeek, firstWeekOfYear) with the
// intervals of DateAdd; the week of the year ("ww") counts from the week of
// 1 January (firstWeekOfYear 1 or 0), the first week of four days (2) or the
// first full week (3). Throws rtl::ConvertError for an unknown interval.
std::int64_t JetDatePart(std::string_view interval, TDateTime date, int firstDayOfWeek = 1,
                         int firstWeekOfYear = 1);

// DateDiff(interval, date1, date2, firstDayOfWeek): how many interval
// boundaries lie between the dates, as Jet counts them: years, quarters and
// months by calendar number (31 Dec to 1 Jan is one year), days ("d", "y") by
// date, "w" whole weeks of seven days, "ww" the first days of the week
// crossed, hours, minutes and seconds by their boundaries. Negative when
// date2 is earlier. Throws rtl::ConvertError for an unknown interval.
std::int64_t JetDateDiff(std::string_view interval, TDateTime date1, TDateTime date2, int firstDayOfWeek = 1);

}  // namespace vesk::db
