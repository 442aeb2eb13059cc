// The VBA conversions and number functions: CInt, CLng, CByte (halves to
// even), CDbl, CSng, CCur, CBool, Hex, Oct, Int, Fix, Abs, Sgn, Sqr, Exp, Log,
// Round (banker's), IsNumeric, Nz, and Format.

#include <cfloat>
#include <cmath>
#include <string>

#include "db/sql/jet_dates.h"
#include "db/sql/jet_format.h"
#include "db/sqlite/sqlite_jet_function_args.h"
#include "db/sqlite/sqlite_jet_functions.h"
#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

using namespace jetfn;

// Null is an error here, where Hex, Oct and the math functions pass it through. When IntegerArg
// yields no value, this sets no result of its own and leaves whatever IntegerArg set.
template <std::int64_t Min, std::int64_t Max>
void WholeFn(sqlite3_context* ctx, int, Args argv, const char* function) {
  if (IsNull(argv[0])) return ResultError(ctx, std::string(function) + ": invalid use of Null");
  if (const auto n = IntegerArg(ctx, argv[0], function, Min, Max)) sqlite3_result_int64(ctx, *n);
}

// The range is that of a 16-bit integer, so CInt(40000) is refused by IntegerArg's bounds check.
void CIntFn(sqlite3_context* ctx, int argc, Args argv) { WholeFn<-32768, 32767>(ctx, argc, argv, "CInt"); }
void CLngFn(sqlite3_context* ctx, int argc, Args argv) {
  // Both bounds are written as long long literals, so the minimum -2147483648 is formed without
  // overflowing an int.
  WholeFn<-2147483648LL, 2147483647LL>(ctx, argc, argv, "CLng");
}
// Only 0 to 255 pass, so CByte(-1) fails the bounds check.
void CByteFn(sqlite3_context* ctx, int argc, Args argv) { WholeFn<0, 255>(ctx, argc, argv, "CByte"); }

// Hex and Oct: the digits of a Long (halves to even), a negative one as its
// 32-bit two's complement.
template <unsigned Base>
void DigitsFn(sqlite3_context* ctx, int, Args argv) {
  // Null gives Null, unlike the C* conversions above.
  if (IsNull(argv[0])) return sqlite3_result_null(ctx);
  const auto n = IntegerArg(ctx, argv[0], Base == 16 ? "Hex" : "Oct", -2147483648LL, 2147483647LL);
  if (!n) return;
  // Going through int32_t and then uint32_t gives the 32-bit two's complement. For example, -1
  // becomes 0xFFFFFFFF, which is "FFFFFFFF" in Hex and "37777777777" in Oct.
  auto u = static_cast<std::uint32_t>(static_cast<std::int32_t>(*n));
  std::string out;
  // A do-while loop runs at least once, so zero still yields "0".
  do {
    // Digits come least significant first and are put at the front. For 255 in base 16: 255 % 16
    // gives 'F', then 15 % 16 gives 'F', so the result is "FF".
    out.insert(out.begin(), "0123456789ABCDEF"[u % Base]);
    u /= Base;
  } while (u != 0);
  ResultText(ctx, out);
}

// A number argument where Null gives Null; `body` maps it.
template <typename Body>
void Numeric(sqlite3_context* ctx, sqlite3_value* v, const char* function, Body body) {
  // When NumberArg yields no value, `body` is not called and no result is set here.
  if (IsNull(v)) return sqlite3_result_null(ctx);
  if (const auto n = NumberArg(ctx, v, function)) body(*n);
}

void CDblFn(sqlite3_context* ctx, int, Args argv) {
  if (IsNull(argv[0])) return ResultError(ctx, "CDbl: invalid use of Null");
  if (const auto n = NumberArg(ctx, argv[0], "CDbl")) sqlite3_result_double(ctx, *n);
}

void CSngFn(sqlite3_context* ctx, int, Args argv) {
  if (IsNull(argv[0])) return ResultError(ctx, "CSng: invalid use of Null");
  const auto n = NumberArg(ctx, argv[0], "CSng");
  if (!n) return;
  // The bound is checked before narrowing, because converting a double outside float's range to
  // float is undefined.
  if (std::fabs(*n) > FLT_MAX) return ResultError(ctx, "CSng: overflow");
  // The single's value, written back with the 7 digits a single holds.
  char buffer[32];
  // For example, 0.1 becomes the float 0.100000001490116…, "%.7g" writes it as "0.1", and strtod
  // reads it back as the double 0.1.
  std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(static_cast<float>(*n)));
  sqlite3_result_double(ctx, std::strtod(buffer, nullptr));
}

// Banker's rounding at `decimals` places; halves are judged with a tolerance
// for the binary representation, as the decimal value written is meant.
double RoundToEven(double v, int decimals) {
  // Callers pass 0 to 15 (Round) or 4 (CCur).
  const double scale = std::pow(10.0, decimals);
  const double scaled = v * scale;
  const double floor = std::floor(scaled);
  const double diff = scaled - floor;
  // The tolerance grows with the magnitude: it is 1e-9 up to |scaled| = 1, and 1e-9·|scaled| above
  // that, so large values still count as halves.
  const double tolerance = 1e-9 * std::max(1.0, std::fabs(scaled));
  double r;
  // A half goes to the even neighbour. For 2.5: floor is 2, which is even, so the result is 2. For
  // 3.5 the result is 4. For -2.5: floor is -3 and fmod gives -1, so the result is -2. For 0.125
  // at 2 decimals: scaled is 12.5, so the result is 12 and then 0.12.
  if (std::fabs(diff - 0.5) <= tolerance) r = std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
  else r = std::round(scaled);
  return r / scale;
}

void CCurFn(sqlite3_context* ctx, int, Args argv) {
  if (IsNull(argv[0])) return ResultError(ctx, "CCur: invalid use of Null");
  const auto n = NumberArg(ctx, argv[0], "CCur");
  if (!n) return;
  // The bound is INT64_MAX divided by 10000, the largest value with four fixed decimals in 64
  // bits.
  if (std::fabs(*n) > 922337203685477.5807) return ResultError(ctx, "CCur: overflow");
  ResultNumber(ctx, RoundToEven(*n, 4));
}

void CBoolFn(sqlite3_context* ctx, int, Args argv) {
  sqlite3_value* v = argv[0];
  if (IsNull(v)) return ResultError(ctx, "CBool: invalid use of Null");
  // Only text is checked for the words, trimmed and compared without case. Any other text falls
  // through to NumberArg.
  if (sqlite3_value_type(v) == SQLITE_TEXT) {
    const std::string t = rtl::Trim(TextArg(v));
    // True is -1, the same value IsNumeric and the LIKE operator return.
    if (rtl::SameText(t, "true")) return sqlite3_result_int(ctx, -1);
    if (rtl::SameText(t, "false")) return sqlite3_result_int(ctx, 0);
  }
  // Any non-zero number gives -1, so 0.5 gives -1.
  if (const auto n = NumberArg(ctx, v, "CBool")) sqlite3_result_int(ctx, *n != 0 ? -1 : 0);
}

template <int Kind>
void MathFn(sqlite3_context* ctx, int, Args argv) {
  // Kind indexes this table. Kind 6 (Log) is reached through the switch's default.
  static constexpr const char* kNames[] = {"Int", "Fix", "Abs", "Sgn", "Sqr", "Exp", "Log"};
  // Int, Fix and Abs keep an integer as an integer, so a large int64 does not lose digits through
  // a double.
  if (Kind <= 2 && sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
    const sqlite3_int64 n = sqlite3_value_int64(argv[0]);
    // Abs(INT64_MIN) would overflow when negated, so that single value takes the double path
    // below.
    if (Kind < 2 || n != INT64_MIN) return sqlite3_result_int64(ctx, Kind == 2 && n < 0 ? -n : n);
  }
  Numeric(ctx, argv[0], kNames[Kind], [&](double n) {
    switch (Kind) {
      case 0: return ResultNumber(ctx, std::floor(n));
      case 1: return ResultNumber(ctx, std::trunc(n));
      case 2: return ResultNumber(ctx, std::fabs(n));
      case 3: return sqlite3_result_int(ctx, n > 0 ? 1 : n < 0 ? -1 : 0);
      case 4:
        if (n < 0) return ResultError(ctx, "Sqr: negative argument (invalid procedure call)");
        return sqlite3_result_double(ctx, std::sqrt(n));
      case 5: {
        const double r = std::exp(n);
        // A result too large for a double becomes infinity, for example Exp(710), and that is
        // reported as an overflow.
        if (!std::isfinite(r)) return ResultError(ctx, "Exp: overflow");
        return sqlite3_result_double(ctx, r);
      }
      default:
        if (n <= 0) return ResultError(ctx, "Log: argument not positive (invalid procedure call)");
        return sqlite3_result_double(ctx, std::log(n));
    }
  });
}

void RoundFn(sqlite3_context* ctx, int argc, Args argv) {
  // A Null value gives Null before the decimals are looked at. A Null or absent decimals argument
  // counts as 0.
  if (IsNull(argv[0])) return sqlite3_result_null(ctx);
  std::int64_t decimals = 0;
  if (argc == 2 && !IsNull(argv[1])) {
    const auto d = IntegerArg(ctx, argv[1], "Round", 0, 15);
    if (!d) return;
    decimals = *d;
  }
  // An integer is returned unchanged, but only after the decimals have been checked, so Round(5,
  // 20) still fails.
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_value(ctx, argv[0]);
  Numeric(ctx, argv[0], "Round", [&](double n) {
    const double r = RoundToEven(n, static_cast<int>(decimals));
    // With no decimals the result goes through ResultNumber. With decimals it is always a double.
    if (decimals == 0) ResultNumber(ctx, r);
    else sqlite3_result_double(ctx, r);
  });
}

void IsNumericFn(sqlite3_context* ctx, int, Args argv) {
  sqlite3_value* v = argv[0];
  bool numeric = false;
  // Null and blobs give 0.
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      numeric = true;
      break;
    case SQLITE_TEXT: {
      const std::string t = rtl::Trim(TextArg(v));
      // Text counts as numeric when it parses with the workstation's decimal separator or with
      // '.'. Empty or blank text does not.
      numeric = !t.empty() && (rtl::TryStrToFloat(t, rtl::FormatSettings().DecimalSeparator) ||
                               rtl::TryStrToFloat(t, '.'));
      break;
    }
    default:
      break;
  }
  sqlite3_result_int(ctx, numeric ? -1 : 0);
}

void NzFn(sqlite3_context* ctx, int argc, Args argv) {
  // A non-Null value is returned as it is. A Null with a second argument returns that argument,
  // even if it is itself Null.
  if (!IsNull(argv[0])) return sqlite3_result_value(ctx, argv[0]);
  if (argc == 2) return sqlite3_result_value(ctx, argv[1]);
  sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

// Format(value[, pattern]): a date pattern reads the value as a date (an OLE
// date or a date text), a number pattern as a number; a text that is neither
// stays as it is.
void FormatFn(sqlite3_context* ctx, int argc, Args argv) {
  sqlite3_value* v = argv[0];
  if (IsNull(v)) return sqlite3_result_null(ctx);
  // A pattern that is absent or Null becomes empty, which means no pattern.
  const std::string_view pattern = argc >= 2 && !IsNull(argv[1]) ? TextArg(argv[1]) : std::string_view();
  const bool isText = sqlite3_value_type(v) == SQLITE_TEXT;
  try {
    if (!pattern.empty() && IsJetDatePattern(pattern)) {
      std::optional<double> date;
      // A non-text value is read as a number of days, as an OLE date.
      if (!isText) date = sqlite3_value_double(v);
      else if (auto d = ParseStoredDateTime(TextArg(v))) date = d->Value();
      // Date text that cannot be parsed is returned unchanged.
      if (!date) return ResultText(ctx, TextArg(v));
      return ResultText(ctx, JetFormatDate(TDateTime(*date), pattern));
    }
    // Any other non-empty pattern is tried as a text pattern first. Only when JetFormatText gives
    // nothing is the value treated as a number.
    if (!pattern.empty())
      if (auto text = JetFormatText(TextOf(v), pattern)) return ResultText(ctx, *text);
    std::optional<double> number;
    if (!isText) {
      // An integer with no pattern keeps its exact digits instead of going through a double.
      if (pattern.empty() && sqlite3_value_type(v) == SQLITE_INTEGER) return ResultText(ctx, TextArg(v));
      number = sqlite3_value_double(v);
    } else {
      const std::string t = rtl::Trim(TextArg(v));
      number = rtl::TryStrToFloat(t, rtl::FormatSettings().DecimalSeparator);
      if (!number) number = rtl::TryStrToFloat(t, '.');
      // Text that is not a number, or any text without a pattern, is returned unchanged.
      if (!number || pattern.empty()) return ResultText(ctx, TextArg(v));
    }
    if (auto out = JetFormatNumber(*number, pattern)) return ResultText(ctx, *out);
    ResultError(ctx, "Format: the pattern '" + std::string(pattern) + "' is not supported");
  } catch (const std::exception& e) {
    // Exceptions from the format helpers become SQL errors, so none leaves the SQLite callback.
    ResultError(ctx, std::string("Format: ") + e.what());
  }
}

// An argument count of -1 lets Round, Nz and Format take a variable number of arguments. Their
// code checks argc itself.
constexpr ScalarDef kNumberFunctions[] = {
    {"jet_cint", 1, false, CIntFn},
    {"jet_clng", 1, false, CLngFn},
    {"jet_cbyte", 1, false, CByteFn},
    {"jet_cdbl", 1, false, CDblFn},
    {"jet_csng", 1, false, CSngFn},
    {"jet_ccur", 1, false, CCurFn},
    {"jet_cbool", 1, false, CBoolFn},
    {"jet_hex", 1, true, DigitsFn<16>},
    {"jet_oct", 1, true, DigitsFn<8>},
    {"jet_int", 1, true, MathFn<0>},
    {"jet_fix", 1, true, MathFn<1>},
    {"jet_abs", 1, true, MathFn<2>},
    {"jet_sgn", 1, true, MathFn<3>},
    {"jet_sqr", 1, true, MathFn<4>},
    {"jet_exp", 1, true, MathFn<5>},
    {"jet_log", 1, true, MathFn<6>},
    {"jet_round", -1, true, RoundFn},
    {"jet_isnumeric", 1, false, IsNumericFn},
    {"jet_nz", -1, true, NzFn},
    // Formatting follows the workstation's settings, which the host may change.
    {"jet_format", -1, false, FormatFn},
};

}  // namespace

void RegisterJetNumberFunctions(sqlite3* db) { Register(db, kNumberFunctions); }

}  // namespace vesk::db
