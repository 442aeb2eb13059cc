/*
 * UTF-8 routines for std::string that count in code points: length, 1-based Copy and Pos, case
 * mapping for ASCII, Latin-1, Latin Extended-A and Cyrillic, case-insensitive comparison and
 * replacement, trimming, number parsing and UTF-16 conversion. DecodeStrict is the one decoder
 * beneath them, and its callers differ on a bad byte: DecodeUtf8 yields U+FFFD, MapCase copies the
 * byte unchanged and Utf8ToUtf16 throws. Because each bad byte counts as one character, positions
 * from Length, Copy and Pos agree on malformed text.
 */
#include "rtl/ansi_string.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <stdexcept>
#include <vector>

namespace vesk::rtl {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Strict decoding of one code point; nullopt for an invalid, overlong or
// surrogate sequence (pos is then left unchanged).
std::optional<char32_t> DecodeStrict(std::string_view s, std::size_t& pos) {
  // Requires pos < s.size(); every caller loops while that holds.
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  std::size_t len = 0;
  char32_t c = 0;
  char32_t min = 0;
  // The lead byte gives the length, and min is the smallest code point that length may carry. A
  // stray continuation byte (10xxxxxx) or a byte from F8 up matches no branch.
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  // A sequence cut short by the end of the string is invalid.
  if (pos + len > s.size()) return std::nullopt;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b & 0x3F);
  }
  // This rejects overlong forms (C0 80 decodes to 0, below 0x80), surrogates (ED A0 80 is 0xD800)
  // and values past Unicode (F4 90 80 80 is 0x110000).
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  pos += len;
  return c;
}

// offsets receives each code point's byte start plus a final s.size(), so it has one more entry
// than the result. ReplaceAll reads the end of a match from there even when the match ends the
// text.
std::vector<char32_t> UpperCodePoints(std::string_view s, std::vector<std::size_t>* offsets = nullptr) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    if (offsets) offsets->push_back(pos);
    out.push_back(UpperChar(DecodeUtf8(s, pos)));
  }
  if (offsets) offsets->push_back(s.size());
  return out;
}

template <typename Map>
std::string MapCase(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t start = pos;
    const auto byte = static_cast<unsigned char>(s[pos]);
    if (byte < 0x80) {  // ASCII, most of any statement: nothing to decode
      const char32_t mapped = map(byte);
      if (mapped < 0x80) {
        out.push_back(static_cast<char>(mapped));
        ++pos;
        continue;
      }
    }
    const auto second = pos + 1 < s.size() ? static_cast<unsigned char>(s[pos + 1]) : 0;
    if ((byte == 0xD0 || byte == 0xD1) && (second & 0xC0) == 0x80) {
      // Cyrillic, the other common case: two bytes each way.
      const char32_t mapped = map((static_cast<char32_t>(byte & 0x1F) << 6) | (second & 0x3F));
      // A result outside U+0400–U+04FF would not fit this two-byte form, so it goes to the general
      // path.
      if (mapped >= 0x400 && mapped < 0x500) {
        out.push_back(static_cast<char>(0xC0 | (mapped >> 6)));
        out.push_back(static_cast<char>(0x80 | (mapped & 0x3F)));
        pos += 2;
        continue;
      }
    }
    auto c = DecodeStrict(s, pos);
    if (!c) {
      // Keep stray bytes as they are rather than turning them into U+FFFD.
      out.push_back(s[start]);
      ++pos;
      continue;
    }
    AppendUtf8(out, map(*c));
  }
  return out;
}

// Every byte up to space counts as blank, NUL, tab, CR and LF included.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// An invalid byte is consumed as one character, so every loop over DecodeUtf8 advances.
char32_t DecodeUtf8(std::string_view s, std::size_t& pos) {
  if (auto c = DecodeStrict(s, pos)) return *c;
  ++pos;
  return kReplacement;
}

void AppendUtf8(std::string& out, char32_t c) {
  // Surrogates and values past U+10FFFF are written as U+FFFD. Example: U+0416 (Ж) becomes D0 96.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Each invalid byte counts as one character.
std::size_t Length(std::string_view s) {
  std::size_t n = 0;
  std::size_t pos = 0;
  while (pos < s.size()) {
    DecodeUtf8(s, pos);
    ++n;
  }
  return n;
}

std::size_t ByteOffsetOfChar(std::string_view s, std::size_t chars) {
  std::size_t pos = 0;
  // Asking for more characters than there are stops at s.size().
  for (std::size_t i = 0; i < chars && pos < s.size(); ++i) DecodeUtf8(s, pos);
  return pos;
}

// The index is 1-based and 0 is treated as 1. Example: Copy("привет", 2, 3) gives "рив". A count
// past the end is cut short, and an index past the end gives an empty string.
std::string Copy(std::string_view s, std::size_t index, std::size_t count) {
  if (index < 1) index = 1;
  const std::size_t begin = ByteOffsetOfChar(s, index - 1);
  std::size_t end = begin;
  for (std::size_t i = 0; i < count && end < s.size(); ++i) DecodeUtf8(s, end);
  return std::string(s.substr(begin, end - begin));
}

std::size_t Pos(std::string_view needle, std::string_view s) {
  // Returns a 1-based character position, and 0 for an empty needle or no match.
  if (needle.empty()) return 0;
  const std::size_t at = s.find(needle);
  if (at == std::string_view::npos) return 0;
  // The byte search is converted to characters. Example: "б" in "аб" is found at byte 2, and one
  // character precedes it, so Pos returns 2.
  return Length(s.substr(0, at)) + 1;
}

char32_t UpperChar(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  // Latin-1 à–þ except ÷ (0xF7) move down by 0x20, and ÿ moves to Ÿ (0x178), outside Latin-1.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;           // Latin-1
  if (c == 0xFF) return 0x178;                                         // ÿ
  if (c >= 0x100 && c <= 0x17F) {                                     // Latin Extended-A
    // In Latin Extended-A, 0x139–0x148 and 0x179–0x17E pair odd capitals with even small letters,
    // so ł (0x142) gives Ł (0x141). Elsewhere even is the capital, so ą (0x105) gives Ą (0x104).
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c % 2 == 1) ? c - 1 : c;
  }
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;                      // а..я
  // ѐ–џ map to Ѐ–Џ, so ё (0x451) gives Ё (0x401).
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;                      // ё, ђ, є, і, ї, ў, ...
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF))      // ґ and other pairs
    return (c % 2 == 1) ? c - 1 : c;
  return c;
}

char32_t LowerChar(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  // Latin-1 À–Þ except × (0xD7) move up by 0x20.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F) {
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    // İ (0x130) has no small letter in this block and stays as it is.
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c % 2 == 0) ? c + 1 : c;
  }
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) return (c % 2 == 0) ? c + 1 : c;
  return c;
}

// Through lambdas rather than function pointers, so that the per-character
// map is inlined into the loop.
std::string UpperCase(std::string_view s) { return MapCase(s, [](char32_t c) { return UpperChar(c); }); }
std::string LowerCase(std::string_view s) { return MapCase(s, [](char32_t c) { return LowerChar(c); }); }

namespace {

// Sort weight of an upper-case code point: code point order, except that the
// Cyrillic letters outside А..Я sit after their base letter (Ё after Е, not
// before А), as a Russian reader expects.
std::uint32_t SortWeight(char32_t c) {
  switch (c) {
    // Weights are the code point times 4, which leaves three slots after each letter. Ё gets 0x415
    // × 4 + 1, between Е (0x415 × 4) and Ж (0x416 × 4).
    case 0x401: return 0x415 * 4 + 1;  // Ё
    case 0x404: return 0x415 * 4 + 2;  // Є
    case 0x490: return 0x413 * 4 + 1;  // Ґ
    case 0x406: return 0x418 * 4 + 1;  // І
    case 0x407: return 0x418 * 4 + 2;  // Ї
    case 0x40E: return 0x423 * 4 + 1;  // Ў
    default: return static_cast<std::uint32_t>(c) * 4;
  }
}

}  // namespace

// Compares without case, through UpperChar and then SortWeight. When one text is a prefix of the
// other, the shorter sorts first, so "абв" against "АБ" gives 1.
int CompareText(std::string_view a, std::string_view b) {
  std::size_t pa = 0;
  std::size_t pb = 0;
  while (pa < a.size() && pb < b.size()) {
    const std::uint32_t ca = SortWeight(UpperChar(DecodeUtf8(a, pa)));
    const std::uint32_t cb = SortWeight(UpperChar(DecodeUtf8(b, pb)));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (pa < a.size()) return 1;
  if (pb < b.size()) return -1;
  return 0;
}

// Equal ignoring case, so "Ёлка" and "ЁЛКА" are the same text.
bool SameText(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

std::string TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return std::string(s);
}

std::string TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

namespace {

// Where the ASCII `pattern` first occurs in `s` from `pos` on, letters
// compared ignoring case; npos when nowhere. Candidates are found with memchr
// on the pattern's first byte that has no other case (or on its first letter
// in either case), so most of the text is never compared byte by byte.
std::size_t FindAsciiText(std::string_view s, std::string_view pattern, std::size_t pos) {
  // fold upper-cases ASCII letters only and leaves every other byte alone.
  const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  const auto letter = [&](char c) { return fold(c) >= 'A' && fold(c) <= 'Z'; };
  std::size_t anchor = 0;
  while (anchor < pattern.size() && letter(pattern[anchor])) ++anchor;
  // The anchor is the first non-letter of the pattern, found with one search. A pattern of letters
  // only anchors on its first letter and searches for both cases: "ab_c" anchors on '_' at 2, and
  // "abc" on 'a' and 'A'.
  if (anchor == pattern.size()) anchor = 0;
  const char upper = fold(pattern[anchor]);
  const char lower = letter(upper) ? static_cast<char>(upper + 32) : upper;
  // Starting at pos + anchor keeps at - anchor from falling below pos.
  for (std::size_t i = pos + anchor; i < s.size();) {
    std::size_t at = s.find(upper, i);
    // npos is the largest size_t, so min keeps whichever case occurs first.
    if (lower != upper) at = std::min(at, s.find(lower, i));
    if (at == std::string_view::npos) break;
    const std::size_t start = at - anchor;
    if (start + pattern.size() <= s.size() &&
        std::equal(pattern.begin(), pattern.end(), s.begin() + static_cast<std::ptrdiff_t>(start),
                   [&](char a, char b) { return fold(a) == fold(b); }))
      return start;
    i = at + 1;
  }
  return std::string_view::npos;
}

}  // namespace

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to, bool ignoreCase) {
  // An empty pattern returns s unchanged.
  if (from.empty()) return std::string(s);
  std::string out;
  if (!ignoreCase) {
    std::size_t start = 0;
    // Matches are taken left to right without overlapping: "aaa" with "aa" replaced by "X" gives
    // "Xa".
    for (std::size_t at = s.find(from); at != std::string_view::npos; at = s.find(from, start)) {
      out.append(s.substr(start, at - start)).append(to);
      start = at + from.size();
    }
    out.append(s.substr(start));
    return out;
  }
  // An ASCII pattern is matched on the bytes: no other character has an ASCII
  // capital, and no byte of a longer UTF-8 sequence is ASCII, so this finds
  // what the code point comparison below would, without decoding the text.
  if (std::all_of(from.begin(), from.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::size_t copied = 0;
    for (std::size_t at = FindAsciiText(s, from, 0); at != std::string_view::npos;
         at = FindAsciiText(s, from, copied)) {
      out.append(s.substr(copied, at - copied)).append(to);
      copied = at + from.size();
    }
    out.append(s.substr(copied));
    return out;
  }
  // Compare code point by code point, so a match never depends on the byte
  // length of either case.
  std::vector<std::size_t> offsets;
  // An invalid byte becomes one U+FFFD code point here, but the output copies bytes from s through
  // offsets, so the text outside matches keeps its original bytes.
  const auto text = UpperCodePoints(s, &offsets);
  const auto pattern = UpperCodePoints(from);
  std::size_t i = 0;
  std::size_t copied = 0;
  while (i + pattern.size() <= text.size()) {
    if (std::equal(pattern.begin(), pattern.end(), text.begin() + static_cast<std::ptrdiff_t>(i))) {
      out.append(s.substr(copied, offsets[i] - copied)).append(to);
      i += pattern.size();
      // offsets has text.size() + 1 entries, so offsets[i] holds even when the match ends the
      // text.
      copied = offsets[i];
    } else {
      ++i;
    }
  }
  out.append(s.substr(copied));
  return out;
}

std::optional<std::int64_t> TryStrToInt64(std::string_view s) {
  s = TrimView(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Requiring a digit right after the sign rejects "+-5", "- 5" and a lone sign.
  if (s.empty() || !IsDigit(s.front())) return std::nullopt;
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    // This admits exactly one more negative value: "-9223372036854775808" gives the int64 minimum.
    // A magnitude past 2^64 has already failed in from_chars.
    if (magnitude > kMax + 1) return std::nullopt;
    return magnitude == kMax + 1 ? std::numeric_limits<std::int64_t>::min()
                                 : -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > kMax) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

int StrToIntDef(std::string_view s, int def) {
  auto v = TryStrToInt64(s);
  // A parse failure or a value outside int gives def: "3000000000" returns def.
  if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return def;
  return static_cast<int>(*v);
}

// Reads leading digits after blanks and an optional sign, and ignores the rest: "12abc" gives 12,
// while "abc" and "-" give 0.
std::int64_t LeadingInt(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Saturate rather than wrap on absurdly long digit runs.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t v = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    const int d = s[i] - '0';
    // v > (kMax - d) / 10 means v × 10 + d would exceed kMax, so v sticks at kMax. A negative
    // overflow gives -kMax, not the int64 minimum.
    v = (v > (kMax - d) / 10) ? kMax : v * 10 + d;
  }
  return negative ? -v : v;
}

std::optional<double> TryStrToFloat(std::string_view s, char decimal) {
  s = TrimView(s);
  // Check the shape ourselves: from_chars would also take "inf", "nan" and hex.
  std::string text;
  text.reserve(s.size());
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') text.push_back('-');
    ++i;
  }
  std::size_t digits = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i, ++digits) text.push_back(s[i]);
  // Either the given separator or '.' is accepted and rewritten as '.' for from_chars. With ',' as
  // the separator, "1,5" gives 1.5.
  if (i < s.size() && (s[i] == decimal || s[i] == '.')) {
    text.push_back('.');
    for (++i; i < s.size() && IsDigit(s[i]); ++i, ++digits) text.push_back(s[i]);
  }
  // "1." and ".5" pass; "." and "" have no digits and fail.
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    text.push_back('e');
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) text.push_back(s[i++]);
    std::size_t expDigits = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i, ++expDigits) text.push_back(s[i]);
    // "1e" fails, while "1e5" and "1e-5" pass.
    if (expDigits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // A value out of double range, such as "1e400", fails here.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

double StrToFloatDef(std::string_view s, double def, char decimal) {
  return TryStrToFloat(s, decimal).value_or(def);
}

std::string IntToStr(std::int64_t v) { return std::to_string(v); }

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t at = pos;
    auto c = DecodeStrict(s, pos);
    // Throws on the first invalid byte, naming it in hex with its 1-based byte position: "a\xFF"
    // reports byte 0xFF at byte 2.
    if (!c) throw std::runtime_error("Invalid UTF-8 byte 0x" + [&] {
      constexpr char hex[] = "0123456789ABCDEF";
      const auto b = static_cast<unsigned char>(s[at]);
      return std::string{hex[b >> 4], hex[b & 15]};
    }() + " at byte " + std::to_string(at + 1));
    if (*c < 0x10000) {
      out.push_back(static_cast<char16_t>(*c));
    } else {
      // Code points above U+FFFF become surrogate pairs: U+1F600 gives v = 0xF600, so D83D then
      // DE00.
      const char32_t v = *c - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // A high surrogate combines only with a low one right after it; any other surrogate goes to
    // AppendUtf8 alone.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, c);  // a lone surrogate becomes U+FFFD
  }
  return out;
}

}  // namespace vesk::rtl
