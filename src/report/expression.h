#pragma once

// Expressions inside report texts, in the template language's Pascal-like
// syntax: numbers, 'texts', <DataSet."field"> and DataSet."field", <Page#>,
// TotalPages#, Line#, Date, Time, Now; + - * / div mod, comparisons, and, or,
// not; IIF, FormatFloat, FormatDateTime and the usual string and number
// functions; the aggregates SUM, COUNT, MIN, MAX and AVG over a band.
// Parsing throws ExpressionError with the reason; so does evaluating a name
// the report does not know.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/variant.h"

namespace vesk::report {

struct ExpressionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Expr;
using ExprPtr = std::shared_ptr<const Expr>;

// SUM(<x>, MasterData1, flags): the function, its argument (none for COUNT),
// the band whose rows it runs over (empty: the one the caller chooses).
struct AggregateCall {
  std::string function;  // upper case
  ExprPtr argument;
  std::string band;
};

class EvalContext {
 public:
  virtual ~EvalContext() = default;
  virtual Variant Field(const std::string& dataSet, const std::string& field) = 0;
  // Page#, TotalPages#, Line#, Date, Time, Now and the report's variables.
  virtual Variant System(const std::string& name) = 0;
  virtual Variant Aggregate(const AggregateCall& call) = 0;
};

ExprPtr ParseExpression(std::string_view text);
Variant Evaluate(const Expr& expr, EvalContext& context);

// The aggregate calls inside an expression, in order.
void CollectAggregates(const Expr& expr, std::vector<const AggregateCall*>& out);

// A text with expressions between brackets: literal pieces and parsed
// expressions in order. Brackets nest; quoted texts inside are skipped; an
// opening bracket without its closing one stays literal.
struct TextPiece {
  std::string literal;
  ExprPtr expression;  // null for a literal piece
};
std::vector<TextPiece> SplitText(std::string_view text, std::string_view open, std::string_view close);

}  // namespace vesk::report
