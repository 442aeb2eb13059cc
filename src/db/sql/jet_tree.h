#pragma once

// The tree of a Jet expression as the parser reads it: nodes in one arena,
// children before their parents, so the binder types them in one pass in
// order and the printer walks them from the root. Texts are views of the
// statement's tokens; nothing here depends on the target the tree is printed
// for.

#include <cstdint>
#include <string>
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
  Subquery,   // number: the subquery (printed)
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
};

enum class BinaryOp : std::uint8_t { Or, Xor, And, Cat, Concat, Add, Subtract, Mod, IntDivide, Multiply, Divide, Power };

// What the binder knows of a value. YesNo: Jet's -1/0; Logic: the engine's
// 1/0 of a comparison or connective, which reads as -1/0 where used as a value.
enum class ValueType : std::uint8_t { Unknown, Text, Number, YesNo, Logic };

struct ExprNode {
  ExprKind kind = ExprKind::Null;
  BinaryOp op = BinaryOp::Or;
  bool negated = false;
  bool star = false;      // Count(*)
  bool distinct = false;  // Count(DISTINCT x)
  // Set by the binder.
  ValueType type = ValueType::Unknown;
  bool collate = false;   // a comparison of texts: letter case ignored
  bool range = false;     // LIKE with a literal prefix on a column: the index range too
  std::uint32_t token = 0;
  std::uint32_t count = 0;
  NodeId a = kNoNode, b = kNoNode, c = kNoNode;
  std::uint32_t list = 0, listSize = 0;  // in ExprTree::lists
  int number = 0;
  double date = 0;
};

// The nodes of one statement's expressions.
struct ExprTree {
  const std::vector<JetToken>* tokens = nullptr;
  std::vector<ExprNode> nodes;
  std::vector<NodeId> lists;
  std::vector<std::string> subqueries;  // printed subqueries, by number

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
