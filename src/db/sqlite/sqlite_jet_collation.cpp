/*
 * Implements Jet's text order as per-character weights and a UTF-8 comparison, and registers it as
 * an SQLite collation. JetCompareText skips the shared byte prefix, then weighs character by
 * character, using inline paths for ASCII pairs and two-byte Cyrillic pairs and NextChar plus
 * JetTextWeight for the rest; Collate only adapts it to SQLite's callback.
 */
#include "db/sqlite/sqlite_jet_collation.h"

#include <algorithm>
#include <string>

#include "db/sql/jet_sqlite_printer.h"
#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

// Decodes one UTF-8 character; a stray byte stands for itself.
char32_t NextChar(const unsigned char* s, std::size_t size, std::size_t& i) {
  const unsigned char c = s[i];
  if (c < 0x80) {
    ++i;
    return c;
  }
  // Two-byte sequences are decoded here without a call; longer ones go to rtl::DecodeUtf8, which
  // advances the index itself.
  if ((c & 0xE0) == 0xC0 && i + 1 < size && (s[i + 1] & 0xC0) == 0x80) {
    const char32_t r = (static_cast<char32_t>(c & 0x1F) << 6) | (s[i + 1] & 0x3F);
    i += 2;
    return r;
  }
  std::size_t pos = i;
  const char32_t r = rtl::DecodeUtf8(std::string_view(reinterpret_cast<const char*>(s), size), pos);
  i = pos;
  return r;
}

int Collate(void*, int n1, const void* p1, int n2, const void* p2) {
  return JetCompareText(std::string_view(static_cast<const char*>(p1), static_cast<std::size_t>(n1)),
                        std::string_view(static_cast<const char*>(p2), static_cast<std::size_t>(n2)));
}

}  // namespace

char32_t JetTextWeight(char32_t c) {
  if (c < 0x80) return JetAsciiWeight(static_cast<unsigned char>(c));
  // Weights are code points doubled, so the odd value after each stays free: Е weighs 0x415*2 =
  // 0x82A, Ё and ё take 0x82B, Ж weighs 0x82C.
  if (c == 0x401 || c == 0x451) return 0x415 * 2 + 1;  // Ё, ё: right after Е
  if (c >= 0x430 && c <= 0x44F) return (c - 0x20) * 2;
  if (c >= 0x450 && c <= 0x45F) return (c - 0x50) * 2;
  return rtl::UpperChar(c) * 2;
}

int JetCompareText(std::string_view a, std::string_view b) {
  const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
  const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
  // Equal bytes are equal characters: skip the common start, then step back
  // to the first byte of the character where the texts part.
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < common && pa[i] == pb[i]) ++i;
  // One text is a prefix of the other, so the shorter sorts first: "ab" before "abc".
  if (i == common) return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  while (i > 0 && (pa[i] & 0xC0) == 0x80) --i;
  std::size_t j = i;
  while (i < a.size() && j < b.size()) {
    const unsigned char ca = pa[i], cb = pb[j];
    if (ca < 0x80 && cb < 0x80) {  // the common case: two ASCII characters
      if (ca != cb) {
        // Only a..z fold; the difference is returned as is, so only its sign counts.
        const int fa = ca >= 'a' && ca <= 'z' ? ca - 32 : ca;
        const int fb = cb >= 'a' && cb <= 'z' ? cb - 32 : cb;
        if (fa != fb) return fa - fb;
      }
      ++i;
      ++j;
      continue;
    }
    // The byte required after each lead keeps the reads of pa[i+1] and pb[j+1] inside the texts.
    if (i + 1 < a.size() && j + 1 < b.size() && (ca == 0xD0 || ca == 0xD1) && (cb == 0xD0 || cb == 0xD1)) {
      // Two Cyrillic letters (U+0400..U+047F), the other common case.
      const char32_t wa = JetTextWeight((static_cast<char32_t>(ca & 0x1F) << 6) | (pa[i + 1] & 0x3F));
      const char32_t wb = JetTextWeight((static_cast<char32_t>(cb & 0x1F) << 6) | (pb[j + 1] & 0x3F));
      if (wa != wb) return wa < wb ? -1 : 1;
      i += 2;
      j += 2;
      continue;
    }
    const char32_t wa = JetTextWeight(NextChar(pa, a.size(), i));
    const char32_t wb = JetTextWeight(NextChar(pb, b.size(), j));
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  // All compared characters were equal, so leftover characters put the longer text after.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

void RegisterJetCollation(sqlite3* db) {
  const std::string name(kJetCollation);
  // The std::string copy gives SQLite a NUL-terminated name; the collation keeps no state, so it
  // has no user data or destructor.
  sqlite3_create_collation_v2(db, name.c_str(), SQLITE_UTF8, nullptr, Collate, nullptr);
}

}  // namespace vesk::db
