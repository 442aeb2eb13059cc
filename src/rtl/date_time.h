#pragma once

/// @file
/// TDateTime is the OLE Automation date: days since 1899-12-30 as a double, the
/// fraction being the time of day. Before the epoch the integral part counts the
/// days back and the fraction still counts forward from midnight, as OLE does
/// (-1.25 is 1899-12-29 06:00).

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

/// A date and time as the OLE Automation date (see the file's description).
class TDateTime {
 public:
  /// 1899-12-30 00:00.
  constexpr TDateTime() = default;
  /// The date-time of OLE date `value`.
  constexpr explicit TDateTime(double value) : value_(value) {}

  /// The OLE date: days since 1899-12-30, the fraction the time of day.
  constexpr double Value() const { return value_; }
  /// Orders by the OLE date.
  constexpr auto operator<=>(const TDateTime&) const = default;

 private:
  double value_ = 0.0;
};

namespace vesk::rtl {

/// Thrown by conversions of texts and values that do not convert (the VCL's
/// EConvertError); the message says what was given.
class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Process-wide locale settings of the library. Russian defaults; the host may
/// change them. Nothing reads the process locale behind the host's back.
struct TFormatSettings {
  std::string ShortDateFormat = "dd.mm.yyyy";  ///< the date format, and the order dates parse in
  std::string LongTimeFormat = "hh:nn:ss";     ///< the time format of DateTimeToStr and TimeToStr
  std::string ShortTimeFormat = "hh:nn";       ///< the time format of specifier t
  char DateSeparator = '.';                    ///< what "/" in a format stands for
  char TimeSeparator = ':';                    ///< what ":" in a format stands for
  char DecimalSeparator = ',';                 ///< the separator of FloatToStr and StrToFloat
  ///@{
  /// Names for mmm, mmmm, ddd and dddd; days start with Sunday.
  std::array<std::string, 12> ShortMonthNames{"янв", "фев", "мар", "апр", "май", "июн",
                                              "июл", "авг", "сен", "окт", "ноя", "дек"};
  std::array<std::string, 12> LongMonthNames{"Январь", "Февраль", "Март",     "Апрель",
                                             "Май",    "Июнь",    "Июль",     "Август",
                                             "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
  std::array<std::string, 7> ShortDayNames{"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
  std::array<std::string, 7> LongDayNames{"воскресенье", "понедельник", "вторник", "среда",
                                          "четверг",     "пятница",     "суббота"};
  ///@}
};

/// The process's settings; changes apply to every later call.
TFormatSettings& FormatSettings();

/// A calendar date.
struct DateParts {
  ///@{
  /// Year 1..9999, month 1..12, day of the month.
  int year = 1899, month = 12, day = 30;
  ///@}
};
/// A time of day.
struct TimeParts {
  ///@{
  /// Hours 0..23, minutes and seconds 0..59, milliseconds 0..999.
  int hour = 0, minute = 0, second = 0, msec = 0;
  ///@}
};

///@{
/// Encoding throws ConvertError for an invalid date or time; the Try forms give
/// nullopt instead.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
std::optional<TDateTime> TryEncodeDate(int year, int month, int day);
std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int msec);
///@}
/// Before the epoch the time is subtracted, so the fraction still counts forward.
TDateTime EncodeDateTime(const DateParts& d, const TimeParts& t);
///@{
/// Decoding rounds to the millisecond; a time that rounds up to midnight
/// moves to the next day (never 24:00 or 60 s). ConvertError for NaN and
/// values outside the years 1..9999. DayOfWeek gives 1 = Sunday .. 7 = Saturday.
DateParts DecodeDate(TDateTime dt);
TimeParts DecodeTime(TDateTime dt);
int DayOfWeek(TDateTime dt);
///@}

///@{
/// The local date and time now; the date alone; the time alone.
TDateTime Now();
TDateTime Date();
TDateTime Time();
///@}

/// Formatting with the VCL's specifiers: d dd m mm yy yyyy h hh n nn s ss z zzz,
/// "/" and ":" standing for the date and time separators, text in quotes copied.
/// Also ddd dddd mmm mmmm (names), ddddd (short date), t tt (short and long
/// time), c (DateTimeToStr); m or mm right after an hour specifier is minutes.
/// Specifiers ignore letter case; any other character is copied.
std::string FormatDateTime(std::string_view format, TDateTime dt,
                           const TFormatSettings& fs = FormatSettings());
/// Date and long time; the date alone when the time is exactly 0.
std::string DateTimeToStr(TDateTime dt, const TFormatSettings& fs = FormatSettings());
/// The date in ShortDateFormat.
std::string DateToStr(TDateTime dt, const TFormatSettings& fs = FormatSettings());
/// The time in LongTimeFormat.
std::string TimeToStr(TDateTime dt, const TFormatSettings& fs = FormatSettings());

///@{
/// Parsing in the day/month/year order of ShortDateFormat, with the date
/// separator, an optional time after a space; a two-digit year is taken in the
/// window 1950..2049. The plain forms throw ConvertError.
std::optional<TDateTime> TryStrToDateTime(std::string_view s, const TFormatSettings& fs = FormatSettings());
std::optional<TDateTime> TryStrToDate(std::string_view s, const TFormatSettings& fs = FormatSettings());
std::optional<TDateTime> TryStrToTime(std::string_view s, const TFormatSettings& fs = FormatSettings());
TDateTime StrToDateTime(std::string_view s, const TFormatSettings& fs = FormatSettings());
TDateTime StrToDate(std::string_view s, const TFormatSettings& fs = FormatSettings());
///@}

///@{
/// Floats the VCL way: the shortest text of up to 15 significant digits, with
/// the decimal separator; StrToFloat throws ConvertError.
std::string FloatToStr(double v, const TFormatSettings& fs = FormatSettings());
double StrToFloat(std::string_view s, const TFormatSettings& fs = FormatSettings());
///@}

}  // namespace vesk::rtl
