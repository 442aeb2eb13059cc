#include "db/sql/jet_sql.h"

#include <cctype>
#include <vector>

#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

enum class TokenKind { Space, Literal, Identifier, Word, Function, OpenParen, CloseParen, Plus, Amp, Other };

struct Token {
  TokenKind kind;
  std::size_t begin, end;
  bool chrCall = false;  // Word "Chr" followed by '(' / the ')' that closes such a call
};

bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

std::vector<Token> Tokenise(std::string_view s) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t start = i;
    TokenKind kind = TokenKind::Other;
    if (std::isspace(c)) {
      while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      kind = TokenKind::Space;
    } else if (const std::size_t end = SqlSectionEnd(s, i).value_or(s.size()); end != i) {
      kind = c == '\'' ? TokenKind::Literal : (c == '-' || c == '/') ? TokenKind::Space : TokenKind::Identifier;
      i = end;
    } else if (IsWordChar(c)) {
      while (i < s.size() && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
      kind = TokenKind::Word;
    } else {
      ++i;
      kind = c == '(' ? TokenKind::OpenParen
             : c == ')' ? TokenKind::CloseParen
             : c == '+' ? TokenKind::Plus
             : c == '&' ? TokenKind::Amp
                        : TokenKind::Other;
    }
    tokens.push_back({kind, start, i});
  }
  return tokens;
}

bool MayNeedTranslation(std::string_view sql) {
  if (sql.find_first_of("+&") != std::string_view::npos) return true;
  const std::string upper = rtl::UpperCase(sql);
  return upper.find("LEFT") != std::string::npos || upper.find("RIGHT") != std::string::npos ||
         upper.find("MEMO") != std::string::npos;
}

bool IsTextOperand(const Token& t) {
  return t.kind == TokenKind::Literal || (t.kind == TokenKind::CloseParen && t.chrCall) ||
         (t.kind == TokenKind::Word && t.chrCall);
}

}  // namespace

std::string TranslateJetSql(std::string_view sql) {
  if (!MayNeedTranslation(sql)) return std::string(sql);
  std::vector<Token> tokens = Tokenise(sql);

  // Mark Chr( ... ) calls (the word and its closing parenthesis) and the
  // Left( and Right( calls.
  std::vector<bool> openIsChr;
  int lastWord = -1;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    Token& t = tokens[k];
    if (t.kind == TokenKind::Space) continue;
    if (t.kind == TokenKind::OpenParen) {
      const std::string_view word =
          lastWord >= 0 ? sql.substr(tokens[lastWord].begin, tokens[lastWord].end - tokens[lastWord].begin)
                        : std::string_view();
      const bool chr = rtl::SameText(word, "chr");
      if (chr) tokens[lastWord].chrCall = true;
      if (rtl::SameText(word, "left") || rtl::SameText(word, "right")) tokens[lastWord].kind = TokenKind::Function;
      openIsChr.push_back(chr);
    } else if (t.kind == TokenKind::CloseParen && !openIsChr.empty()) {
      t.chrCall = openIsChr.back();
      openIsChr.pop_back();
    }
    lastWord = t.kind == TokenKind::Word ? static_cast<int>(k) : -1;
  }

  // Why: SQLite gives a column declared "memo" numeric affinity, so a text
  // like "00123" would be stored as the number 123. In table definitions the
  // type becomes "longtext": text affinity, still read as a memo field.
  bool definition = false;
  for (const Token& t : tokens) {
    if (t.kind == TokenKind::Space) continue;
    const std::string_view first = sql.substr(t.begin, t.end - t.begin);
    definition = t.kind == TokenKind::Word && (rtl::SameText(first, "create") || rtl::SameText(first, "alter"));
    break;
  }

  std::string out;
  out.reserve(sql.size() + 8);
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (definition && t.kind == TokenKind::Word && rtl::SameText(sql.substr(t.begin, t.end - t.begin), "memo")) {
      out += "longtext";
      continue;
    }
    bool concat = t.kind == TokenKind::Amp;
    if (t.kind == TokenKind::Plus) {
      std::size_t p = k, n = k + 1;
      while (p > 0 && tokens[p - 1].kind == TokenKind::Space) --p;
      while (n < tokens.size() && tokens[n].kind == TokenKind::Space) ++n;
      concat = (p > 0 && IsTextOperand(tokens[p - 1])) || (n < tokens.size() && IsTextOperand(tokens[n]));
    }
    if (concat) {
      out += "||";
    } else if (t.kind == TokenKind::Function) {
      out += '"';
      out.append(sql.substr(t.begin, t.end - t.begin));
      out += '"';
    } else {
      out.append(sql.substr(t.begin, t.end - t.begin));
    }
  }
  return out;
}

}  // namespace vesk::db
