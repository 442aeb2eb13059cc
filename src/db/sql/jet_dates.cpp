#include "db/sql/jet_dates.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text split into its date token (digits and . / -) and its time token
// (the first token holding ':'), either possibly empty.
struct DateTimeTokens {
  std::string_view date;
  std::string_view time;
  std::string_view afterTime;  // what follows the time token (AM/PM)
  bool unknown = false;        // a token that is neither
};

DateTimeTokens Tokenise(std::string_view s) {
  DateTimeTokens t;
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < s.size() && IsBlank(s[i])) ++i;
  };
  skipBlanks();
  while (i < s.size()) {
    std::size_t start = i;
    while (i < s.size() && !IsBlank(s[i]) && !(s[i] == 'T' && i > start && t.date.empty())) ++i;
    std::string_view tok = s.substr(start, i - start);
    if (i < s.size() && s[i] == 'T') ++i;  // ISO date'T'time
    if (tok.find(':') != std::string_view::npos && t.time.empty()) {
      t.time = tok;
      skipBlanks();
      t.afterTime = rtl::Trim(s.substr(i)).empty() ? std::string_view() : s.substr(i);
      // Only AM/PM may follow a time.
      if (!t.afterTime.empty()) {
        std::string rest = rtl::UpperCase(rtl::Trim(t.afterTime));
        if (rest != "AM" && rest != "PM") t.unknown = true;
      }
      return t;
    }
    if (t.date.empty() && t.time.empty() && !tok.empty() && IsDigit(tok.front())) {
      t.date = tok;
    } else if (!tok.empty()) {
      t.unknown = true;
      return t;
    }
    skipBlanks();
  }
  return t;
}

// Splits "12.05.2024" into its numbers; false for anything but digits and
// single separators of one kind ('.', '/', '-').
bool SplitNumbers(std::string_view tok, std::vector<std::string_view>& parts) {
  char sep = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= tok.size(); ++i) {
    if (i == tok.size() || !IsDigit(tok[i])) {
      if (i == start) return false;
      parts.push_back(tok.substr(start, i - start));
      if (i == tok.size()) break;
      const char c = tok[i];
      if (c != '.' && c != '/' && c != '-') return false;
      if (sep && c != sep) return false;
      sep = c;
      start = i + 1;
    }
  }
  return true;
}

int ToInt(std::string_view digits) {
  int v = 0;
  for (char c : digits) {
    if (v > 100000) return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Order of day, month and year in the short date format ("dmy", "mdy", "ymd").
std::string DateOrder(const rtl::TFormatSettings& fs) {
  std::string order;
  for (char c : fs.ShortDateFormat) {
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if ((l == 'd' || l == 'm' || l == 'y') && order.find(l) == std::string::npos) order += l;
  }
  return order.size() == 3 ? order : "dmy";
}

std::optional<TDateTime> ParseDateToken(std::string_view tok, const rtl::TFormatSettings& fs) {
  std::vector<std::string_view> parts;
  if (!SplitNumbers(tok, parts) || parts.size() < 2 || parts.size() > 3) return std::nullopt;
  int day = 0, month = 0, year = 0;
  if (parts.size() == 3 && parts[0].size() == 4) {
    year = ToInt(parts[0]);
    month = ToInt(parts[1]);
    day = ToInt(parts[2]);
  } else {
    std::string order = DateOrder(fs);
    if (parts.size() == 2) {
      order.erase(order.find('y'), 1);
      year = rtl::DecodeDate(rtl::Date()).year;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const int v = ToInt(parts[i]);
      if (order[i] == 'd') day = v;
      if (order[i] == 'm') month = v;
      if (order[i] == 'y') {
        year = v;
        if (parts[i].size() <= 2) year += year < 50 ? 2000 : 1900;
      }
    }
  }
  return rtl::TryEncodeDate(year, month, day);
}

std::optional<TDateTime> ParseTimeToken(std::string_view tok, std::string_view ampm) {
  // hh:nn[:ss[.zzz]]; the fraction of seconds may use ',' too.
  int fields[3] = {0, 0, 0};
  int count = 0, msec = 0;
  std::size_t i = 0;
  while (count < 3) {
    const std::size_t start = i;
    while (i < tok.size() && IsDigit(tok[i])) ++i;
    if (i == start || i - start > 2) return std::nullopt;
    fields[count++] = ToInt(tok.substr(start, i - start));
    if (i == tok.size()) break;
    if (tok[i] == ':' && count < 3) {
      ++i;
      continue;
    }
    if ((tok[i] == '.' || tok[i] == ',') && count == 3) {
      ++i;
      std::string frac(tok.substr(i));
      if (frac.empty() || frac.size() > 9) return std::nullopt;
      for (char c : frac)
        if (!IsDigit(c)) return std::nullopt;
      frac.resize(3, '0');
      msec = ToInt(std::string_view(frac).substr(0, 3));
      i = tok.size();
      break;
    }
    return std::nullopt;
  }
  if (i != tok.size() || count < 2) return std::nullopt;
  int hour = fields[0];
  if (!ampm.empty()) {
    const std::string a = rtl::UpperCase(rtl::Trim(ampm));
    if (hour < 1 || hour > 12) return std::nullopt;
    if (a == "AM" && hour == 12) hour = 0;
    if (a == "PM" && hour != 12) hour += 12;
  }
  return rtl::TryEncodeTime(hour, fields[1], fields[2], msec);
}

// Milliseconds on a straight line through the epoch, and back to an OLE date
// (whose fraction counts forward from midnight before the epoch as well).
std::int64_t ToLinearMs(TDateTime dt) {
  const double v = dt.Value();
  double integral = 0;
  const double fraction = std::modf(v, &integral);
  return static_cast<std::int64_t>(integral) * kMsPerDay + std::llround(std::fabs(fraction) * kMsPerDay);
}

TDateTime FromLinearMs(std::int64_t ms) {
  std::int64_t day = ms / kMsPerDay;
  std::int64_t rest = ms % kMsPerDay;
  if (rest < 0) {
    rest += kMsPerDay;
    --day;
  }
  const double fraction = static_cast<double>(rest) / kMsPerDay;
  return TDateTime(day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction);
}

TDateTime CheckRange(TDateTime dt) {
  const int year = rtl::DecodeDate(dt).year;
  if (year < 100 || year > 9999)
    throw rtl::ConvertError("DateAdd: the result is outside the years 100 to 9999");
  return dt;
}

}  // namespace

std::optional<TDateTime> ParseStoredDateTime(std::string_view text) {
  const DateTimeTokens t = Tokenise(text);
  if (t.unknown || (t.date.empty() && t.time.empty())) return std::nullopt;
  std::optional<TDateTime> date = TDateTime(0);
  std::optional<TDateTime> time = TDateTime(0);
  if (!t.date.empty()) date = ParseDateToken(t.date, rtl::FormatSettings());
  if (!t.time.empty()) {
    std::string_view tok = t.time;
    if (tok.ends_with('Z')) tok.remove_suffix(1);
    time = ParseTimeToken(tok, t.afterTime);
  }
  if (!date || !time) return std::nullopt;
  return rtl::EncodeDateTime(rtl::DecodeDate(*date), rtl::DecodeTime(*time));
}

TDateTime JetDateAdd(std::string_view interval, double number, TDateTime date) {
  if (!std::isfinite(number) || std::fabs(number) > 1e9)
    throw rtl::ConvertError("DateAdd: the number " + std::to_string(number) + " is out of range");
  const auto n = static_cast<std::int64_t>(std::nearbyint(number));
  const std::string iv = rtl::LowerCase(rtl::Trim(interval));

  std::int64_t months = 0;
  if (iv == "yyyy") months = 12 * n;
  else if (iv == "q") months = 3 * n;
  else if (iv == "m") months = n;
  if (months != 0 || iv == "yyyy" || iv == "q" || iv == "m") {
    const rtl::DateParts d = rtl::DecodeDate(date);
    const rtl::TimeParts t = rtl::DecodeTime(date);
    const std::int64_t total = static_cast<std::int64_t>(d.year) * 12 + (d.month - 1) + months;
    const std::int64_t year = total >= 0 ? total / 12 : (total - 11) / 12;
    const int month = static_cast<int>(total - year * 12) + 1;
    if (year < 100 || year > 9999)
      throw rtl::ConvertError("DateAdd: the result is outside the years 100 to 9999");
    int day = d.day;
    while (day > 28 && !rtl::TryEncodeDate(static_cast<int>(year), month, day)) --day;
    return rtl::EncodeDateTime({static_cast<int>(year), month, day}, t);
  }

  std::int64_t step = 0;
  if (iv == "d" || iv == "y" || iv == "w") step = kMsPerDay;
  else if (iv == "ww") step = 7 * kMsPerDay;
  else if (iv == "h") step = 3'600'000;
  else if (iv == "n") step = 60'000;
  else if (iv == "s") step = 1'000;
  else
    throw rtl::ConvertError("DateAdd: unknown interval '" + std::string(interval) +
                            "' (expected yyyy, q, m, y, d, w, ww, h, n or s)");
  return CheckRange(FromLinearMs(ToLinearMs(date) + n * step));
}

std::optional<TDateTime> JetDateValue(std::string_view text, const rtl::TFormatSettings& fs) {
  const DateTimeTokens t = Tokenise(text);
  if (t.unknown || t.date.empty()) return std::nullopt;
  return ParseDateToken(t.date, fs);
}

std::optional<TDateTime> JetTimeValue(std::string_view text, const rtl::TFormatSettings& fs) {
  const DateTimeTokens t = Tokenise(text);
  if (t.unknown) return std::nullopt;
  if (t.time.empty()) {
    if (t.date.empty() || !ParseDateToken(t.date, fs)) return std::nullopt;
    return TDateTime(0);
  }
  return ParseTimeToken(t.time, t.afterTime);
}

std::optional<TDateTime> ParseJetDateLiteral(std::string_view inside) {
  const DateTimeTokens t = Tokenise(inside);
  if (t.unknown || (t.date.empty() && t.time.empty())) return std::nullopt;
  static const rtl::TFormatSettings kMonthFirst = [] {
    rtl::TFormatSettings fs;
    fs.ShortDateFormat = "mm/dd/yyyy";
    return fs;
  }();
  std::optional<TDateTime> date = TDateTime(0), time = TDateTime(0);
  if (!t.date.empty()) date = ParseDateToken(t.date, kMonthFirst);
  if (!t.time.empty()) time = ParseTimeToken(t.time, t.afterTime);
  if (!date || !time) return std::nullopt;
  return rtl::EncodeDateTime(rtl::DecodeDate(*date), rtl::DecodeTime(*time));
}

namespace {

// Whole days on a straight line through the epoch (the date part of an OLE date).
std::int64_t LinearDay(TDateTime dt) {
  const std::int64_t ms = ToLinearMs(dt);
  return ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Days since the epoch of the first day of the week holding `day`.
std::int64_t WeekStart(std::int64_t day, int firstDay) {
  // Linear day 0 (1899-12-30) was a Saturday: 7 in 1 = Sunday numbering.
  const int weekday = static_cast<int>(((day % 7) + 7 + 6) % 7) + 1;  // 1 = Sunday
  const int offset = (weekday - firstDay + 7) % 7;
  return day - offset;
}

std::int64_t FirstWeekStart(int year, int firstDay, int firstWeek) {
  const std::int64_t jan1 = LinearDay(rtl::EncodeDate(year, 1, 1));
  const std::int64_t start = WeekStart(jan1, firstDay);
  if (firstWeek == 2) return jan1 - start <= 3 ? start : start + 7;  // at least four days in the year
  if (firstWeek == 3) return start == jan1 ? start : start + 7;      // a full week
  return start;
}

std::string Interval(std::string_view interval) { return rtl::LowerCase(rtl::Trim(interval)); }

[[noreturn]] void UnknownInterval(const char* function, std::string_view interval) {
  throw rtl::ConvertError(std::string(function) + ": unknown interval '" + std::string(interval) +
                          "' (expected yyyy, q, m, y, d, w, ww, h, n or s)");
}

}  // namespace

int JetFirstDay(int firstDayOfWeek) {
  if (firstDayOfWeek == 0) return 2;
  if (firstDayOfWeek < 0 || firstDayOfWeek > 7)
    throw rtl::ConvertError("invalid first day of the week " + std::to_string(firstDayOfWeek));
  return firstDayOfWeek;
}

int JetWeekday(TDateTime date, int firstDayOfWeek) {
  const std::int64_t day = LinearDay(date);
  return static_cast<int>(day - WeekStart(day, JetFirstDay(firstDayOfWeek))) + 1;
}

std::int64_t JetDatePart(std::string_view interval, TDateTime date, int firstDayOfWeek, int firstWeekOfYear) {
  const std::string iv = Interval(interval);
  const rtl::DateParts d = rtl::DecodeDate(date);
  const rtl::TimeParts t = rtl::DecodeTime(date);
  if (iv == "yyyy") return d.year;
  if (iv == "q") return (d.month - 1) / 3 + 1;
  if (iv == "m") return d.month;
  if (iv == "y") return LinearDay(date) - LinearDay(rtl::EncodeDate(d.year, 1, 1)) + 1;
  if (iv == "d") return d.day;
  if (iv == "w") return JetWeekday(date, firstDayOfWeek);
  if (iv == "h") return t.hour;
  if (iv == "n") return t.minute;
  if (iv == "s") return t.second;
  if (iv == "ww") {
    const int firstDay = JetFirstDay(firstDayOfWeek);
    const int firstWeek = firstWeekOfYear == 0 ? 1 : firstWeekOfYear;
    if (firstWeek < 1 || firstWeek > 3)
      throw rtl::ConvertError("DatePart: invalid first week of the year " + std::to_string(firstWeekOfYear));
    const std::int64_t day = LinearDay(date);
    int year = d.year;
    std::int64_t start = FirstWeekStart(year, firstDay, firstWeek);
    if (day < start) start = FirstWeekStart(--year, firstDay, firstWeek);
    return (WeekStart(day, firstDay) - start) / 7 + 1;
  }
  UnknownInterval("DatePart", interval);
}

std::int64_t JetDateDiff(std::string_view interval, TDateTime date1, TDateTime date2, int firstDayOfWeek) {
  const std::string iv = Interval(interval);
  if (iv == "yyyy" || iv == "q" || iv == "m") {
    const rtl::DateParts a = rtl::DecodeDate(date1), b = rtl::DecodeDate(date2);
    if (iv == "yyyy") return b.year - a.year;
    if (iv == "q") return (b.year * 4 + (b.month - 1) / 3) - (a.year * 4 + (a.month - 1) / 3);
    return (b.year * 12 + b.month) - (a.year * 12 + a.month);
  }
  const std::int64_t days = LinearDay(date2) - LinearDay(date1);
  if (iv == "d" || iv == "y") return days;
  if (iv == "w") return days / 7;
  if (iv == "ww") {
    const int firstDay = JetFirstDay(firstDayOfWeek);
    return (WeekStart(LinearDay(date2), firstDay) - WeekStart(LinearDay(date1), firstDay)) / 7;
  }
  std::int64_t unit = 0;
  if (iv == "h") unit = 3'600'000;
  else if (iv == "n") unit = 60'000;
  else if (iv == "s") unit = 1'000;
  else
    UnknownInterval("DateDiff", interval);
  return FloorDiv(ToLinearMs(date2), unit) - FloorDiv(ToLinearMs(date1), unit);
}

}  // namespace vesk::db
