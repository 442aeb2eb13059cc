#pragma once

// The binder: gives each expression node of the tree its meaning before any
// printer sees it. Names that PARAMETERS declared become those parameters;
// each value gets its type (text, number, Yes/No, or a condition); and the
// decisions that follow from types are made here: which comparisons compare
// texts without regard to letter case, which LIKE may use a column's index.

#include <string>
#include <unordered_map>

#include "db/sql/jet_tree.h"

namespace vesk::db::jet {

// PARAMETERS names, lower case, and the position each stands for.
using DeclaredParameters = std::unordered_map<std::string, int>;

class Binder {
 public:
  Binder(ExprTree& tree, const DeclaredParameters& declared) : tree_(tree), declared_(declared) {}
  // Binds the nodes added since the last call (children come before their
  // parents, so one pass in order sees every child bound).
  void Bind();

 private:
  void BindNode(ExprNode& node);
  void BindCall(ExprNode& node);
  void ResolveDeclared(ExprNode& node);
  ValueType TypeOf(NodeId id) const { return tree_[id].type; }
  bool IsText(NodeId id) const { return id != kNoNode && tree_[id].type == ValueType::Text; }

  ExprTree& tree_;
  const DeclaredParameters& declared_;
  std::size_t bound_ = 0;
};

// The plain text before the first wildcard of a LIKE pattern ('abc' of
// 'abc%'); "" when the pattern has no wildcard or starts with one.
std::string LikePrefix(std::string_view pattern);

}  // namespace vesk::db::jet
