#pragma once

// The parser that rewrites one Jet statement into SQLite. Expressions are
// parsed into a tree (jet_tree.h) that the binder types and the SQLite
// printer writes; the statement forms around them are still written as they
// are read. Internal to the SQL text layer; TranslateJetSql is the entry point.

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

  void Parameters();

  // ---- names
  bool IsNameToken(std::size_t ahead = 0) const;
  std::string Identifier();      // one name, quoted for SQLite
  std::string QualifiedName();   // name[.name[.name]], '!' read as '.'
  bool IsReserved(std::size_t ahead = 0) const;  // a clause word (WHERE, AND, JOIN...), never a name
  bool AtAlias() const;          // a bare word that may be an alias here
  std::string OptionalAlias(std::string* lowered = nullptr);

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

  // ---- expressions as the statements print them: bound, then printed
  std::string Sql(NodeId e);    // as a condition where it is one
  std::string Value(NodeId e);  // as a value: a condition reads -1/0
  bool IsText(NodeId e);        // known to be a text: compared and sorted without regard to case
  bool IsColumn(NodeId e) const { return tree_[e].kind == jet::ExprKind::Column; }
  std::string TextKey(NodeId e);  // a text-sorted term: collated when a text
  std::string ExpressionList();

  // ---- queries (jet_translate_select.cpp)
  std::string Select();  // a whole query, from SELECT to the end of its ORDER BY / LIMIT
  std::string SelectItems();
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
  jet::DeclaredParameters declared_;
  jet::ExprTree tree_;
  jet::Binder binder_{tree_, declared_};
  jet::SqlitePrinter printer_{tree_};
};

}  // namespace vesk::db
