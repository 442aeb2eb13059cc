#pragma once

/// @file
/// Text helpers for AnsiString, the library's text type: a std::string holding
/// UTF-8. Wherever the Windows workstation counts characters of its single-byte
/// strings (lengths, positions, pieces), these count Unicode code points and never
/// split one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The library's text type: UTF-8 in a std::string.
using AnsiString = std::string;
/// UTF-16 text, for the operations the Windows workstation gave wide strings.
using WideString = std::u16string;

namespace vesk::rtl {

/// Number of code points in `s`. Invalid UTF-8 bytes count as one character each.
std::size_t Length(std::string_view s);

/// Up to `count` characters starting at the 1-based character `index`, like the
/// VCL's SubString/Copy: an index below 1 is taken as 1, past the end gives "".
std::string Copy(std::string_view s, std::size_t index, std::size_t count);

/// 1-based character position of the first `needle` in `s`, 0 when absent.
std::size_t Pos(std::string_view needle, std::string_view s);

/// Byte offset of the character at 0-based character index `chars`
/// (s.size() when past the end).
std::size_t ByteOffsetOfChar(std::string_view s, std::size_t chars);

///@{
/// Upper and lower case of Latin and Cyrillic letters, Ё/ё included; other
/// characters are kept as they are.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
char32_t UpperChar(char32_t c);
char32_t LowerChar(char32_t c);
///@}

/// Case-insensitive comparison in the sense of UpperCase (<0, 0, >0); letters
/// order by code point except that Ё and the other Cyrillic letters outside
/// А..Я follow their base letter (Ё after Е).
int CompareText(std::string_view a, std::string_view b);
/// Whether CompareText finds `a` and `b` equal.
bool SameText(std::string_view a, std::string_view b);

///@{
/// Trims like the VCL's: white space and control characters (code <= 32).
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
///@}

/// Replaces every occurrence of `from` by `to`; with ignoreCase the match is
/// case-insensitive in the sense of UpperCase. An empty `from` changes nothing.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to,
                       bool ignoreCase = false);

///@{
/// Number parsing the way the library reads numbers:
/// - StrToIntDef: the whole trimmed text is a decimal integer (optional sign)
///   that fits int, else `def` ("reads as an integer").
/// - TryStrToInt64: the same for 64 bits, nullopt when not a number.
/// - LeadingInt: the optional sign and decimal digits at the start after leading
///   white space; 0 when there are none ("leading integer").
/// - TryStrToFloat: the same as StrToFloatDef, nullopt when not a number.
/// - StrToFloatDef: the whole trimmed text is a decimal number with `decimal`
///   as separator (a '.' is accepted too), else `def` ("0 when not a number").
int StrToIntDef(std::string_view s, int def);
std::optional<std::int64_t> TryStrToInt64(std::string_view s);
std::int64_t LeadingInt(std::string_view s);
std::optional<double> TryStrToFloat(std::string_view s, char decimal);
double StrToFloatDef(std::string_view s, double def, char decimal);
///@}

/// Decimal text of an integer.
std::string IntToStr(std::int64_t v);

///@{
/// UTF-8 <-> UTF-16 (WideString). Invalid UTF-8 throws std::runtime_error.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);
///@}

/// Decodes one code point at `pos` (advancing it); invalid bytes give U+FFFD
/// and advance by one.
char32_t DecodeUtf8(std::string_view s, std::size_t& pos);
/// Appends the UTF-8 bytes of `c` to `out`.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace vesk::rtl
