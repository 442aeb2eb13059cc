#pragma once

// The VBA functions Jet evaluates in statements: their arity and the kind of
// value they give. IIf, Switch, Choose and IsNull are not among them: they
// are written out as expressions by each printer.

#include <string_view>

#include "db/sql/jet_tree.h"

namespace vesk::db::jet {

struct JetFunction {
  std::string_view name;  // lower case, without a trailing '$'
  int minArgs, maxArgs;
  ValueType result;
};

// The function `name` (as written; letter case and a trailing '$' ignored)
// names, nullptr when it is none of them.
const JetFunction* FindJetFunction(std::string_view name);

// A function's name without the '$' that marks the text-returning form (Left$).
inline std::string_view CallName(std::string_view written) {
  return !written.empty() && written.back() == '$' ? written.substr(0, written.size() - 1) : written;
}

}  // namespace vesk::db::jet
