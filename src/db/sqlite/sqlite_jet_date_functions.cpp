// The VBA date functions: Now, Date, Time, Year .. Second, Weekday, DatePart,
// DateAdd, DateDiff, DateSerial, TimeSerial, DateValue, TimeValue, CDate,
// IsDate. Dates are OLE dates (REAL), as Jet stores them.

#include <cmath>
#include <memory>
#include <string>

#include "db/sql/jet_dates.h"
#include "db/sqlite/sqlite_jet_function_args.h"
#include "db/sqlite/sqlite_jet_functions.h"
#include "rtl/date_time.h"

namespace vesk::db {
namespace {

using namespace jetfn;

void NowFn(sqlite3_context* ctx, int, Args) { sqlite3_result_double(ctx, rtl::Now().Value()); }
void DateFn(sqlite3_context* ctx, int, Args) { sqlite3_result_double(ctx, rtl::Date().Value()); }
void TimeFn(sqlite3_context* ctx, int, Args) { sqlite3_result_double(ctx, rtl::Time().Value()); }

// Runs `body` for the date in argv[index], Null giving Null and conversion
// errors becoming the statement's error.
template <typename Body>
void WithDate(sqlite3_context* ctx, sqlite3_value* v, const char* function, Body body) {
  if (IsNull(v)) return sqlite3_result_null(ctx);
  const auto date = DateArg(ctx, v, function);
  if (!date) return;
  try {
    body(TDateTime(*date));
  } catch (const std::exception& e) {
    const std::string what = e.what();
    ResultError(ctx, what.starts_with(function) ? what : std::string(function) + ": " + what);
  }
}

template <int Part>
void PartFn(sqlite3_context* ctx, int, Args argv) {
  static constexpr const char* kNames[] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};
  WithDate(ctx, argv[0], kNames[Part], [&](TDateTime d) {
    const rtl::DateParts dp = rtl::DecodeDate(d);
    const rtl::TimeParts tp = rtl::DecodeTime(d);
    const int values[] = {dp.year, dp.month, dp.day, tp.hour, tp.minute, tp.second};
    sqlite3_result_int(ctx, values[Part]);
  });
}

// An optional whole-number argument (first day of the week and the like).
std::optional<int> OptionalInt(sqlite3_context* ctx, int argc, Args argv, int index, int fallback,
                               const char* function) {
  if (index >= argc || IsNull(argv[index])) return fallback;
  const auto n = IntegerArg(ctx, argv[index], function, 0, 7);
  if (!n) return std::nullopt;
  return static_cast<int>(*n);
}

void WeekdayFn(sqlite3_context* ctx, int argc, Args argv) {
  const auto first = OptionalInt(ctx, argc, argv, 1, 1, "Weekday");
  if (!first) return;
  WithDate(ctx, argv[0], "Weekday", [&](TDateTime d) { sqlite3_result_int(ctx, JetWeekday(d, *first)); });
}

void DatePartFn(sqlite3_context* ctx, int argc, Args argv) {
  if (IsNull(argv[0])) return sqlite3_result_null(ctx);
  const auto first = OptionalInt(ctx, argc, argv, 2, 1, "DatePart");
  if (!first) return;
  const auto week = OptionalInt(ctx, argc, argv, 3, 1, "DatePart");
  if (!week) return;
  WithDate(ctx, argv[1], "DatePart", [&](TDateTime d) {
    sqlite3_result_int64(ctx, JetDatePart(TextArg(argv[0]), d, *first, *week));
  });
}

void DateAddFn(sqlite3_context* ctx, int argc, Args argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const auto n = NumberArg(ctx, argv[1], "DateAdd");
  if (!n) return;
  WithDate(ctx, argv[2], "DateAdd", [&](TDateTime d) {
    sqlite3_result_double(ctx, JetDateAdd(TextArg(argv[0]), *n, d).Value());
  });
}

void DateDiffFn(sqlite3_context* ctx, int argc, Args argv) {
  if (IsNull(argv[0]) || IsNull(argv[1]) || IsNull(argv[2])) return sqlite3_result_null(ctx);
  const auto first = OptionalInt(ctx, argc, argv, 3, 1, "DateDiff");
  if (!first) return;
  const auto d1 = DateArg(ctx, argv[1], "DateDiff");
  if (!d1) return;
  WithDate(ctx, argv[2], "DateDiff", [&](TDateTime d2) {
    sqlite3_result_int64(ctx, JetDateDiff(TextArg(argv[0]), TDateTime(*d1), d2, *first));
  });
}

// DateSerial(year, month, day): months and days beyond their range carry
// over (month 13 is January of the next year, day 0 the last of the month
// before); years 0..29 are 2000.., 30..99 1930...
void DateSerialFn(sqlite3_context* ctx, int argc, Args argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const auto y = IntegerArg(ctx, argv[0], "DateSerial", -100000, 100000);
  if (!y) return;
  const auto m = IntegerArg(ctx, argv[1], "DateSerial", -1200000, 1200000);
  if (!m) return;
  const auto d = IntegerArg(ctx, argv[2], "DateSerial", -36500000, 36500000);
  if (!d) return;
  std::int64_t year = *y;
  if (year >= 0 && year <= 29) year += 2000;
  else if (year >= 30 && year <= 99) year += 1900;
  const std::int64_t months = year * 12 + (*m - 1);
  const std::int64_t fullYear = months >= 0 ? months / 12 : (months - 11) / 12;
  const int month = static_cast<int>(months - fullYear * 12) + 1;
  const auto firstOfMonth = rtl::TryEncodeDate(static_cast<int>(fullYear), month, 1);
  const double result = firstOfMonth ? firstOfMonth->Value() + static_cast<double>(*d - 1) : -1e9;
  if (!firstOfMonth || result < -657434 || result > 2958465) return ResultError(ctx, "DateSerial: invalid date");
  sqlite3_result_double(ctx, result);
}

// A signed number of days as an OLE date (whose fraction counts forward
// from midnight before the epoch too).
double OleFromDays(double days) {
  if (days >= 0) return days;
  const double whole = std::floor(days);
  return whole - (days - whole);
}

void TimeSerialFn(sqlite3_context* ctx, int argc, Args argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  std::int64_t parts[3] = {};
  for (int i = 0; i < 3; ++i) {
    const auto v = IntegerArg(ctx, argv[i], "TimeSerial", -1'000'000'000, 1'000'000'000);
    if (!v) return;
    parts[i] = *v;
  }
  const std::int64_t seconds = parts[0] * 3600 + parts[1] * 60 + parts[2];
  sqlite3_result_double(ctx, OleFromDays(static_cast<double>(seconds) / 86400.0));
}

// A text as a date-time: ISO or the workstation's order, date, time or both.
std::optional<TDateTime> TextDate(std::string_view text) {
  if (auto d = ParseStoredDateTime(text)) return d;
  const auto date = JetDateValue(text);
  const auto time = JetTimeValue(text);
  if (!date && !time) return std::nullopt;
  return TDateTime((date ? date->Value() : 0) + (time ? time->Value() : 0));
}

// The conversions to a date: Null gives Null, a number (an OLE date) goes
// through `fromNumber`, a text through `fromText`, else the error says the
// text is not `what`.
template <typename FromNumber, typename FromText>
void ToDate(sqlite3_context* ctx, sqlite3_value* v, const char* function, const char* what, FromNumber fromNumber,
            FromText fromText) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return sqlite3_result_double(ctx, fromNumber(sqlite3_value_double(v)));
    default: {
      // A constant text, as the date literals the library writes are, is read
      // once a run: SQLite keeps the value with the statement while the
      // argument stays constant (and drops it when the run ends, so a changed
      // date order applies from the next run).
      if (const auto* kept = static_cast<const double*>(sqlite3_get_auxdata(ctx, 0)))
        return sqlite3_result_double(ctx, *kept);
      const std::optional<double> d = fromText(TextArg(v));
      if (!d) return ResultError(ctx, std::string(function) + ": '" + std::string(TextArg(v)) + "' is not " + what);
      sqlite3_set_auxdata(ctx, 0, std::make_unique<double>(*d).release(),
                          [](void* p) { delete static_cast<double*>(p); });
      return sqlite3_result_double(ctx, *d);
    }
  }
}

void DateValueFn(sqlite3_context* ctx, int, Args argv) {
  ToDate(
      ctx, argv[0], "DateValue", "a valid date", [](double d) { return std::trunc(d); },
      [](std::string_view text) -> std::optional<double> {
        if (auto d = JetDateValue(text)) return d->Value();
        if (auto d = ParseStoredDateTime(text)) return std::trunc(d->Value());
        return std::nullopt;
      });
}

void TimeValueFn(sqlite3_context* ctx, int, Args argv) {
  ToDate(
      ctx, argv[0], "TimeValue", "a valid time",
      [](double d) {
        double integral = 0;
        return std::fabs(std::modf(d, &integral));
      },
      [](std::string_view text) -> std::optional<double> {
        if (auto t = JetTimeValue(text)) return t->Value();
        return std::nullopt;
      });
}

void CDateFn(sqlite3_context* ctx, int, Args argv) {
  ToDate(
      ctx, argv[0], "CDate", "a date (type mismatch)", [](double d) { return d; },
      [](std::string_view text) -> std::optional<double> {
        if (auto d = TextDate(text)) return d->Value();
        return std::nullopt;
      });
}

void IsDateFn(sqlite3_context* ctx, int, Args argv) {
  const bool date = sqlite3_value_type(argv[0]) == SQLITE_TEXT && TextDate(TextArg(argv[0])).has_value();
  sqlite3_result_int(ctx, date ? -1 : 0);
}

constexpr ScalarDef kDateFunctions[] = {
    {"jet_now", 0, false, NowFn},
    {"jet_getdate", 0, false, NowFn},
    {"jet_date", 0, false, DateFn},
    {"jet_time", 0, false, TimeFn},
    {"jet_year", 1, true, PartFn<0>},
    {"jet_month", 1, true, PartFn<1>},
    {"jet_day", 1, true, PartFn<2>},
    {"jet_hour", 1, true, PartFn<3>},
    {"jet_minute", 1, true, PartFn<4>},
    {"jet_second", 1, true, PartFn<5>},
    {"jet_weekday", -1, true, WeekdayFn},
    {"jet_datepart", -1, true, DatePartFn},
    {"jet_dateadd", 3, true, DateAddFn},
    {"jet_datediff", -1, true, DateDiffFn},
    {"jet_dateserial", 3, true, DateSerialFn},
    {"jet_timeserial", 3, true, TimeSerialFn},
    // Their text forms read the workstation's date order, which the host may
    // change between runs, never during one. Deterministic, so that a call on
    // a constant (the date literals the library writes) is evaluated once at
    // the start of each run rather than on every row it is compared with.
    {"jet_datevalue", 1, true, DateValueFn},
    {"jet_timevalue", 1, true, TimeValueFn},
    {"jet_cdate", 1, true, CDateFn},
    {"jet_isdate", 1, false, IsDateFn},
};

}  // namespace

void RegisterJetDateFunctions(sqlite3* db) { Register(db, kDateFunctions); }

}  // namespace vesk::db
