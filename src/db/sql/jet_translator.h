#pragma once

// The parser that rewrites one Jet statement into SQLite. It reads the
// statement forms and expressions of Jet SQL from the tokens and emits SQLite
// text as it goes: no tree is kept beyond the expression being built.
// Internal to the SQL text layer; TranslateJetSql is the entry point.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/sql/jet_lexer.h"

namespace vesk::db {

// The collation of text columns and text comparisons: letter case ignored for
// Latin and Cyrillic (Ё included). Registered by the SQLite driver.
inline constexpr std::string_view kJetCollation = "JETNOCASE";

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

class JetTranslator {
 public:
  explicit JetTranslator(std::string_view sql);
  std::string Translate();

 private:
  // Bool: Jet's -1/0 (a Yes/No value); Logic: the engine's 1/0 of a
  // comparison or connective, which becomes -1/0 where it is used as a value.
  enum class Type { Unknown, Text, Number, Bool, Logic };
  struct Expr {
    std::string sql;
    Type type = Type::Unknown;
    bool column = false;  // a plain column reference (SQLite keeps its name and origin)
  };
  // One table of a FROM clause, for the statements that rewrite joins.
  struct TableRef {
    std::string sql;    // as emitted: name and alias, or a subquery with its alias
    std::string name;   // the emitted table name, "" for a subquery
    std::string alias;      // lower case; the table's own name when it has no alias
    std::string qualifier;  // what qualifies its columns, as emitted
    std::string join;   // the join word before it: "" (first), ",", "INNER", "LEFT", ...
    std::string on;     // its ON condition, emitted
  };
  struct FromClause {
    std::string sql;
    std::vector<TableRef> tables;  // flattened in order
  };

  // ---- tokens (the parser asks these most: inline)
  const JetToken& Peek(std::size_t ahead = 0) const {
    const std::size_t i = pos_ + ahead;
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
  }
  const JetToken& Next() {
    const JetToken& t = Peek();
    if (t.kind != JetTokenKind::End) {
      lastEnd_ = t.offset + t.text.size();
      ++pos_;
    }
    return t;
  }
  bool IsWord(std::string_view word, std::size_t ahead = 0) const {
    const JetToken& t = Peek(ahead);
    return t.kind == JetTokenKind::Word && SameWord(t.text, word);
  }
  bool IsSymbol(std::string_view symbol, std::size_t ahead = 0) const {
    const JetToken& t = Peek(ahead);
    return t.kind == JetTokenKind::Symbol && t.text.size() == symbol.size() && t.text[0] == symbol[0] &&
           (symbol.size() == 1 || t.text == symbol);
  }
  bool AcceptWord(std::string_view word) {
    if (!IsWord(word)) return false;
    Next();
    return true;
  }
  bool AcceptSymbol(std::string_view symbol) {
    if (!IsSymbol(symbol)) return false;
    Next();
    return true;
  }
  void ExpectWord(std::string_view word);
  void ExpectSymbol(std::string_view symbol);
  bool AtEnd() const;
  std::string_view SourceFrom(std::size_t offset) const;  // up to the end of the last token taken
  [[noreturn]] void Fail(const std::string& what) const;
  [[noreturn]] void Unsupported(const std::string& construct) const;
  std::string Verbatim();  // the rest of the statement as written

  // ---- names
  bool IsNameToken(std::size_t ahead = 0) const;
  std::string Identifier();      // one name, quoted for SQLite
  std::string QualifiedName();   // name[.name[.name]], '!' read as '.'
  bool IsReserved(std::size_t ahead = 0) const;  // a clause word (WHERE, AND, JOIN...), never a name
  bool AtAlias() const;          // a bare word that may be an alias here
  std::string OptionalAlias(std::string* lowered = nullptr);

  // ---- expressions (jet_translate_expr.cpp)
  Expr Expression();
  Expr OrExpr();
  Expr AndExpr();
  Expr NotExpr();
  Expr Comparison();
  Expr Concatenation();
  Expr Additive();
  Expr Modulo();
  Expr IntegerDivision();
  Expr Multiplicative();
  Expr Unary();
  Expr Power();
  Expr Primary();
  Expr Call(std::string_view name, std::size_t nameOffset);
  Expr Like(Expr value, bool negated);
  Expr NameExpression();
  std::string ExpressionList();
  static std::string WithCollation(const Expr& e);
  static std::string AsValue(const Expr& e);
  static std::string AsValue(Expr&& e);

  // ---- queries (jet_translate_select.cpp)
  std::string Select();  // a whole query, from SELECT to the end of its ORDER BY / LIMIT
  std::string SelectItems(bool distinct);
  FromClause From();
  void JoinExpression(FromClause& out);
  void TablePrimary(FromClause& out, const std::string& join);
  std::string OrderTerms();

  // ---- data changes (jet_translate_dml.cpp)
  std::string Insert();
  std::string Update();
  std::string Delete();

  // ---- definitions (jet_translate_ddl.cpp)
  std::string Create();
  std::string CreateTable();
  std::string CreateIndex(bool unique);
  std::string Drop();
  std::string Alter();
  std::string ColumnDefinition(bool inAlter, bool& isCounter, std::string& counterName);
  std::string ColumnType(bool& isText, bool& isCounter);
  std::string IndexColumns();

  std::string_view sql_;
  std::vector<JetToken> tokens_;
  std::size_t pos_ = 0;
  std::size_t lastEnd_ = 0;
  int positional_ = 0;  // '?' parameters seen, numbered so a repeated text keeps its numbers
  std::unordered_map<std::string, int> declared_;  // PARAMETERS names (lower case) -> position
};

}  // namespace vesk::db
