/*
 * Helpers shared by the Jet SQLite functions: type tests, result setters, and converters that read
 * an argument as a date, number, integer or text as VBA would. Each converter sets the statement's
 * error itself, so a caller only returns when it gets nullopt. IntegerArg builds on NumberArg, and
 * the messages of DateArg and NumberArg quote the offending text.
 */
#include "db/sqlite/sqlite_jet_function_args.h"

#include <cmath>

#include "db/sql/jet_dates.h"
#include "rtl/ansi_string.h"
#include "rtl/date_time.h"

namespace vesk::db::jetfn {

bool IsNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

bool AnyNull(int argc, Args argv) {
  for (int i = 0; i < argc; ++i)
    if (IsNull(argv[i])) return true;
  return false;
}

std::string_view TextArg(sqlite3_value* v) {
  // The text is fetched before its byte count, the order SQLite needs for the length to match the
  // converted text; a NULL value gives a null pointer and so an empty view.
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

void ResultText(sqlite3_context* ctx, std::string_view s) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so `s` may point into a temporary.
  sqlite3_result_text64(ctx, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void ResultError(sqlite3_context* ctx, const std::string& message) {
  sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
}

void ResultNumber(sqlite3_context* ctx, double v) {
  // 9e15 is below 2^53, where every whole double is exact and fits int64: 3.0 becomes the integer
  // 3, while 2.5 and 1e16 stay floats.
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9e15)
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
  else
    sqlite3_result_double(ctx, v);
}

std::optional<double> DateArg(sqlite3_context* ctx, sqlite3_value* v, const char* function) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return sqlite3_value_double(v);
    case SQLITE_TEXT:
      if (auto dt = ParseStoredDateTime(TextArg(v))) return dt->Value();
      break;
    default:
      break;
  }
  // NULL and blobs also end here, so callers test IsNull first where Null should give Null.
  ResultError(ctx, std::string(function) + ": '" + std::string(TextArg(v)) + "' is not a date");
  return std::nullopt;
}

std::optional<double> NumberArg(sqlite3_context* ctx, sqlite3_value* v, const char* function) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return sqlite3_value_double(v);
    case SQLITE_TEXT: {
      const std::string text = rtl::Trim(TextArg(v));
      if (auto d = rtl::TryStrToFloat(text, rtl::FormatSettings().DecimalSeparator)) return d;
      // Tried second, so a '.' text still reads when the workstation's separator differs.
      if (auto d = rtl::TryStrToFloat(text, '.')) return d;
      break;
    }
    default:
      break;
  }
  ResultError(ctx, std::string(function) + ": '" + std::string(TextArg(v)) + "' is not a number (type mismatch)");
  return std::nullopt;
}

std::optional<std::int64_t> IntegerArg(sqlite3_context* ctx, sqlite3_value* v, const char* function,
                                       std::int64_t minimum, std::int64_t maximum) {
  // Integer values are range-checked directly, with no pass through double that could lose digits
  // above 2^53.
  if (sqlite3_value_type(v) == SQLITE_INTEGER) {
    const sqlite3_int64 n = sqlite3_value_int64(v);
    if (n >= minimum && n <= maximum) return n;
    ResultError(ctx, std::string(function) + ": overflow");
    return std::nullopt;
  }
  const auto n = NumberArg(ctx, v, function);
  if (!n) return std::nullopt;
  const double r = std::nearbyint(*n);  // the default rounding: halves to even
  // Written negated so that a NaN fails the check too; by this point 2.5 has become 2 and 3.5 has
  // become 4.
  if (!(r >= static_cast<double>(minimum) && r <= static_cast<double>(maximum))) {
    ResultError(ctx, std::string(function) + ": overflow");
    return std::nullopt;
  }
  return static_cast<std::int64_t>(r);
}

std::string TextOf(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return {};
    case SQLITE_FLOAT:
      return rtl::FloatToStr(sqlite3_value_double(v));
    default:
      // Integers, texts and blobs all come out as SQLite's text form of the value.
      return std::string(TextArg(v));
  }
}

}  // namespace vesk::db::jetfn
