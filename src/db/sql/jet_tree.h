#pragma once

// The tree of a Jet statement as the parser reads it. Expressions are nodes in
// one arena, children before their parents, so the binder types them in one
// pass in order and the printer walks them from the root; queries and data
// changes are structures that refer to them. Texts are views of the
// statement's tokens; nothing here depends on the target the tree is printed
// for.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/sql/jet_lexer.h"

namespace vesk::db::jet {

using NodeId = std::uint32_t;
inline constexpr NodeId kNoNode = UINT32_MAX;

enum class ExprKind : std::uint8_t {
  Number,     // token: as written
  Text,       // token: '...' or "..."
  Date,       // date: the OLE value of #...#
  True,
  False,
  Null,
  Parameter,  // number: ?N (a '?' numbered, or a name PARAMETERS declared)
  Named,      // token: :name or @name, passed as written
  Column,     // token, count: name[.name...] (count parts, every other token)
  Paren,      // a: ( a )
  Subquery,   // number: the subquery (ExprTree::selects)
  Exists,     // number: EXISTS (subquery)
  Negate,     // a: - a
  Not,        // a: NOT a
  Binary,     // op: a op b
  Compare,    // token: the operator; a op b
  IsNull,     // a IS [NOT] NULL (negated)
  Like,       // a [NOT] LIKE b [ESCAPE c]
  Between,    // a [NOT] BETWEEN b AND c
  InList,     // a [NOT] IN (list)
  InSelect,   // a [NOT] IN (subquery number)
  Case,       // a: operand or none; list: WHEN, THEN pairs, then ELSE when c is set
  Cast,       // a; token, count: the type's tokens
  Call,       // token: the name as written; list: arguments; star, distinct
  Identity,   // @@IDENTITY: the last counter value the connection inserted
};

enum class BinaryOp : std::uint8_t {
  Imp, Eqv, Or, Xor, And, Cat, Concat, Add, Subtract, Mod, IntDivide, Multiply, Divide, Power
};

// What the binder knows of a value: Jet's field types (a COUNTER is a
// Number), Logic: the engine's 1/0 of a comparison or connective, which reads
// as -1/0 where used as a value. YesNo: Jet's -1/0.
enum class ValueType : std::uint8_t { Unknown, Text, Number, Currency, Date, YesNo, Binary, Logic };

// Types that add and subtract as numbers.
inline bool IsNumeric(ValueType t) {
  return t == ValueType::Number || t == ValueType::Currency || t == ValueType::Date;
}

struct ExprNode {
  ExprKind kind = ExprKind::Null;
  BinaryOp op = BinaryOp::Or;
  bool negated = false;
  bool star = false;      // Count(*)
  bool distinct = false;  // Count(DISTINCT x)
  // Set by the binder.
  ValueType type = ValueType::Unknown;
  bool declared = false;  // the type is a column's declared one: the column brings its own collation
  // Compare of a Yes/No column with True or False: the column (a or b) tested
  // for non-zero (truth 1) or zero (truth 2), so a stored 1 counts as True too.
  std::uint8_t truth = 0;
  bool collate = false;   // a comparison of texts: letter case ignored
  bool range = false;     // LIKE with a literal prefix on a column: the index range too
  bool textOnly = false;  // Column: the engine keeps only texts in it
  std::uint32_t token = 0;
  std::uint32_t count = 0;
  NodeId a = kNoNode, b = kNoNode, c = kNoNode;
  std::uint32_t list = 0, listSize = 0;  // in ExprTree::lists
  int number = 0;
  double date = 0;
  int scope = -1;  // Column: the query (ExprTree::scopes) whose tables name it; -1 none
  std::uint32_t first = 0;  // Subquery, Exists, InSelect: the query's first node (all before this one)
};

// A qualified name: `parts` names, every other token from `token`
// (name . name, '!' read as '.').
struct NameRef {
  std::uint32_t token = 0;
  std::uint32_t parts = 0;  // 0: none
};

// AS name, AS [name] or AS 'name'; token 0 when there is none (the first
// token of a statement is never an alias).
struct Alias {
  std::uint32_t token = 0;
  bool present() const { return token != 0; }
};

enum class JoinKind : std::uint8_t { First, Comma, Inner, Left, Right, Full, Cross };

// One table of a FROM clause, in the flat list the data changes use.
struct TableRef {
  NameRef name;     // parts 0: a subquery
  int select = -1;  // the subquery
  Alias alias;
  std::string key;  // lower case: the alias, else the table's own (last) name
  JoinKind join = JoinKind::First;
  NodeId on = kNoNode;
};

// The FROM clause: its tables, and how they are written: parentheses, join
// words and ON conditions in their order.
struct FromClause {
  enum class Piece : std::uint8_t { Open, Close, Table, Join, On };
  struct Item {
    Piece piece;
    std::uint32_t index;  // Table: of `tables`; Join: the JoinKind; On: the condition's node
  };
  std::vector<TableRef> tables;
  std::vector<Item> layout;
};

struct SelectItem {
  enum class Kind : std::uint8_t { All, TableAll, Value } kind = Kind::Value;
  std::uint32_t token = 0;  // TableAll: the table's name
  NodeId value = kNoNode;
  Alias alias;
  std::string_view source;  // the value as written, which names it when it has no alias
};

struct OrderTerm {
  NodeId value = kNoNode;
  enum class Direction : std::uint8_t { None, Asc, Desc } direction = Direction::None;
};

enum class SetOp : std::uint8_t { Union, UnionAll, Except, Intersect };

struct Select {
  bool distinct = false;  // DISTINCT, or DISTINCTROW over a join whose selected tables are not known
  // DISTINCTROW over a join: the tables (of from.tables) whose fields are
  // selected; each combination of their records comes once.
  std::vector<std::size_t> distinctRows;
  std::string_view top;   // TOP n, "" when none
  bool percent = false;
  std::vector<SelectItem> items;
  NameRef into;  // SELECT ... INTO
  bool hasFrom = false;
  FromClause from;
  NodeId where = kNoNode, having = kNoNode;
  std::vector<NodeId> groupBy;
  std::vector<std::pair<SetOp, int>> compound;  // UNION ... and their queries
  std::vector<OrderTerm> orderBy;
  NodeId limit = kNoNode, offset = kNoNode;  // the engine's own LIMIT
  bool offsetAfterComma = false;             // LIMIT n, m
};

struct Insert {
  std::uint32_t orWord = 0;  // INSERT OR REPLACE...: the word's token, 0 when none
  NameRef table;
  std::vector<NameRef> columns;
  std::vector<std::vector<NodeId>> rows;  // VALUES (...), (...)
  bool defaultValues = false;
  int select = -1;  // INSERT INTO ... SELECT
  // The table's counter steps by other than 1 and the statement does not
  // give it: each row's value is the last one given plus the step.
  std::string counter;       // the column's name
  std::string counterTable;  // the table's, as its sequence row names it
  std::int64_t counterStep = 1;
};

struct Update {
  FromClause from;  // the first table is the one changed
  std::vector<std::pair<std::uint32_t, NodeId>> sets;  // column's token, value
  NodeId where = kNoNode;
};

struct Delete {
  FromClause from;
  std::size_t target = 0;  // of from.tables
  NodeId where = kNoNode;
};

// ---- definitions

struct IndexColumn {
  std::uint32_t token = 0;
  OrderTerm::Direction direction = OrderTerm::Direction::None;
};

// A column's declared type as written (two-word types joined by a blank, the
// size in parentheses) and what it means.
struct ColumnType {
  enum class Kind : std::uint8_t { Other, Text, Memo, Counter } kind = Kind::Other;
  std::string written;  // "double precision", "varchar"
  bool anyText = false; // STRING or ALPHANUMERIC: a text type an engine may not know by that name
  std::string args;     // "(10, 2)", "" when none
  std::int64_t seed = 1, step = 1;  // COUNTER(seed, step)
};

struct ColumnConstraint {
  enum class Kind : std::uint8_t { PrimaryKey, Unique, NotNull, Null, Default, References, Collate, Word } kind =
      Kind::Word;
  std::uint32_t name = 0;  // CONSTRAINT name, 0 when none
  NodeId value = kNoNode;  // DEFAULT
  NameRef table;           // REFERENCES
  std::vector<IndexColumn> columns;
  std::uint32_t token = 0;  // COLLATE's name; a word of the engine's own
};

struct ColumnDef {
  std::uint32_t name = 0;
  ColumnType type;
  std::vector<ColumnConstraint> constraints;
};

// A constraint of CREATE TABLE: PRIMARY KEY / UNIQUE over columns, or FOREIGN
// KEY / CHECK passed on as written, names quoted.
struct TableConstraint {
  enum class Kind : std::uint8_t { PrimaryKey, Unique, AsWritten } kind = Kind::AsWritten;
  std::uint32_t name = 0;
  std::vector<IndexColumn> columns;
  std::vector<std::pair<std::uint32_t, bool>> written;  // tokens, and whether each is a name
};

struct CreateTable {
  bool temporary = false, ifNotExists = false;
  NameRef name;
  int asSelect = -1;
  struct Item {
    bool isColumn;
    std::size_t index;  // of columns or constraints
  };
  std::vector<Item> items;
  std::vector<ColumnDef> columns;
  std::vector<TableConstraint> constraints;
};

// Where a column's name is looked up: the tables of one query or data
// change, then those of the query around it.
struct Scope {
  int parent = -1;
  int select = -1;  // of ExprTree::selects (-2 while the query is read); -1: ExprTree::changed
};

// CREATE [UNIQUE] INDEX name ON table (columns) [WITH PRIMARY | DISALLOW
// NULL | IGNORE NULL] [WHERE ...]: WITH PRIMARY makes it unique; the null
// options change nothing the engine keeps.
struct CreateIndex {
  bool unique = false, ifNotExists = false;
  NameRef name, table;
  std::vector<IndexColumn> columns;
  NodeId where = kNoNode;
};

struct CreateView {
  NameRef name;
  std::vector<std::uint32_t> columns;  // the names' tokens; empty when none are given
  int select = -1;
};

struct Drop {
  enum class Kind : std::uint8_t { Table, Index, View } kind = Kind::Table;
  bool ifExists = false;
  NameRef name;  // DROP INDEX ix ON t: the table is not kept (index names are the database's)
};

// ALTER TABLE table ADD / DROP / ALTER.
struct AlterTable {
  enum class Kind : std::uint8_t {
    AddColumn,       // column
    AddUnique,       // ADD CONSTRAINT name PRIMARY KEY | UNIQUE (columns)
    DropColumn,      // name: the column
    DropConstraint,  // name
    AlterColumn,     // column: its new definition
  } kind = Kind::AddColumn;
  NameRef table;
  ColumnDef column;
  std::uint32_t name = 0;
  std::vector<IndexColumn> columns;
};

// The nodes of one statement's expressions, and its queries.
struct ExprTree {
  const std::vector<JetToken>* tokens = nullptr;
  std::vector<ExprNode> nodes;
  std::vector<NodeId> lists;
  std::vector<Select> selects;
  std::vector<Scope> scopes;
  FromClause changed;  // UPDATE, DELETE: their tables

  const ExprNode& operator[](NodeId id) const { return nodes[id]; }
  ExprNode& operator[](NodeId id) { return nodes[id]; }
  const JetToken& Token(std::uint32_t i) const { return (*tokens)[i]; }
  NodeId Add(const ExprNode& node) {
    nodes.push_back(node);
    return static_cast<NodeId>(nodes.size() - 1);
  }
  // Appends `items` as one list; gives its start.
  std::uint32_t AddList(const NodeId* items, std::size_t n) {
    const auto start = static_cast<std::uint32_t>(lists.size());
    lists.insert(lists.end(), items, items + n);
    return start;
  }
  NodeId Item(const ExprNode& node, std::uint32_t i) const { return lists[node.list + i]; }
};

}  // namespace vesk::db::jet
