#include "db/cursor/select_source.h"

#include <cctype>

#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

struct Token {
  enum Kind { Word, Name, Punct, Other } kind;
  std::string text;  // a word or name without its quotes; the punctuation itself
};

bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

// Splits into words, quoted names, punctuation and other tokens (literals,
// numbers, operators); comments are dropped. nullopt on an unterminated quote.
std::optional<std::vector<Token>> Tokenize(std::string_view s) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (const auto end = SqlSectionEnd(s, i); !end || *end != i) {
      if (!end) return std::nullopt;
      if (c != '-' && c != '/')
        out.push_back({c == '\'' ? Token::Other : Token::Name, UnquoteSqlSection(s.substr(i, *end - i))});
      i = *end;
    } else if (IsWordChar(c)) {
      std::size_t j = i;
      while (j < s.size() && IsWordChar(static_cast<unsigned char>(s[j]))) ++j;
      const bool number = std::isdigit(c) != 0;
      out.push_back({number ? Token::Other : Token::Word, std::string(s.substr(i, j - i))});
      i = j;
    } else if (c == ',' || c == '.' || c == '(' || c == ')' || c == '*' || c == ';') {
      out.push_back({Token::Punct, std::string(1, static_cast<char>(c))});
      ++i;
    } else {
      out.push_back({Token::Other, std::string(1, static_cast<char>(c))});
      ++i;
    }
  }
  return out;
}

bool IsWord(const Token& t, std::string_view word) { return t.kind == Token::Word && rtl::SameText(t.text, word); }
bool IsPunct(const Token& t, char p) { return t.kind == Token::Punct && t.text.size() == 1 && t.text[0] == p; }
bool IsName(const Token& t) { return t.kind == Token::Word || t.kind == Token::Name; }

// One select item: "*", "q.*", "c", "q.c", each optionally with "[AS] alias".
SelectItem ReadItem(const std::vector<Token>& t) {
  std::size_t n = t.size();
  // Drop an alias: "... AS x" or a trailing name after a complete item.
  if (n >= 2 && IsName(t[n - 1]) && IsWord(t[n - 2], "AS")) n -= 2;
  if (n == 1 && IsPunct(t[0], '*')) return {true, {}};
  if (n == 3 && IsName(t[0]) && IsPunct(t[1], '.') && IsPunct(t[2], '*')) return {true, {}};
  if (n >= 1 && IsName(t[0])) {
    // c, c alias, q.c, q.c alias
    std::size_t k = 1;
    std::string column = t[0].text;
    if (n >= 3 && IsPunct(t[1], '.') && IsName(t[2])) {
      column = t[2].text;
      k = 3;
    }
    if (n == k || (n == k + 1 && IsName(t[k]) && n == t.size())) return {false, column};
  }
  return {false, {}};
}

}  // namespace

std::optional<SingleTableSelect> ParseSingleTableSelect(std::string_view sql) {
  const auto tokens = Tokenize(sql);
  if (!tokens || tokens->empty() || !IsWord((*tokens)[0], "SELECT")) return std::nullopt;
  const std::vector<Token>& t = *tokens;
  std::size_t i = 1;
  if (i < t.size() && (IsWord(t[i], "DISTINCT") || IsWord(t[i], "ALL"))) ++i;
  if (i + 1 < t.size() && IsWord(t[i], "TOP") && t[i + 1].kind == Token::Other) i += 2;

  // The items, split at commas outside parentheses, up to FROM.
  SingleTableSelect result;
  std::vector<Token> item;
  int depth = 0;
  for (;; ++i) {
    if (i >= t.size()) return std::nullopt;
    const Token& tok = t[i];
    if (depth == 0 && (IsWord(tok, "FROM") || IsPunct(tok, ','))) {
      if (item.empty()) return std::nullopt;
      result.items.push_back(ReadItem(item));
      item.clear();
      if (IsWord(tok, "FROM")) break;
      continue;
    }
    if (IsPunct(tok, '(')) ++depth;
    if (IsPunct(tok, ')') && --depth < 0) return std::nullopt;
    item.push_back(tok);
  }

  // FROM name[.name] [[AS] alias], then the end or a clause keyword.
  ++i;
  if (i >= t.size() || !IsName(t[i])) return std::nullopt;
  result.table = t[i].text;
  ++i;
  if (i + 1 < t.size() && IsPunct(t[i], '.') && IsName(t[i + 1])) {
    result.table = t[i + 1].text;
    i += 2;
  }
  if (i < t.size() && IsWord(t[i], "AS")) ++i;
  static constexpr std::string_view kClauses[] = {"WHERE", "GROUP", "ORDER", "HAVING", "LIMIT", "OFFSET", "FOR"};
  auto isClause = [&](const Token& tok) {
    for (std::string_view w : kClauses)
      if (IsWord(tok, w)) return true;
    return false;
  };
  if (i < t.size() && IsName(t[i]) && !isClause(t[i]) && !IsWord(t[i], "JOIN") && !IsWord(t[i], "INNER") &&
      !IsWord(t[i], "LEFT") && !IsWord(t[i], "RIGHT") && !IsWord(t[i], "CROSS") && !IsWord(t[i], "NATURAL") &&
      !IsWord(t[i], "FULL") && !IsWord(t[i], "UNION"))
    ++i;  // the alias
  if (i < t.size() && !isClause(t[i]) && !IsPunct(t[i], ';')) return std::nullopt;
  // No second table or result anywhere after the FROM.
  for (std::size_t j = i; j < t.size(); ++j)
    if (IsWord(t[j], "UNION") || IsWord(t[j], "JOIN") || IsWord(t[j], "INTERSECT") || IsWord(t[j], "EXCEPT"))
      return std::nullopt;
  return result;
}

}  // namespace vesk::db
