#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vesk::db {

// One past the end of the quoted name or literal ('...', "...", `...`, [...];
// a doubled closing quote stands for itself) or the comment (-- to the end of
// the line, /* ... */) that starts at s[i]; `i` when none starts there;
// nullopt when it is not terminated. The one SQL lexing rule of the library.
std::optional<std::size_t> SqlSectionEnd(std::string_view s, std::size_t i);

// The text inside a quoted section from SqlSectionEnd, quotes removed and
// doubled quotes undoubled.
std::string UnquoteSqlSection(std::string_view section);

// A text as an SQL string literal: between single quotes, each quote doubled.
// The one way outside text enters a statement as a value.
std::string QuoteText(std::string_view text);

// The "%f" text (six decimals, decimal point) when it reads back as the same
// double, as the workstations have always written; otherwise the shortest text
// that does (1e-07, 123456789.12345679). ConvertError for NaN and infinities,
// which no SQL literal carries.
void AppendFloatLiteral(std::string& out, double value);

// A name between backquotes, each backquote doubled: how names reach SQLite
// (Jet reads "..." as a text literal, so double quotes cannot serve).
std::string BacktickQuoted(std::string_view name);

// Checks a table or column name that comes from a caller before it enters a
// statement: letters (Latin or Cyrillic), digits and "_", optionally in
// brackets. Throws std::invalid_argument naming the offending text.
const std::string& CheckIdentifier(const std::string& name);

}  // namespace vesk::db
