#pragma once

// The binder: gives each expression node of the tree its meaning before any
// printer sees it. Names that PARAMETERS declared become those parameters;
// each value gets its type (text, number, Yes/No, or a condition); and the
// decisions that follow from types are made here: which comparisons compare
// texts without regard to letter case, which LIKE may use a column's index.

#include <string>
#include <unordered_map>
#include <vector>

#include "db/sql/jet_tree.h"

namespace vesk::db::jet {

// PARAMETERS names, lower case, and the position each stands for.
using DeclaredParameters = std::unordered_map<std::string, int>;

class Binder {
 public:
  Binder(ExprTree& tree, const DeclaredParameters& declared) : tree_(tree), declared_(declared) {}
  // Binds the nodes added since the last call (children come before their
  // parents, so one pass in order sees every child bound). A node deeper than
  // kMaxDepth is refused: the printer recurses along a chain such as
  // a=1 OR a=2 OR ..., which the parser reads without recursion.
  void Bind();

  static constexpr std::uint32_t kMaxDepth = 1000;

 private:
  void MeasureDepth(std::size_t id);
  void BindNode(ExprNode& node);
  void BindCall(ExprNode& node);
  void ResolveDeclared(ExprNode& node);
  ValueType TypeOf(NodeId id) const { return tree_[id].type; }
  bool IsText(NodeId id) const { return id != kNoNode && tree_[id].type == ValueType::Text; }

  ExprTree& tree_;
  const DeclaredParameters& declared_;
  std::size_t bound_ = 0;
  std::vector<std::uint32_t> depth_;  // of each bound node: itself and the deepest chain below it
};

// The plain text before the first wildcard of a LIKE pattern ('abc' of
// 'abc%'); "" when the pattern has no wildcard or starts with one.
std::string LikePrefix(std::string_view pattern);

}  // namespace vesk::db::jet
