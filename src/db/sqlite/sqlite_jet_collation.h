#pragma once

// Jet's general text order as an SQLite collation: letter case ignored for
// Latin and Cyrillic, Ё a letter of its own right after Е (ё equal to Ё),
// Latin before Cyrillic, other characters by code point. Text columns created
// through the Jet translation declare it, so comparisons, ORDER BY, GROUP BY,
// DISTINCT, MIN/MAX and the columns' indexes all use it.

#include <sqlite3.h>

#include <string_view>

namespace vesk::db {

// The weight of one character in that order (equal weights: equal letters).
char32_t JetTextWeight(char32_t c);
// The same for an ASCII character, inline for the loops that fold texts.
inline char32_t JetAsciiWeight(unsigned char c) { return (c >= 'a' && c <= 'z' ? c - 32u : c) * 2u; }

// <0, 0, >0 as `a` sorts before, with or after `b` (UTF-8 texts).
int JetCompareText(std::string_view a, std::string_view b);

// Registers the collation under kJetCollation's name.
void RegisterJetCollation(sqlite3* db);

}  // namespace vesk::db
