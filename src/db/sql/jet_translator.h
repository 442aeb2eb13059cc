#pragma once

// The parser of one Jet statement. Queries, data changes, definitions and
// expressions are read into the tree (jet_tree.h) that the binder types and
// the SQLite printer writes.
// Internal to the SQL text layer; TranslateJetSql is the entry point.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/sql/jet_binder.h"
#include "db/sql/jet_lexer.h"
#include "db/sql/jet_plan.h"
#include "db/sql/jet_postgres_printer.h"
#include "db/sql/jet_sql.h"
#include "db/sql/jet_sqlite_printer.h"
#include "db/sql/jet_tree.h"

namespace vesk::db {

class JetTranslator {
 public:
  // `schema`, when not null, gives the declared types of the tables the
  // statement names; `target` the engine the statement is printed for.
  explicit JetTranslator(std::string_view sql, jet::JetSchema* schema = nullptr,
                         JetTarget target = JetTarget::Sqlite);
  std::string Translate();
  // The tables whose declared types the translation read.
  std::vector<jet::SchemaDependency>& TablesRead() { return read_; }
  // The statement was CREATE, DROP or ALTER (known after Translate).
  bool IsDefinition() const { return definition_; }
  // What the statement needs beyond its text (a table made anew...); null
  // when its text is all (known after Translate).
  std::shared_ptr<const jet::Plan> Plan() const { return plan_; }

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

  // ---- queries (jet_parse_select.cpp)
  int SelectQuery();  // from SELECT to the end of its ORDER BY / LIMIT, into tree_.selects
  void Transform();   // TRANSFORM ... PIVOT: a crosstab, into plan_
  std::vector<std::size_t> SelectedTables(const jet::Select& q);  // for DISTINCTROW
  // The column of the query's tables that a Column node names; nullptr when
  // not known.
  const jet::SchemaColumn* SourceColumn(const jet::Select& q, const jet::ExprNode& node, std::size_t* table);
  bool MakeTable(int query);  // SELECT ... INTO with its columns' types, into plan_ (jet_make_table.cpp)
  void SelectItems(jet::Select& q);
  void From(jet::FromClause& out);
  void JoinExpression(jet::FromClause& out);
  void TablePrimary(jet::FromClause& out, jet::JoinKind join);

  // ---- data changes (jet_parse_dml.cpp)
  jet::Insert Insert();
  jet::Update Update();
  jet::Delete Delete();

  // ---- definitions (jet_parse_ddl.cpp), read and printed
  std::string Create();
  std::string CreateTable();
  jet::CreateIndex CreateIndex();
  std::string Drop();
  std::string Alter();
  void TableElements(jet::CreateTable& table);
  jet::ColumnDef ColumnDefinition();
  void CounterSeedAndStep(jet::ColumnType& type) const;  // COUNTER(seed, step)
  std::string AlterColumn(jet::AlterTable& alter);
  jet::ColumnType ColumnType();
  std::vector<jet::IndexColumn> IndexColumnList();

  // The query or data change whose tables name the columns read while it
  // lives; the one around it again afterwards.
  struct ScopeGuard {
    ScopeGuard(JetTranslator& t, int select) : translator(t), outer(t.scope_) {
      index = static_cast<int>(t.tree_.scopes.size());
      t.tree_.scopes.push_back({outer, select});
      t.scope_ = index;
    }
    ~ScopeGuard() { translator.scope_ = outer; }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    JetTranslator& translator;
    int outer;
    int index;
  };

  std::string_view sql_;
  std::vector<JetToken> tokens_;
  std::size_t pos_ = 0;
  std::size_t lastEnd_ = 0;
  int nesting_ = 0;  // Nested levels open
  int positional_ = 0;
  int scope_ = -1;
  bool definition_ = false;  // '?' parameters seen, numbered so a repeated text keeps its numbers
  jet::DeclaredParameters declared_;
  jet::ExprTree tree_;
  jet::JetSchema* schema_;
  std::vector<jet::SchemaDependency> read_;
  std::shared_ptr<jet::Plan> plan_;
  jet::Binder binder_{tree_, declared_, schema_, read_};
  JetTarget target_;
  std::unique_ptr<jet::SqlitePrinter> ownPrinter_;
  jet::SqlitePrinter& printer_;
};

}  // namespace vesk::db
