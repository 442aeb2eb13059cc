#pragma once

// Jet (Access) statements on SQLite. Most of the dialect runs as it is
// ([name] identifiers, True/False, IIf) or through registered functions; what
// SQLite parses differently is string concatenation: Jet joins texts with '&'
// and with '+' between texts, where SQLite's '&' is a bitwise AND and '+' adds
// numbers, so 'a'+Chr(10)+'b' would silently become 0.

#include <string>
#include <string_view>

namespace vesk::db {

// Rewrites, outside literals, identifiers and comments:
// - every '&' to '||';
// - a '+' to '||' when a string literal or a Chr(...) call stands on either
//   side of it ('a'+Chr(10)+'b', name+' '+surname);
// - the functions Left( and Right( to "Left"( and "Right"(, since SQLite's
//   parser takes LEFT and RIGHT for join words.
// A '+' between other operands (numbers, columns, DateValue(..)+TimeValue(..))
// stays an addition. Returns the text unchanged when there is nothing to do.
std::string TranslateJetSql(std::string_view sql);

}  // namespace vesk::db
