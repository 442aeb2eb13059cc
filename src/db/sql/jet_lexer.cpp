/*
 * Splits a Jet statement into tokens in one left-to-right pass, each token keeping its kind, its
 * text as written and its byte offset, with one End token appended. Quoted texts, bracketed names
 * and comments are measured by SqlSectionEnd, and comments and blanks produce no token. Date
 * literals, numbers, blob literals, words, parameters and one- or two-character symbols are told
 * apart by their first character.
 */
#include "db/sql/jet_lexer.h"

#include <optional>
#include <string>

#include "db/db_error.h"
#include "db/sql/sql_text.h"

namespace vesk::db {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Every byte from 0x80 up counts, so each byte of a multi-byte UTF-8 character stays inside the
  // word.
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || IsDigit(c) || c == '_' || c == '$' || u >= 0x80;
}
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

[[noreturn]] void Unterminated(std::string_view sql, std::size_t at) {
  // The message quotes at most 40 characters from where the literal starts, fewer near the end.
  throw DbError(ErrorCategory::Statement,
                "Unterminated literal, name or comment at: " + std::string(sql.substr(at, 40)));
}

}  // namespace

std::vector<JetToken> LexJet(std::string_view sql) {
  std::vector<JetToken> tokens;
  // Only a capacity guess; the vector grows past it as needed.
  tokens.reserve(sql.size() / 4 + 2);
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    JetTokenKind kind = JetTokenKind::Symbol;
    const bool maySection = c == '\'' || c == '"' || c == '`' || c == '[' || c == '-' || c == '/';
    // An empty optional means the section never closes; an end equal to `i` means no section
    // starts here, so a lone '-' or '/' falls through to the symbol case.
    if (const auto end = maySection ? SqlSectionEnd(sql, i) : std::optional<std::size_t>(i); !end) {
      Unterminated(sql, i);
    } else if (*end != i) {
      i = *end;
      if (c == '-' || c == '/') continue;  // a comment
      kind = (c == '\'' || c == '"') ? JetTokenKind::Text : JetTokenKind::Name;
    } else if (c == '#') {
      // The date runs to the next '#' whatever lies between; its content is checked only when the
      // literal is parsed.
      const std::size_t close = sql.find('#', i + 1);
      if (close == std::string_view::npos) Unterminated(sql, i);
      i = close + 1;
      kind = JetTokenKind::Date;
    } else if (IsDigit(c) || (c == '.' && i + 1 < sql.size() && IsDigit(sql[i + 1]))) {
      while (i < sql.size() && (IsDigit(sql[i]) || sql[i] == '.')) ++i;
      // An exponent is taken only when a digit follows 'e' (after an optional sign), so in "1e"
      // the number is "1" and "e" becomes the next word; "1.2.3" is read as one number.
      if (i < sql.size() && (sql[i] == 'e' || sql[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < sql.size() && (sql[j] == '+' || sql[j] == '-')) ++j;
        if (j < sql.size() && IsDigit(sql[j])) {
          i = j;
          while (i < sql.size() && IsDigit(sql[i])) ++i;
        }
      }
      kind = JetTokenKind::Number;
    } else if ((c == 'x' || c == 'X') && i + 1 < sql.size() && sql[i + 1] == '\'') {
      // x'00ff': the engine's blob literal, taken whole as a value.
      const auto blobEnd = SqlSectionEnd(sql, i + 1);
      if (!blobEnd) Unterminated(sql, i);
      i = *blobEnd;
      kind = JetTokenKind::Number;
    } else if (IsWordChar(c)) {
      while (i < sql.size() && IsWordChar(sql[i])) ++i;
      kind = JetTokenKind::Word;
    } else if (c == '?' || ((c == ':' || c == '@') && i + 1 < sql.size() && IsWordChar(sql[i + 1]))) {
      ++i;
      while (i < sql.size() && IsWordChar(sql[i])) ++i;
      kind = JetTokenKind::Parameter;
    } else {
      ++i;
      if (i < sql.size()) {
        const char n = sql[i];
        // Only these pairs join into one symbol; any other character is a one-character symbol.
        if ((c == '<' && (n == '=' || n == '>')) || (c == '>' && n == '=') || (c == '!' && n == '=') ||
            (c == '=' && n == '=') || (c == '|' && n == '|'))
          ++i;
      }
    }
    tokens.push_back({kind, sql.substr(start, i - start), start});
  }
  // The End token sits at the statement's length, so a position after the last token is always
  // readable.
  tokens.push_back({JetTokenKind::End, {}, sql.size()});
  return tokens;
}

}  // namespace vesk::db
