#pragma once

// The binder: gives each expression node of the tree its meaning before any
// printer sees it. Names that PARAMETERS declared become those parameters;
// a column gets the declared Jet type of its table's column (from the
// connection's schema, when there is one); each value gets its type (text,
// number, currency, date, Yes/No, binary, or a condition); and the decisions
// that follow from types are made here: which comparisons compare texts
// without regard to letter case, which LIKE may use a column's index.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/sql/jet_schema.h"
#include "db/sql/jet_tree.h"

namespace vesk::db::jet {

// PARAMETERS names, lower case, and the position each stands for.
using DeclaredParameters = std::unordered_map<std::string, int>;

class Binder {
 public:
  // `schema` may be null: columns then have no known type. The tables whose
  // types were read are added to `read`.
  Binder(ExprTree& tree, const DeclaredParameters& declared, JetSchema* schema,
         std::vector<SchemaDependency>& read)
      : tree_(tree), declared_(declared), schema_(schema), read_(read) {}
  // Binds the nodes added since the last call (children come before their
  // parents, so one pass in order sees every child bound). A node deeper than
  // kMaxDepth is refused: the printer recurses along a chain such as
  // a=1 OR a=2 OR ..., which the parser reads without recursion.
  void Bind();
  // The declared columns of the table `name`, recorded as read; nullptr when
  // there is no schema or no such table.
  const SchemaTable* Table(std::string_view name);

  static constexpr std::uint32_t kMaxDepth = 1000;

 private:
  // A table of a scope: the name that qualifies its columns, and its columns
  // when known.
  struct ScopeTable {
    std::string qualifier;
    const SchemaTable* columns = nullptr;
  };

  void MeasureDepth(std::size_t id);
  void BindNode(ExprNode& node);
  void BindCall(ExprNode& node);
  void ResolveDeclared(ExprNode& node);
  std::optional<bool> YesNoConstant(const ExprNode& node);
  void BindTruth(ExprNode& node);
  std::optional<bool> LiteralTruth(NodeId id) const;
  const SchemaColumn* FindColumn(const ExprNode& node);
  const std::vector<ScopeTable>& Tables(int scope);
  ValueType TypeOf(NodeId id) const { return tree_[id].type; }
  // A '?' value compared with a text is collated as a text literal would be:
  // columns of tables made without the case-blind collation (older files,
  // other workstations) otherwise compare a bound value by case.
  bool TextMarker(NodeId marker, NodeId other) const {
    return marker != kNoNode && other != kNoNode && tree_[marker].kind == ExprKind::Parameter &&
           tree_[other].type == ValueType::Text;
  }
  // Known to be text other than by a column's declaration (a column brings its own collation).
  bool IsText(NodeId id) const {
    return id != kNoNode && tree_[id].type == ValueType::Text && !tree_[id].declared;
  }

  ExprTree& tree_;
  const DeclaredParameters& declared_;
  JetSchema* schema_;
  std::vector<SchemaDependency>& read_;
  std::vector<std::vector<ScopeTable>> scopes_;  // by scope, filled when first asked
  std::vector<bool> scopeRead_;
  std::size_t bound_ = 0;
  std::vector<std::uint32_t> depth_;  // of each bound node: itself and the deepest chain below it
};

// The plain text before the first wildcard of a LIKE pattern ('abc' of
// 'abc%'); "" when the pattern has no wildcard or starts with one.
std::string LikePrefix(std::string_view pattern);

}  // namespace vesk::db::jet
