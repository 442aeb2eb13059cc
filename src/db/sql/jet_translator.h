#pragma once

// The parser of one Jet statement. Queries, data changes, table definitions
// and expressions are read into the tree (jet_tree.h) that the binder types
// and the SQLite printer writes; index, view and drop statements are still
// written as they are read, their expressions and queries through the tree.
// Internal to the SQL text layer; TranslateJetSql is the entry point.

#include <string>
#include <string_view>
#include <vector>

#include "db/sql/jet_binder.h"
#include "db/sql/jet_lexer.h"
#include "db/sql/jet_sqlite_printer.h"
#include "db/sql/jet_tree.h"

namespace vesk::db {

class JetTranslator {
 public:
  explicit JetTranslator(std::string_view sql);
  std::string Translate();

  JetTranslator(const JetTranslator&) = delete;  // the binder and printer refer to the tree
  JetTranslator& operator=(const JetTranslator&) = delete;

 private:
  using NodeId = jet::NodeId;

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

  // Parentheses, subqueries, joins in parentheses, NOT and signs are read by
  // recursion: each level holds one of these, and a statement nested deeper
  // than kMaxNesting is refused before the stack runs out.
  static constexpr int kMaxNesting = 200;
  class Nested {
   public:
    explicit Nested(JetTranslator& parser) : parser_(parser) {
      if (++parser_.nesting_ > kMaxNesting) {
        --parser_.nesting_;
        parser_.Fail("nesting deeper than " + std::to_string(kMaxNesting) + " levels");
      }
    }
    ~Nested() { --parser_.nesting_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

   private:
    JetTranslator& parser_;
  };

  void Parameters();
  void EndOfStatement();  // one statement only, and nothing after it

  // ---- names
  bool IsNameToken(std::size_t ahead = 0) const;
  std::string Identifier();      // one name, quoted for SQLite
  jet::NameRef Name();           // name[.name[.name]], '!' read as '.'
  std::string QualifiedName();   // the same, printed
  bool IsReserved(std::size_t ahead = 0) const;  // a clause word (WHERE, AND, JOIN...), never a name
  bool AtAlias() const;          // a bare word that may be an alias here
  jet::Alias OptionalAlias();
  // A name token's text: a word as written, a [name] or 'text' without its quotes.
  static std::string NameText(const JetToken& t);
  std::string AliasText(jet::Alias alias) const { return NameText(tokens_[alias.token]); }

  // ---- expressions into the tree (jet_parse_expr.cpp)
  NodeId Expression();
  NodeId OrExpr();
  NodeId AndExpr();
  NodeId NotExpr();
  NodeId Comparison();
  NodeId Concatenation();
  NodeId Additive();
  NodeId Modulo();
  NodeId IntegerDivision();
  NodeId Multiplicative();
  NodeId Unary();
  NodeId Power();
  NodeId Primary();
  NodeId Literal();
  NodeId Call();
  NodeId Like(NodeId value, bool negated);
  NodeId NameExpression();
  NodeId Node(jet::ExprKind kind, NodeId a = jet::kNoNode, NodeId b = jet::kNoNode);
  NodeId Binary(jet::BinaryOp op, NodeId a, NodeId b);
  NodeId Subquery(jet::ExprKind kind);  // the statement up to ')'
  std::uint32_t List(const std::vector<NodeId>& items);

  // ---- expressions and queries as the definitions print them: bound, then printed
  std::string Sql(NodeId e);    // as a condition where it is one
  std::string Value(NodeId e);  // as a value: a condition reads -1/0
  std::string Select();         // a whole query

  // ---- queries (jet_parse_select.cpp)
  int SelectQuery();  // from SELECT to the end of its ORDER BY / LIMIT, into tree_.selects
  void SelectItems(jet::Select& q);
  void From(jet::FromClause& out);
  void JoinExpression(jet::FromClause& out);
  void TablePrimary(jet::FromClause& out, jet::JoinKind join);

  // ---- data changes (jet_translate_dml.cpp)
  jet::Insert Insert();
  jet::Update Update();
  jet::Delete Delete();

  // ---- definitions (jet_translate_ddl.cpp)
  std::string Create();
  std::string CreateTable();
  std::string CreateIndex(bool unique);
  std::string Drop();
  std::string Alter();
  void TableElements(jet::CreateTable& table);
  jet::ColumnDef ColumnDefinition(bool inAlter);
  jet::ColumnType ColumnType();
  std::vector<jet::IndexColumn> IndexColumnList();
  std::string IndexColumns();  // the same, printed

  std::string_view sql_;
  std::vector<JetToken> tokens_;
  std::size_t pos_ = 0;
  std::size_t lastEnd_ = 0;
  int nesting_ = 0;     // Nested levels open
  int positional_ = 0;  // '?' parameters seen, numbered so a repeated text keeps its numbers
  jet::DeclaredParameters declared_;
  jet::ExprTree tree_;
  jet::Binder binder_{tree_, declared_};
  jet::SqlitePrinter printer_{tree_};
};

}  // namespace vesk::db
