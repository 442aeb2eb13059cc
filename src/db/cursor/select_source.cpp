#include "db/cursor/select_source.h"

#include <algorithm>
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

bool IsAny(const Token& t, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (IsWord(t, w)) return true;
  return false;
}

bool IsClause(const Token& t) { return IsAny(t, {"WHERE", "GROUP", "ORDER", "HAVING", "LIMIT", "OFFSET", "FOR", "WINDOW"}); }
bool IsJoinWord(const Token& t) { return IsAny(t, {"JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL", "OUTER"}); }
bool IsSetOperator(const Token& t) { return IsAny(t, {"UNION", "INTERSECT", "EXCEPT"}); }
// Where a FROM source ends: the next source, a clause, the end of the statement.
bool EndsSource(const Token& t) {
  return IsClause(t) || IsJoinWord(t) || IsSetOperator(t) || IsPunct(t, ',') || IsPunct(t, ';') ||
         IsAny(t, {"ON", "USING"});
}

// One select item: "*", "q.*", "c", "q.c", each optionally with "[AS] alias".
SelectItem ReadItem(const std::vector<Token>& t) {
  std::size_t n = t.size();
  // Drop an alias: "... AS x" or a trailing name after a complete item.
  if (n >= 2 && IsName(t[n - 1]) && IsWord(t[n - 2], "AS")) n -= 2;
  if (n == 1 && IsPunct(t[0], '*')) return {true, {}, {}};
  if (n == 3 && IsName(t[0]) && IsPunct(t[1], '.') && IsPunct(t[2], '*')) return {true, t[0].text, {}};
  if (n >= 1 && IsName(t[0])) {
    // c, c alias, q.c, q.c alias
    std::size_t k = 1;
    std::string qualifier;
    std::string column = t[0].text;
    if (n >= 3 && IsPunct(t[1], '.') && IsName(t[2])) {
      qualifier = t[0].text;
      column = t[2].text;
      k = 3;
    }
    if (n == k || (n == k + 1 && IsName(t[k]) && n == t.size())) return {false, qualifier, column};
  }
  return {false, {}, {}};
}

// The source at t[i] ("[s.]t [[AS] a]" or "(subquery) [[AS] a]"); moves `i`
// past it. nullopt when it is neither.
std::optional<FromSource> ReadSource(const std::vector<Token>& t, std::size_t& i) {
  FromSource source;
  if (i < t.size() && IsPunct(t[i], '(')) {
    int depth = 0;
    for (; i < t.size(); ++i) {
      if (IsPunct(t[i], '(')) ++depth;
      if (IsPunct(t[i], ')') && --depth == 0) break;
      if (IsName(t[i])) source.mentions.push_back(t[i].text);
    }
    if (i >= t.size()) return std::nullopt;
    ++i;
  } else {
    if (i >= t.size() || !IsName(t[i]) || EndsSource(t[i])) return std::nullopt;
    source.table = t[i++].text;
    // schema.table, or catalog.schema.table (the catalog is left to the engine)
    while (i + 1 < t.size() && IsPunct(t[i], '.') && IsName(t[i + 1])) {
      source.schema = std::move(source.table);
      source.table = t[i + 1].text;
      i += 2;
    }
  }
  if (i < t.size() && IsWord(t[i], "AS")) {
    if (++i >= t.size() || !IsName(t[i])) return std::nullopt;
    source.alias = t[i++].text;
  } else if (i < t.size() && IsName(t[i]) && !EndsSource(t[i])) {
    source.alias = t[i++].text;
  }
  return source;
}

}  // namespace

std::optional<SelectShape> ParseSelectShape(std::string_view sql) {
  const auto tokens = Tokenize(sql);
  if (!tokens || tokens->empty() || !IsWord((*tokens)[0], "SELECT")) return std::nullopt;
  const std::vector<Token>& t = *tokens;
  std::size_t i = 1;
  if (i < t.size() && (IsWord(t[i], "DISTINCT") || IsWord(t[i], "ALL"))) ++i;
  if (i + 1 < t.size() && IsWord(t[i], "TOP") && t[i + 1].kind == Token::Other) i += 2;

  // The items, split at commas outside parentheses, up to FROM.
  SelectShape result;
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

  // The sources, each followed by its join condition, up to a clause or the end.
  ++i;
  for (;;) {
    auto source = ReadSource(t, i);
    if (!source) return std::nullopt;
    result.sources.push_back(std::move(*source));
    if (i < t.size() && (IsWord(t[i], "ON") || IsWord(t[i], "USING"))) {
      depth = 0;
      for (++i; i < t.size(); ++i) {
        if (IsPunct(t[i], '(')) ++depth;
        if (IsPunct(t[i], ')') && --depth < 0) return std::nullopt;
        if (depth == 0 && EndsSource(t[i])) break;
      }
    }
    if (i >= t.size() || IsPunct(t[i], ';') || IsClause(t[i])) break;
    if (IsPunct(t[i], ',')) {
      ++i;
      continue;
    }
    if (!IsJoinWord(t[i])) return std::nullopt;
    while (i < t.size() && IsJoinWord(t[i]) && !IsWord(t[i], "JOIN")) ++i;
    if (i >= t.size() || !IsWord(t[i], "JOIN")) return std::nullopt;
    ++i;
  }
  // A compound select takes its columns from more than this FROM.
  depth = 0;
  for (; i < t.size(); ++i) {
    if (IsPunct(t[i], '(')) ++depth;
    if (IsPunct(t[i], ')')) --depth;
    if (depth == 0 && IsSetOperator(t[i])) return std::nullopt;
  }
  return result;
}

std::optional<SingleTableSelect> ParseSingleTableSelect(std::string_view sql) {
  auto shape = ParseSelectShape(sql);
  if (!shape || shape->sources.size() != 1 || shape->sources[0].table.empty()) return std::nullopt;
  // No second table or result anywhere after the FROM, subqueries included.
  const auto tokens = Tokenize(sql);
  bool afterFrom = false;
  for (const Token& tok : *tokens) {
    if (IsWord(tok, "FROM")) afterFrom = true;
    if (afterFrom && (IsWord(tok, "JOIN") || IsSetOperator(tok))) return std::nullopt;
  }
  return SingleTableSelect{shape->sources[0].schema, shape->sources[0].table, std::move(shape->items)};
}

std::size_t CountNameOccurrences(std::string_view sql, std::string_view name) {
  const auto tokens = Tokenize(sql);
  if (!tokens) return 0;
  return static_cast<std::size_t>(std::count_if(tokens->begin(), tokens->end(), [&](const Token& t) {
    return IsName(t) && rtl::SameText(t.text, name);
  }));
}

}  // namespace vesk::db
