#pragma once

// The SQLite printer of Jet statements: owns how the bound tree reads in
// SQLite: names between backquotes, the JETNOCASE collation of text
// comparisons, Jet's operators and VBA functions as the jet_* functions the
// SQLite driver registers (so a name SQLite has too, round or replace, keeps
// Jet's meaning), conditions as -1/0 where they are values, TOP as a LIMIT
// that keeps the rows tied with the last, joined data changes in SQLite's forms.

#include <string>
#include <string_view>

#include "db/sql/jet_plan.h"
#include "db/sql/jet_tree.h"
#include "db/sql/sql_text.h"

namespace vesk::db {
// The collation of text columns and text comparisons: letter case ignored for
// Latin and Cyrillic (Ё included). Registered by the SQLite driver.
inline constexpr std::string_view kJetCollation = "JETNOCASE";
}  // namespace vesk::db

namespace vesk::db::jet {

// The join's word (INNER, LEFT...); "" for the first table and a comma.
std::string_view JoinWord(JoinKind join);

// Another engine's printer derives from this one and changes the forms its
// engine reads otherwise (the protected hooks below); the walk stays here.
class SqlitePrinter {
 public:
  explicit SqlitePrinter(const ExprTree& tree) : tree_(tree) {}
  virtual ~SqlitePrinter() = default;
  SqlitePrinter(const SqlitePrinter&) = delete;
  SqlitePrinter& operator=(const SqlitePrinter&) = delete;

  // The expression as SQLite text; a condition stays a condition (so its
  // column keeps its index).
  virtual void Print(NodeId id, std::string& out) const;
  // The same where a value is read: a condition gives Jet's True (-1) or False (0).
  virtual void PrintValue(NodeId id, std::string& out) const;
  // The same where a condition is tested (WHERE, ON, NOT, AND, IIf...).
  virtual void PrintCondition(NodeId id, std::string& out) const { Print(id, out); }
  std::string Sql(NodeId id) const {
    std::string out;
    Print(id, out);
    return out;
  }
  std::string Value(NodeId id) const {
    std::string out;
    PrintValue(id, out);
    return out;
  }
  // Queries and data changes (jet_sqlite_statements.cpp).
  void PrintSelect(int index, std::string& out) const;
  std::string PrintInsert(const Insert& insert) const;
  std::string PrintUpdate(const Update& update) const;
  virtual std::string PrintDelete(const Delete& del) const;
  void PrintQualified(NameRef name, std::string& out) const;
  // TRANSFORM `aggregate` (a call) over the query `index`, PIVOT `pivot`
  // [IN `fixed`] (jet_sqlite_crosstab.cpp).
  Crosstab PrintCrosstab(int index, NodeId aggregate, NodeId pivot, const std::vector<NodeId>& fixed) const;

  // Definitions (jet_sqlite_definitions.cpp).
  virtual std::string PrintCreateTable(const CreateTable& table) const;
  std::string PrintCreateIndex(const CreateIndex& index) const;
  std::string PrintCreateView(const CreateView& view) const;
  std::string PrintDrop(const Drop& drop) const;
  std::string PrintAlterTable(const AlterTable& alter) const;
  void PrintColumn(const ColumnDef& column, std::string& out) const;
  void PrintIndexColumns(const std::vector<IndexColumn>& columns, std::string& out) const;
  // The SQL that gives `column` (quoted), now of type `from`, as a value of
  // the type `to`, with VBA's conversion (an error for a value it cannot
  // hold); `maxLength` set to a text type's size, else 0.
  static std::string ConvertedColumn(const ColumnType& to, ValueType from, const std::string& column,
                                     int& maxLength);

  // "(sql) COLLATE JETNOCASE": a text compared without regard to letter case.
  static void AppendCollated(std::string_view sql, std::string& out);
  // One name as SQLite reads it: a word or a [name]/`name` token.
  static void AppendName(const JetToken& token, std::string& out);

 protected:
  // ---- the forms another engine's printer changes
  // One name token (a table's, a column's, an index's) as the engine reads it.
  virtual void PrintNameToken(const JetToken& token, std::string& out) const { AppendName(token, out); }
  // An alias, a column's name in the result: kept as written.
  virtual void PrintAliasText(std::string_view name, std::string& out) const { out += BacktickQuoted(name); }
  // `sql` compared as a text without regard to letter case.
  virtual void PrintCollated(std::string_view sql, std::string& out) const { AppendCollated(sql, out); }
  // The collation text columns are declared with.
  virtual std::string_view ColumnCollation() const { return kJetCollation; }
  // What names the functions the engine has for Jet's operators and VBA functions.
  virtual std::string_view FunctionPrefix() const { return "jet_"; }
  // What follows "(query)" where a query reads from a query of its own.
  virtual std::string DerivedAlias() const { return {}; }
  // ASC or DESC of an ORDER BY term.
  virtual void PrintDirection(OrderTerm::Direction direction, std::string& out) const {
    if (direction == OrderTerm::Direction::Desc) out += " DESC";
    else if (direction == OrderTerm::Direction::Asc) out += " ASC";
  }
  virtual void PrintBinary(const ExprNode& node, std::string& out) const;
  virtual void PrintLike(const ExprNode& node, std::string& out) const;
  virtual void PrintCall(const ExprNode& node, std::string& out) const;
  virtual void PrintColumnType(const ColumnType& type, std::string& out) const;
  virtual void PrintTop(const Select& q, const std::string& items, const std::string& core,
                        std::string& out) const;
  virtual void PrintTable(const TableRef& table, std::string& out) const;

  void PrintName(const ExprNode& node, std::string& out) const;
  void PrintCompare(const ExprNode& node, std::string& out) const;
  void PrintJoined(NodeId id, std::string& out) const;
  void PrintMembership(const ExprNode& node, std::string& out) const;
  void PrintCase(const ExprNode& node, std::string& out) const;
  // The left side of a comparison, BETWEEN or IN: collated when texts compare.
  void PrintCompared(const ExprNode& node, std::string& out) const;
  void PrintSelectItems(const Select& q, std::string& out) const;
  std::string PrintCore(const Select& q, bool grouped) const;
  std::string PrintOrderBy(const Select& q) const;
  void PrintBranch(int index, std::string& out) const;
  void PrintAlias(Alias alias, std::string& out) const;
  void PrintFrom(const FromClause& from, std::string& out) const;
  void PrintTextKey(NodeId id, std::string& out) const;  // collated when a text: GROUP BY, ORDER BY
  void Function(std::string_view name, NodeId a, NodeId b, std::string& out) const;
  void Infix(NodeId a, std::string_view op, NodeId b, std::string& out) const;
  // The two conditions of a connective between its texts, as conditions.
  void Around(const ExprNode& node, std::string_view open, std::string_view middle, std::string_view close,
              std::string& out) const;

  const ExprTree& tree_;
};

}  // namespace vesk::db::jet
