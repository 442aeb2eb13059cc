#pragma once

// The tokens of a Jet statement. Jet reads "..." as a text literal (like
// '...'), [...] and `...` as names, #...# as a date-time literal; comments
// (-- and /* */, which SQLite allows) are skipped.

#include <cstddef>
#include <string_view>
#include <vector>

namespace vesk::db {

enum class JetTokenKind {
  End,        // after the last token
  Word,       // a name or keyword: letters, digits, '_', '$', any non-ASCII letter
  Name,       // [name] or `name`
  Text,       // 'text' or "text"
  Number,     // 12, 1.5, .5, 1e-3
  Date,       // #...#
  Parameter,  // ?, ?3, :name, @name
  Symbol,     // an operator or punctuation: <= >= <> != == || and single characters
};

struct JetToken {
  JetTokenKind kind = JetTokenKind::End;
  std::string_view text;   // as written, quotes included
  std::size_t offset = 0;  // in the statement
};

// `text` equals the lower-case ASCII `word`, letter case ignored; keywords
// are ASCII, so no allocation or decoding is needed.
inline bool SameWord(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// The tokens of `sql`, ended by one End token. DbError(Statement) for an
// unterminated literal, name or comment.
std::vector<JetToken> LexJet(std::string_view sql);

}  // namespace vesk::db
