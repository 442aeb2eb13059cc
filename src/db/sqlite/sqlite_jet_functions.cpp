#include "db/sqlite/sqlite_jet_functions.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sql/jet_dates.h"
#include "rtl/ansi_string.h"
#include "rtl/code_page.h"
#include "rtl/date_time.h"

namespace vesk::db {
namespace {

using Args = sqlite3_value**;

bool AnyNull(int argc, Args argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  return false;
}

std::string_view TextArg(sqlite3_value* v) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

void ResultText(sqlite3_context* ctx, const std::string& s) {
  sqlite3_result_text64(ctx, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void ResultError(sqlite3_context* ctx, const std::string& message) {
  sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
}

// An OLE date from a number or a date text; nullopt (with the error set) when
// the argument is neither.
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
  ResultError(ctx, std::string(function) + ": '" + std::string(TextArg(v)) + "' is not a date");
  return std::nullopt;
}

// A number from a number or a numeric text (FormatSettings' decimal separator
// or '.'); nullopt (with the error set) otherwise.
std::optional<double> NumberArg(sqlite3_context* ctx, sqlite3_value* v, const char* function) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return sqlite3_value_double(v);
    case SQLITE_TEXT:
      if (auto d = rtl::TryStrToFloat(rtl::Trim(TextArg(v)), rtl::FormatSettings().DecimalSeparator)) return d;
      break;
    default:
      break;
  }
  ResultError(ctx, std::string(function) + ": '" + std::string(TextArg(v)) + "' is not a number");
  return std::nullopt;
}

// ---- dates ------------------------------------------------------------------

void NowFn(sqlite3_context* ctx, int, Args) { sqlite3_result_double(ctx, rtl::Now().Value()); }
void DateFn(sqlite3_context* ctx, int, Args) { sqlite3_result_double(ctx, rtl::Date().Value()); }
void TimeFn(sqlite3_context* ctx, int, Args) { sqlite3_result_double(ctx, rtl::Time().Value()); }

void DateAddFn(sqlite3_context* ctx, int argc, Args argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const auto n = NumberArg(ctx, argv[1], "DateAdd");
  if (!n) return;
  const auto date = DateArg(ctx, argv[2], "DateAdd");
  if (!date) return;
  try {
    sqlite3_result_double(ctx, JetDateAdd(TextArg(argv[0]), *n, TDateTime(*date)).Value());
  } catch (const std::exception& e) {
    ResultError(ctx, e.what());
  }
}

void DateValueFn(sqlite3_context* ctx, int, Args argv) {
  sqlite3_value* v = argv[0];
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return sqlite3_result_double(ctx, std::trunc(sqlite3_value_double(v)));
    default:
      if (auto d = JetDateValue(TextArg(v))) return sqlite3_result_double(ctx, d->Value());
      ResultError(ctx, "DateValue: '" + std::string(TextArg(v)) + "' is not a valid date");
  }
}

void TimeValueFn(sqlite3_context* ctx, int, Args argv) {
  sqlite3_value* v = argv[0];
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
      double integral = 0;
      return sqlite3_result_double(ctx, std::fabs(std::modf(sqlite3_value_double(v), &integral)));
    }
    default:
      if (auto t = JetTimeValue(TextArg(v))) return sqlite3_result_double(ctx, t->Value());
      ResultError(ctx, "TimeValue: '" + std::string(TextArg(v)) + "' is not a valid time");
  }
}

// ---- text -------------------------------------------------------------------

void ChrFn(sqlite3_context* ctx, int, Args argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const sqlite3_int64 code = sqlite3_value_int64(argv[0]);
  if (code < 0 || code > 255) return ResultError(ctx, "Chr: invalid character code " + std::to_string(code));
  if (code < 128) return ResultText(ctx, std::string(1, static_cast<char>(code)));
  // Codes above 127 are those of the workstation's ANSI code page.
  try {
    ResultText(ctx, rtl::ToUtf8(std::string(1, static_cast<char>(code)), rtl::CodePage::Windows1251));
  } catch (const std::exception&) {
    ResultError(ctx, "Chr: invalid character code " + std::to_string(code));
  }
}

void LenFn(sqlite3_context* ctx, int, Args argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(rtl::Length(TextArg(argv[0]))));
}

void UpperFn(sqlite3_context* ctx, int, Args argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  ResultText(ctx, rtl::UpperCase(TextArg(argv[0])));
}

void LowerFn(sqlite3_context* ctx, int, Args argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  ResultText(ctx, rtl::LowerCase(TextArg(argv[0])));
}

// A count argument (Mid's start and length, Left's and Right's length).
std::optional<std::int64_t> CountArg(sqlite3_context* ctx, sqlite3_value* v, const char* function,
                                     std::int64_t minimum) {
  const auto n = NumberArg(ctx, v, function);
  if (!n) return std::nullopt;
  const double r = std::nearbyint(*n);
  if (r < static_cast<double>(minimum) || r > 1e12) {
    ResultError(ctx, std::string(function) + ": invalid argument " + std::string(TextArg(v)));
    return std::nullopt;
  }
  return static_cast<std::int64_t>(r);
}

void MidFn(sqlite3_context* ctx, int argc, Args argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const auto start = CountArg(ctx, argv[1], "Mid", 1);
  if (!start) return;
  std::optional<std::int64_t> count = std::numeric_limits<std::int64_t>::max() / 2;
  if (argc == 3 && !(count = CountArg(ctx, argv[2], "Mid", 0))) return;
  ResultText(ctx, rtl::Copy(TextArg(argv[0]), static_cast<std::size_t>(*start), static_cast<std::size_t>(*count)));
}

void LeftFn(sqlite3_context* ctx, int argc, Args argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const auto count = CountArg(ctx, argv[1], "Left", 0);
  if (!count) return;
  ResultText(ctx, rtl::Copy(TextArg(argv[0]), 1, static_cast<std::size_t>(*count)));
}

void RightFn(sqlite3_context* ctx, int argc, Args argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const auto count = CountArg(ctx, argv[1], "Right", 0);
  if (!count) return;
  const std::string_view s = TextArg(argv[0]);
  const std::size_t length = rtl::Length(s);
  const std::size_t n = std::min(length, static_cast<std::size_t>(*count));
  ResultText(ctx, rtl::Copy(s, length - n + 1, n));
}

// LIKE with % and _, ignoring letter case in the sense of rtl::UpperChar (so
// Cyrillic compares as on Jet). like(pattern, text[, escape]).
std::u32string Folded(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) out += rtl::UpperChar(rtl::DecodeUtf8(s, pos));
  return out;
}

bool LikeMatch(const std::u32string& p, const std::u32string& s, std::optional<char32_t> escape) {
  std::size_t pi = 0, si = 0;
  std::optional<std::size_t> starP, starS;
  while (si < s.size()) {
    if (pi < p.size() && escape && p[pi] == *escape && pi + 1 < p.size()) {
      if (p[pi + 1] == s[si]) {
        pi += 2;
        ++si;
        continue;
      }
    } else if (pi < p.size() && p[pi] == U'%') {
      starP = ++pi;
      starS = si;
      continue;
    } else if (pi < p.size() && (p[pi] == U'_' || p[pi] == s[si])) {
      ++pi;
      ++si;
      continue;
    }
    if (!starP) return false;
    pi = *starP;
    si = ++*starS;
  }
  while (pi < p.size() && p[pi] == U'%') ++pi;
  return pi == p.size();
}

void LikeFn(sqlite3_context* ctx, int argc, Args argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  std::optional<char32_t> escape;
  if (argc == 3) {
    const std::u32string e = Folded(TextArg(argv[2]));
    if (e.size() != 1) return ResultError(ctx, "ESCAPE expression must be a single character");
    escape = e[0];
  }
  sqlite3_result_int(ctx, LikeMatch(Folded(TextArg(argv[0])), Folded(TextArg(argv[1])), escape) ? 1 : 0);
}

// ---- values -----------------------------------------------------------------

void NzFn(sqlite3_context* ctx, int argc, Args argv) {
  if (sqlite3_value_type(argv[0]) != SQLITE_NULL) return sqlite3_result_value(ctx, argv[0]);
  if (argc == 2) return sqlite3_result_value(ctx, argv[1]);
  sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

// Val reads the number at the start of a text, skipping blanks anywhere in it
// (Val(" 1 2.5x") is 12.5), 0 when there is none.
void ValFn(sqlite3_context* ctx, int, Args argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::string compact;
  for (char c : TextArg(argv[0]))
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') compact += c;
  std::size_t i = 0;
  std::string number;
  if (i < compact.size() && (compact[i] == '+' || compact[i] == '-')) number += compact[i++];
  bool digits = false, point = false;
  for (; i < compact.size(); ++i) {
    const char c = compact[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      number += c;
    } else if (c == '.' && !point) {
      point = true;
      number += c;
    } else {
      break;
    }
  }
  if (digits && i + 1 < compact.size() && (compact[i] == 'e' || compact[i] == 'E' || compact[i] == 'd' ||
                                            compact[i] == 'D')) {
    std::string exponent = "e";
    std::size_t j = i + 1;
    if (compact[j] == '+' || compact[j] == '-') exponent += compact[j++];
    const std::size_t expDigits = j;
    while (j < compact.size() && compact[j] >= '0' && compact[j] <= '9') exponent += compact[j++];
    if (j > expDigits) number += exponent;
  }
  sqlite3_result_double(ctx, digits ? std::strtod(number.c_str(), nullptr) : 0.0);
}

void CStrFn(sqlite3_context* ctx, int, Args argv) {
  sqlite3_value* v = argv[0];
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return sqlite3_result_null(ctx);
    case SQLITE_FLOAT:
      return ResultText(ctx, rtl::FloatToStr(sqlite3_value_double(v)));
    default:
      return ResultText(ctx, std::string(TextArg(v)));
  }
}

template <std::int64_t Min, std::int64_t Max>
void RoundToIntFn(sqlite3_context* ctx, int, Args argv, const char* function) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const auto n = NumberArg(ctx, argv[0], function);
  if (!n) return;
  const double r = std::nearbyint(*n);  // halves to even, as CInt and CLng round
  if (!(r >= static_cast<double>(Min) && r <= static_cast<double>(Max)))
    return ResultError(ctx, std::string(function) + ": overflow");
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
}

void CIntFn(sqlite3_context* ctx, int argc, Args argv) { RoundToIntFn<-32768, 32767>(ctx, argc, argv, "CInt"); }
void CLngFn(sqlite3_context* ctx, int argc, Args argv) {
  RoundToIntFn<-2147483648LL, 2147483647LL>(ctx, argc, argv, "CLng");
}

void CDblFn(sqlite3_context* ctx, int, Args argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  if (const auto n = NumberArg(ctx, argv[0], "CDbl")) sqlite3_result_double(ctx, *n);
}

struct FunctionDef {
  const char* name;
  int args;
  bool deterministic;
  void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

constexpr FunctionDef kFunctions[] = {
    {"Now", 0, false, NowFn},          {"GetDate", 0, false, NowFn},
    {"Date", 0, false, DateFn},        {"Time", 0, false, TimeFn},
    {"DateAdd", 3, false, DateAddFn},  {"DateValue", 1, false, DateValueFn},
    {"TimeValue", 1, false, TimeValueFn},
    {"Chr", 1, true, ChrFn},           {"Len", 1, true, LenFn},
    {"UCase", 1, true, UpperFn},       {"LCase", 1, true, LowerFn},
    {"upper", 1, true, UpperFn},       {"lower", 1, true, LowerFn},
    {"Mid", 2, true, MidFn},           {"Mid", 3, true, MidFn},
    {"Left", 2, true, LeftFn},         {"Right", 2, true, RightFn},
    {"like", 2, true, LikeFn},         {"like", 3, true, LikeFn},
    {"Nz", 1, true, NzFn},             {"Nz", 2, true, NzFn},
    {"Val", 1, true, ValFn},           {"CStr", 1, false, CStrFn},
    {"CInt", 1, false, CIntFn},        {"CLng", 1, false, CLngFn},
    {"CDbl", 1, false, CDblFn},
};

}  // namespace

void RegisterJetFunctions(sqlite3* db) {
  for (const FunctionDef& f : kFunctions) {
    const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
  }
}

}  // namespace vesk::db
