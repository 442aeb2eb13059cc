// The VBA text functions, counting characters rather than bytes: Len, Left,
// Right, Mid, InStr, InStrRev, LTrim, RTrim, Trim, UCase, LCase, Space,
// String, Replace, StrComp, StrConv, StrReverse, Asc, Chr, Str, CStr, Val. Searching
// and comparing ignore letter case unless the compare argument is 0 (binary),
// as Jet compares text.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "db/sqlite/sqlite_jet_collation.h"
#include "db/sqlite/sqlite_jet_function_args.h"
#include "db/sqlite/sqlite_jet_functions.h"
#include "rtl/ansi_string.h"
#include "rtl/code_page.h"
#include "rtl/date_time.h"

namespace vesk::db {
namespace {

using namespace jetfn;

// The upper bound for every count and position. It keeps the casts to size_t in range, and Mid
// uses it as its default length, meaning "to the end".
constexpr std::int64_t kMaxCount = 1'000'000'000;

// Decodes the text into code points so that positions and lengths count characters. The byte count
// reserved is an upper bound on the number of characters.
std::u32string Chars(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) out += rtl::DecodeUtf8(s, pos);
  return out;
}

// Re-encodes code points as UTF-8. The reserve is only a lower bound when the text has non-ASCII
// characters.
std::string Utf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) rtl::AppendUtf8(out, c);
  return out;
}

// Maps each character to its JetTextWeight, one for one, so the folded copy keeps the original's
// length. A position found in it is therefore also valid in the unfolded text, which ReplaceFn
// relies on.
std::u32string Folded(std::u32string s, bool text) {
  if (text)
    for (char32_t& c : s) c = JetTextWeight(c);
  return s;
}

// A count or position argument (Mid's start and length, Left's and Right's
// length, Chr's code).
std::optional<std::int64_t> CountArg(sqlite3_context* ctx, sqlite3_value* v, const char* function,
                                     std::int64_t minimum, std::int64_t maximum = kMaxCount,
                                     const char* what = "invalid argument") {
  const auto n = NumberArg(ctx, v, function);
  if (!n) return std::nullopt;
  // Fractions round to the nearest integer, ties to even under the default rounding mode. For
  // example, Mid's start 1.5 becomes 2, and 2.5 becomes 2.
  const double r = std::nearbyint(*n);
  // The error message quotes the argument as given, before rounding.
  if (r < static_cast<double>(minimum) || r > static_cast<double>(maximum)) {
    ResultError(ctx, std::string(function) + ": " + what + " " + TextOf(v));
    return std::nullopt;
  }
  return static_cast<std::int64_t>(r);
}

void ChrFn(sqlite3_context* ctx, int, Args argv) {
  if (IsNull(argv[0])) return sqlite3_result_null(ctx);
  const auto code = CountArg(ctx, argv[0], "Chr", 0, 255, "invalid character code");
  if (!code) return;
  // ASCII codes map straight to one byte; for example, 65 gives "A". Larger codes go through the
  // code-page conversion.
  if (*code < 128) return ResultText(ctx, std::string(1, static_cast<char>(*code)));
  // Codes above 127 are those of the workstation's ANSI code page.
  ResultText(ctx, rtl::ToUtf8(std::string(1, static_cast<char>(*code)), rtl::CodePage::Windows1251));
}

void AscFn(sqlite3_context* ctx, int, Args argv) {
  if (IsNull(argv[0])) return sqlite3_result_null(ctx);
  const std::string_view s = TextArg(argv[0]);
  // Empty text is an error rather than a code.
  if (s.empty()) return ResultError(ctx, "Asc: the text is empty (invalid procedure call)");
  std::size_t pos = 0;
  // Only the first character is read. pos ends just after its UTF-8 bytes, so the substring on the
  // next lines is exactly that character.
  const char32_t c = rtl::DecodeUtf8(s, pos);
  if (c < 128) return sqlite3_result_int(ctx, static_cast<int>(c));
  const std::string ansi = rtl::FromUtf8(s.substr(0, pos), rtl::CodePage::Windows1251);
  // If the character does not become exactly one byte in the code page, the result is the code of
  // '?'.
  sqlite3_result_int(ctx, ansi.size() == 1 ? static_cast<unsigned char>(ansi[0]) : '?');
}

void LenFn(sqlite3_context* ctx, int, Args argv) {
  if (IsNull(argv[0])) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(rtl::Length(TextOf(argv[0]))));
}

void UpperFn(sqlite3_context* ctx, int, Args argv) {
  if (IsNull(argv[0])) return sqlite3_result_null(ctx);
  ResultText(ctx, rtl::UpperCase(TextOf(argv[0])));
}

void LowerFn(sqlite3_context* ctx, int, Args argv) {
  if (IsNull(argv[0])) return sqlite3_result_null(ctx);
  ResultText(ctx, rtl::LowerCase(TextOf(argv[0])));
}

void MidFn(sqlite3_context* ctx, int argc, Args argv) {
  if (IsNull(argv[0])) return sqlite3_result_null(ctx);
  const auto start = CountArg(ctx, argv[1], "Mid", 1, kMaxCount);
  if (!start) return;
  std::optional<std::int64_t> count = kMaxCount;
  // An absent or Null length keeps kMaxCount, so Mid returns the rest of the text. A bad length
  // ends the call with the error already set.
  if (argc == 3 && !IsNull(argv[2]) && !(count = CountArg(ctx, argv[2], "Mid", 0, kMaxCount))) return;
  ResultText(ctx, rtl::Copy(TextOf(argv[0]), static_cast<std::size_t>(*start), static_cast<std::size_t>(*count)));
}

void LeftFn(sqlite3_context* ctx, int argc, Args argv) {
  // Null in either argument gives Null.
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const auto count = CountArg(ctx, argv[1], "Left", 0, kMaxCount);
  if (!count) return;
  ResultText(ctx, rtl::Copy(TextOf(argv[0]), 1, static_cast<std::size_t>(*count)));
}

void RightFn(sqlite3_context* ctx, int argc, Args argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const auto count = CountArg(ctx, argv[1], "Right", 0, kMaxCount);
  if (!count) return;
  const std::string s = TextOf(argv[0]);
  const std::size_t length = rtl::Length(s);
  // The count is clamped to the length before the start is worked out. For example, "abcde" with 2
  // gives start 5 − 2 + 1 = 4, so "de"; with 9, n is 5 and the whole text comes back.
  const std::size_t n = std::min(length, static_cast<std::size_t>(*count));
  ResultText(ctx, rtl::Copy(s, length - n + 1, n));
}

// The compare argument: 0 binary, 1 (and the database's, 2) text.
std::optional<bool> TextCompare(sqlite3_context* ctx, int argc, Args argv, int index, const char* function) {
  // A missing or Null compare argument means a text comparison. -1, 1 and 2 are also text, and
  // only 0 is binary.
  if (index >= argc || IsNull(argv[index])) return true;
  const auto mode = IntegerArg(ctx, argv[index], function, -1, 2);
  if (!mode) return std::nullopt;
  return *mode != 0;
}

// InStr([start, ]text, part[, compare]): the 1-based position of part, 0 when absent.
void InStrFn(sqlite3_context* ctx, int argc, Args argv) {
  if (argc < 2 || argc > 4) return ResultError(ctx, "InStr: wrong number of arguments");
  int first = 0;
  std::int64_t start = 1;
  // Three or more arguments are always read as start, text, part. A Null start is an error,
  // whereas a Null text or part gives Null.
  if (argc >= 3) {
    if (IsNull(argv[0])) return ResultError(ctx, "InStr: the start is Null (invalid use of Null)");
    const auto s = IntegerArg(ctx, argv[0], "InStr", 1, kMaxCount);
    if (!s) return;
    start = *s;
    first = 1;
  }
  if (IsNull(argv[first]) || IsNull(argv[first + 1])) return sqlite3_result_null(ctx);
  const auto text = TextCompare(ctx, argc, argv, first + 2, "InStr");
  if (!text) return;
  const std::u32string s = Folded(Chars(TextOf(argv[first])), *text);
  const std::u32string part = Folded(Chars(TextOf(argv[first + 1])), *text);
  // Start may be one past the end, where only an empty part is found. For example, InStr(4, "abc",
  // "") gives 4, but InStr(5, "abc", "") gives 0.
  if (static_cast<std::size_t>(start) > s.size() + 1) return sqlite3_result_int(ctx, 0);
  const std::size_t at = s.find(part, static_cast<std::size_t>(start - 1));
  sqlite3_result_int64(ctx, at == std::u32string::npos ? 0 : static_cast<sqlite3_int64>(at + 1));
}

// InStrRev(text, part[, start[, compare]]): searching backwards from start (-1: the end).
void InStrRevFn(sqlite3_context* ctx, int argc, Args argv) {
  if (argc < 2 || argc > 4) return ResultError(ctx, "InStrRev: wrong number of arguments");
  if (IsNull(argv[0]) || IsNull(argv[1])) return sqlite3_result_null(ctx);
  std::int64_t start = -1;
  if (argc >= 3 && !IsNull(argv[2])) {
    const auto s = IntegerArg(ctx, argv[2], "InStrRev", -1, kMaxCount);
    if (!s) return;
    // -1 means the end of the text, and 0 is rejected. Any other start is a 1-based position at
    // which a match must end.
    if (*s == 0) return ResultError(ctx, "InStrRev: the start is 0 (invalid procedure call)");
    start = *s;
  }
  const auto text = TextCompare(ctx, argc, argv, 3, "InStrRev");
  if (!text) return;
  const std::u32string s = Folded(Chars(TextOf(argv[0])), *text);
  const std::u32string part = Folded(Chars(TextOf(argv[1])), *text);
  if (start == -1) start = static_cast<std::int64_t>(s.size());
  if (static_cast<std::size_t>(start) > s.size() || part.size() > static_cast<std::size_t>(start))
    return sqlite3_result_int(ctx, 0);
  // start − part.size() is the last index at which part can begin and still end by start. For
  // example, in "abcabc" with part "bc" and start 5, the search starts from index 3 and finds
  // index 1, so the result is 2; the "bc" at 5–6 ends past start.
  const std::size_t at = s.rfind(part, static_cast<std::size_t>(start) - part.size());
  sqlite3_result_int64(ctx, at == std::u32string::npos ? 0 : static_cast<sqlite3_int64>(at + 1));
}

// Only ASCII spaces are trimmed, not tabs. A space is a single byte in UTF-8, so working on bytes
// never splits a character.
template <bool Left, bool Right>
void TrimFn(sqlite3_context* ctx, int, Args argv) {
  if (IsNull(argv[0])) return sqlite3_result_null(ctx);
  const std::string s = TextOf(argv[0]);
  std::size_t b = 0, e = s.size();
  if (Left)
    while (b < e && s[b] == ' ') ++b;
  if (Right)
    while (e > b && s[e - 1] == ' ') --e;
  ResultText(ctx, std::string_view(s).substr(b, e - b));
}

void SpaceFn(sqlite3_context* ctx, int, Args argv) {
  if (IsNull(argv[0])) return sqlite3_result_null(ctx);
  // The length is capped at 100,000,000 characters.
  const auto n = IntegerArg(ctx, argv[0], "Space", 0, 100'000'000);
  if (!n) return;
  ResultText(ctx, std::string(static_cast<std::size_t>(*n), ' '));
}

// String(n, character): the character given as a text (its first) or a code.
void StringFn(sqlite3_context* ctx, int argc, Args argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const auto n = IntegerArg(ctx, argv[0], "String", 0, 100'000'000);
  if (!n) return;
  std::string one;
  // Only a value whose type is text counts as a character. A number gives a code from 0 to 255,
  // converted the way Chr converts it; a text "65" gives "6".
  if (sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
    const std::string_view s = TextArg(argv[1]);
    if (s.empty()) return ResultError(ctx, "String: the character is empty (invalid procedure call)");
    std::size_t pos = 0;
    rtl::DecodeUtf8(s, pos);
    one = s.substr(0, pos);
  } else {
    const auto code = IntegerArg(ctx, argv[1], "String", 0, 255);
    if (!code) return;
    one = *code < 128 ? std::string(1, static_cast<char>(*code))
                      : rtl::ToUtf8(std::string(1, static_cast<char>(*code)), rtl::CodePage::Windows1251);
  }
  std::string out;
  out.reserve(one.size() * static_cast<std::size_t>(*n));
  for (std::int64_t i = 0; i < *n; ++i) out += one;
  ResultText(ctx, out);
}

// Replace(text, find, with[, start[, count[, compare]]]): the result starts at
// start, as VBA's does.
void ReplaceFn(sqlite3_context* ctx, int argc, Args argv) {
  if (argc < 3 || argc > 6) return ResultError(ctx, "Replace: wrong number of arguments");
  if (IsNull(argv[0])) return sqlite3_result_null(ctx);
  std::int64_t start = 1, count = -1;
  if (argc >= 4 && !IsNull(argv[3])) {
    const auto s = IntegerArg(ctx, argv[3], "Replace", 1, kMaxCount);
    if (!s) return;
    start = *s;
  }
  if (argc >= 5 && !IsNull(argv[4])) {
    const auto c = IntegerArg(ctx, argv[4], "Replace", -1, kMaxCount);
    if (!c) return;
    count = *c;
  }
  const auto text = TextCompare(ctx, argc, argv, 5, "Replace");
  if (!text) return;
  const std::u32string all = Chars(TextOf(argv[0]));
  // Text before start is dropped from the result. A start past the end gives empty text; for
  // example, Replace("abc", "b", "X", 4) gives "".
  if (static_cast<std::size_t>(start) > all.size()) return ResultText(ctx, "");
  const std::u32string s = all.substr(static_cast<std::size_t>(start - 1));
  const std::u32string find = Chars(TextOf(argv[1]));
  const std::u32string with = Chars(TextOf(argv[2]));
  // An empty find or a count of 0 returns the text cut at start, unchanged. A count of -1 means
  // every occurrence.
  if (find.empty() || count == 0) return ResultText(ctx, Utf8(s));
  const std::u32string fs = Folded(s, *text), ff = Folded(find, *text);
  std::u32string out;
  std::size_t from = 0;
  for (std::int64_t done = 0; count < 0 || done < count; ++done) {
    const std::size_t at = fs.find(ff, from);
    if (at == std::u32string::npos) break;
    out.append(s, from, at - from).append(with);
    // The search continues after the match, so matches never overlap; for example, "aaa" with "aa"
    // → "X" gives "Xa". find.size() equals ff.size() because folding keeps lengths.
    from = at + find.size();
  }
  out.append(s, from, std::u32string::npos);
  ResultText(ctx, Utf8(out));
}

void StrCompFn(sqlite3_context* ctx, int argc, Args argv) {
  if (IsNull(argv[0]) || IsNull(argv[1])) return sqlite3_result_null(ctx);
  const auto text = TextCompare(ctx, argc, argv, 2, "StrComp");
  if (!text) return;
  const std::string a = TextOf(argv[0]), b = TextOf(argv[1]);
  // The binary compare is on UTF-8 bytes, which order the same way as code points. The result is
  // then reduced to -1, 0 or 1.
  const int c = *text ? JetCompareText(a, b) : a.compare(b);
  sqlite3_result_int(ctx, c < 0 ? -1 : c > 0 ? 1 : 0);
}

void StrReverseFn(sqlite3_context* ctx, int, Args argv) {
  if (IsNull(argv[0])) return sqlite3_result_null(ctx);
  std::u32string s = Chars(TextOf(argv[0]));
  // Reversing code points keeps each multi-byte character whole.
  std::reverse(s.begin(), s.end());
  ResultText(ctx, Utf8(s));
}

// Str: a number with '.' whatever the workstation's settings, a blank
// where a positive number's sign would be, no zero before the point.
void StrFn(sqlite3_context* ctx, int, Args argv) {
  if (IsNull(argv[0])) return sqlite3_result_null(ctx);
  const auto n = NumberArg(ctx, argv[0], "Str");
  if (!n) return;
  char buffer[40];
  // The absolute value is formatted with 15 significant digits, and the sign is added afterwards.
  // For example, 0.5 gives " .5" and -0.25 gives "-.25". Because -0.0 is not below zero, it gives
  // " 0".
  std::snprintf(buffer, sizeof buffer, "%.15g", std::fabs(*n));
  std::string digits = buffer;
  if (digits.starts_with("0.")) digits.erase(0, 1);
  if (const std::size_t e = digits.find('e'); e != std::string::npos) {
    // 1e+20 is written 1E+20 by VBA.
    digits[e] = 'E';
  }
  ResultText(ctx, (*n < 0 ? "-" : " ") + digits);
}

void CStrFn(sqlite3_context* ctx, int, Args argv) {
  // Unlike the other functions here, a Null argument is an error, not Null.
  if (IsNull(argv[0])) return ResultError(ctx, "CStr: invalid use of Null");
  ResultText(ctx, TextOf(argv[0]));
}

// StrConv(text, mode): 1 upper case, 2 lower case, 3 the first letter of
// each word upper and the rest lower (words end at blanks, tabs and line
// breaks, as VBA's proper case has them).
void StrConvFn(sqlite3_context* ctx, int argc, Args argv) {
  if (argc < 2 || argc > 3) return ResultError(ctx, "StrConv: wrong number of arguments");
  if (IsNull(argv[0])) return sqlite3_result_null(ctx);
  const auto mode = IntegerArg(ctx, argv[1], "StrConv", 0, 1024);
  if (!mode) return;
  const std::string text = TextOf(argv[0]);
  if (*mode == 1) return ResultText(ctx, rtl::UpperCase(text));
  if (*mode == 2) return ResultText(ctx, rtl::LowerCase(text));
  if (*mode != 3) return ResultError(ctx, "StrConv: conversion " + std::to_string(*mode) + " is not supported");
  std::string out;
  bool wordStart = true;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t c = rtl::DecodeUtf8(text, pos);
    const std::string_view one(text.data() + start, pos - start);
    out += wordStart ? rtl::UpperCase(one) : rtl::LowerCase(one);
    wordStart = c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0;
  }
  ResultText(ctx, out);
}

// "&H" or "&O" and the digits after it, as VBA reads such a literal: up to
// four hex digits (or six octal) an Integer, more a Long, so "&HFFFF" is -1.
double RadixNumber(std::string_view digits, unsigned base) {
  std::uint64_t value = 0;
  std::size_t n = 0;
  for (char c : digits) {
    const char l = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const unsigned d = l >= '0' && l <= '9' ? static_cast<unsigned>(l - '0')
                       : l >= 'a' && l <= 'f' ? static_cast<unsigned>(l - 'a' + 10)
                                              : 99u;
    if (d >= base) break;
    // Masking keeps only the low 32 bits, so an over-long literal wraps instead of overflowing.
    // For example, "&H1FFFFFFFF" keeps 0xFFFFFFFF and gives -1.
    value = (value * base + d) & 0xFFFFFFFFu;
    ++n;
  }
  const bool integer = base == 16 ? n <= 4 : n <= 6 && value <= 0xFFFF;
  if (integer) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// Val reads the number at the start of a text, skipping blanks anywhere in it
// (Val(" 1 2.5x") is 12.5), 0 when there is none; '.' is its decimal point;
// "&H" and "&O" start hexadecimal and octal digits.
void ValFn(sqlite3_context* ctx, int, Args argv) {
  if (IsNull(argv[0])) return ResultError(ctx, "Val: invalid use of Null");
  // A value that is not text, such as a number, is returned as it is.
  if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return sqlite3_result_value(ctx, argv[0]);
  std::string compact;
  // Space, tab, LF and CR are removed from anywhere in the text before it is parsed.
  for (char c : TextArg(argv[0]))
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') compact += c;
  if (compact.size() >= 2 && compact[0] == '&') {
    const char radix = compact[1];
    if (radix == 'h' || radix == 'H') return ResultNumber(ctx, RadixNumber(std::string_view(compact).substr(2), 16));
    if (radix == 'o' || radix == 'O') return ResultNumber(ctx, RadixNumber(std::string_view(compact).substr(2), 8));
  }
  std::size_t i = 0;
  std::string number;
  if (i < compact.size() && (compact[i] == '+' || compact[i] == '-')) number += compact[i++];
  bool digits = false, point = false;
  // Digits and at most one point are taken, so a second point ends the number; for example,
  // "1.2.3" gives 1.2.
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
  // An exponent is read only after at least one digit, and only when a character follows the
  // marker. 'd' and 'D' are accepted and rewritten as 'e' for strtod; for example, "1.5D2" gives
  // 150.
  if (digits && i + 1 < compact.size() &&
      (compact[i] == 'e' || compact[i] == 'E' || compact[i] == 'd' || compact[i] == 'D')) {
    std::string exponent = "e";
    std::size_t j = i + 1;
    if (compact[j] == '+' || compact[j] == '-') exponent += compact[j++];
    const std::size_t expDigits = j;
    while (j < compact.size() && compact[j] >= '0' && compact[j] <= '9') exponent += compact[j++];
    // An exponent with no digits is left out, so "2e+" gives 2.
    if (j > expDigits) number += exponent;
  }
  // Text with no digits, such as "-" or ".", gives 0.
  ResultNumber(ctx, digits ? std::strtod(number.c_str(), nullptr) : 0.0);
}

// Each entry holds a name, an argument count (-1 for any number) and the function. The "upper" and
// "lower" entries give the same functions under SQLite's own names, so plain upper() and lower()
// use them too.
constexpr ScalarDef kTextFunctions[] = {
    {"jet_chr", 1, true, ChrFn},
    {"jet_asc", 1, true, AscFn},
    {"jet_len", 1, true, LenFn},
    {"jet_ucase", 1, true, UpperFn},
    {"jet_lcase", 1, true, LowerFn},
    {"upper", 1, true, UpperFn},
    {"lower", 1, true, LowerFn},
    {"jet_mid", -1, true, MidFn},
    {"jet_left", 2, true, LeftFn},
    {"jet_right", 2, true, RightFn},
    {"jet_instr", -1, true, InStrFn},
    {"jet_instrrev", -1, true, InStrRevFn},
    {"jet_ltrim", 1, true, TrimFn<true, false>},
    {"jet_rtrim", 1, true, TrimFn<false, true>},
    {"jet_trim", 1, true, TrimFn<true, true>},
    {"jet_space", 1, true, SpaceFn},
    {"jet_string", 2, true, StringFn},
    {"jet_replace", -1, true, ReplaceFn},
    {"jet_strcomp", -1, true, StrCompFn},
    {"jet_strreverse", 1, true, StrReverseFn},
    {"jet_strconv", -1, true, StrConvFn},
    {"jet_str", 1, true, StrFn},
    // CStr and Val follow the workstation's decimal separator, which the host may change.
    {"jet_cstr", 1, false, CStrFn},
    {"jet_val", 1, true, ValFn},
};

}  // namespace

// Registers every entry of the table on this connection.
void RegisterJetTextFunctions(sqlite3* db) { Register(db, kTextFunctions); }

}  // namespace vesk::db
