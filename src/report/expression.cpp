/*
 * Parses the expression language used in report texts into a tree of Expr nodes and evaluates that
 * tree against an EvalContext. Lexer produces tokens, and Parser descends through three binary
 * precedence levels: comparisons, then + - OR XOR, then * / DIV MOD AND, then unary operators and
 * primaries. Evaluate walks the tree, passes fields, system variables and aggregates to the
 * context, and sends calls to a fixed function table. SplitText cuts a template text into literal
 * pieces and bracketed expressions, each parsed once. CollectAggregates lists the aggregate calls
 * of a tree for the caller.
 */
#include "report/expression.h"

#include <cmath>
#include <functional>
#include <map>

#include "rtl/ansi_string.h"
#include "rtl/date_time.h"
#include "rtl/float_format.h"

namespace vesk::report {

enum class Op {
  Literal, Field, System, Aggregate, Call, Neg, Not,
  Add, Sub, Mul, Div, IntDiv, Mod, And, Or, Xor, Eq, Ne, Lt, Gt, Le, Ge
};

// A node's kind is op. args holds one operand for Neg and Not, two for binary operators and any
// number for calls.
struct Expr {
  Op op = Op::Literal;
  Variant value;                 // Literal
  std::string name, field;       // Field (data set, field), System, Call
  std::vector<ExprPtr> args;     // operands and call arguments
  // Filled only for Op::Aggregate; its argument lives here and not in args.
  AggregateCall aggregate;
};

namespace {

using rtl::UpperCase;

// String is single-quoted text or a #code character, Quoted is double-quoted text used for field
// names, and Ref is the inside of <...>.
enum class Tok { End, Number, String, Ident, Quoted, Ref, Punct };

struct Token {
  Tok kind = Tok::End;
  std::string text;
};

// Bytes from 0x80 up count as letters, so UTF-8 names lex as identifiers. '#' may continue a name,
// so Page# is one token.
bool IdentStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IdentChar(unsigned char c) { return IdentStart(c) || std::isdigit(c) || c == '#'; }

class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}

  // Returns a default token, of kind End, once only whitespace is left.
  Token Next() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    if (pos_ >= s_.size()) return {};
    const unsigned char c = static_cast<unsigned char>(s_[pos_]);
    const std::size_t start = pos_;
    // Digits and dots with no sign or exponent; a minus sign is a separate token handled by Unary.
    if (std::isdigit(c)) {
      while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.')) ++pos_;
      return {Tok::Number, std::string(s_.substr(start, pos_ - start))};
    }
    if (c == '\'') return {Tok::String, Quoted('\'')};
    if (c == '"') return {Tok::Quoted, Quoted('"')};
    // The decimal code is cut to 16 bits and appended as UTF-8, so #65 yields "A" and #13#10
    // yields a line break once Primary joins them.
    if (c == '#') {  // #13: a character by its code
      ++pos_;
      int code = 0;
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) code = code * 10 + (s_[pos_++] - '0');
      std::string ch;
      rtl::AppendUtf8(ch, static_cast<char32_t>(code & 0xFFFF));
      return {Tok::String, ch};
    }
    if (IdentStart(c)) {
      while (pos_ < s_.size() && IdentChar(static_cast<unsigned char>(s_[pos_]))) ++pos_;
      return {Tok::Ident, std::string(s_.substr(start, pos_ - start))};
    }
    // '<' starts a reference only when a letter follows at once and a '>' comes before any further
    // '<'; "a < b" with a space stays a comparison.
    if (c == '<' && pos_ + 1 < s_.size() && IdentStart(static_cast<unsigned char>(s_[pos_ + 1]))) {
      // <DataSet."field"> or <Page#>: a reference, not "less than".
      const auto end = s_.find('>', pos_);
      const auto nextOpen = s_.find('<', pos_ + 1);
      if (end != std::string_view::npos && (nextOpen == std::string_view::npos || nextOpen > end)) {
        pos_ = end + 1;
        return {Tok::Ref, std::string(s_.substr(start + 1, end - start - 1))};
      }
    }
    // Two-character operators are tried first so that "<=" is not split into "<" and "=".
    for (std::string_view two : {"<>", "<=", ">="})
      if (s_.substr(pos_, 2) == two) {
        pos_ += 2;
        return {Tok::Punct, std::string(two)};
      }
    // Any other byte becomes a one-character token; ones the grammar does not know are rejected by
    // the parser.
    ++pos_;
    return {Tok::Punct, std::string(1, static_cast<char>(c))};
  }

 private:
  // A doubled quote stands for one quote, so 'it''s' gives it's. A missing closing quote throws.
  std::string Quoted(char q) {
    std::string out;
    ++pos_;
    for (;;) {
      if (pos_ >= s_.size()) throw ExpressionError("unterminated quoted text in expression: " + std::string(s_));
      if (s_[pos_] == q) {
        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == q) {
          out += q;
          pos_ += 2;
          continue;
        }
        ++pos_;
        return out;
      }
      out += s_[pos_++];
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

const std::map<std::string, Op> kKeywordOps = {
    {"DIV", Op::IntDiv}, {"MOD", Op::Mod}, {"AND", Op::And}, {"OR", Op::Or}, {"XOR", Op::Xor}};

// Expects the name already upper-cased.
bool IsAggregate(const std::string& upper) {
  return upper == "SUM" || upper == "COUNT" || upper == "MIN" || upper == "MAX" || upper == "AVG";
}

class Parser {
 public:
  // Reading the first token here keeps tok_ always holding the current lookahead.
  explicit Parser(std::string_view text) : text_(text), lexer_(text) { Advance(); }

  // The whole text must be consumed; trailing tokens such as in "1 2" fail.
  ExprPtr ParseAll() {
    auto e = Relation();
    if (tok_.kind != Tok::End) Fail("unexpected \"" + tok_.text + "\"");
    return e;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) {
    throw ExpressionError("expression \"" + std::string(text_) + "\": " + why);
  }
  void Advance() { tok_ = lexer_.Next(); }
  bool IsPunct(std::string_view p) const { return tok_.kind == Tok::Punct && tok_.text == p; }
  // Keywords match in any case, so "and" and "And" are both AND.
  bool IsWord(std::string_view w) const { return tok_.kind == Tok::Ident && UpperCase(tok_.text) == w; }
  void Expect(std::string_view p) {
    if (!IsPunct(p)) Fail("\"" + std::string(p) + "\" expected");
    Advance();
  }

  static ExprPtr Binary(Op op, ExprPtr a, ExprPtr b) {
    auto e = std::make_shared<Expr>();
    e->op = op;
    e->args = {std::move(a), std::move(b)};
    return e;
  }

  // Comparisons bind loosest and chain to the left. "1 + 2 * 3 = 7" becomes Eq(Add(1, Mul(2, 3)),
  // 7), and a < b < c compares (a < b) with c.
  ExprPtr Relation() {
    auto left = Additive();
    static const std::map<std::string, Op> ops = {{"=", Op::Eq}, {"<>", Op::Ne}, {"<", Op::Lt},
                                                  {">", Op::Gt}, {"<=", Op::Le}, {">=", Op::Ge}};
    while (tok_.kind == Tok::Punct && ops.count(tok_.text)) {
      const Op op = ops.at(tok_.text);
      Advance();
      left = Binary(op, left, Additive());
    }
    return left;
  }

  // OR and XOR bind tighter than comparisons, so joining comparisons takes parentheses: "(a = 1)
  // or (b = 2)".
  ExprPtr Additive() {
    auto left = Term();
    for (;;) {
      Op op;
      if (IsPunct("+")) op = Op::Add;
      else if (IsPunct("-")) op = Op::Sub;
      else if (IsWord("OR")) op = Op::Or;
      else if (IsWord("XOR")) op = Op::Xor;
      else return left;
      Advance();
      left = Binary(op, left, Term());
    }
  }

  // AND binds like multiplication, above OR.
  ExprPtr Term() {
    auto left = Unary();
    for (;;) {
      Op op;
      if (IsPunct("*")) op = Op::Mul;
      else if (IsPunct("/")) op = Op::Div;
      else if (IsWord("DIV")) op = Op::IntDiv;
      else if (IsWord("MOD")) op = Op::Mod;
      else if (IsWord("AND")) op = Op::And;
      else return left;
      Advance();
      left = Binary(op, left, Unary());
    }
  }

  // Every nested operand and parenthesised subexpression passes through here, so depth_ limits
  // recursion to 200 levels and fails instead of exhausting the stack.
  ExprPtr Unary() {
    if (++depth_ > 200) Fail("nested too deeply");
    ExprPtr result;
    if (IsPunct("-") || IsWord("NOT")) {
      auto e = std::make_shared<Expr>();
      // Read before Advance, which replaces tok_.
      e->op = IsPunct("-") ? Op::Neg : Op::Not;
      Advance();
      e->args = {Unary()};
      result = e;
    } else if (IsPunct("+")) {
      Advance();
      result = Unary();
    } else {
      result = Primary();
    }
    --depth_;
    return result;
  }

  static ExprPtr Literal(Variant v) {
    auto e = std::make_shared<Expr>();
    e->value = std::move(v);
    return e;
  }

  // "DataSet."field"" or "Page#" (from an identifier or the inside of <...>).
  ExprPtr Reference(const std::string& name, const std::optional<std::string>& field) {
    auto e = std::make_shared<Expr>();
    if (field) {
      e->op = Op::Field;
      e->name = name;
      e->field = *field;
    } else {
      e->op = Op::System;
      e->name = name;
    }
    return e;
  }

  // With no dot the text names a system variable, so <Page#> gives System("Page#"). Otherwise it
  // is split at the first dot and both sides are trimmed, and one pair of surrounding double
  // quotes is removed, so <Orders."Total Sum"> gives Field("Orders", "Total Sum").
  ExprPtr ParseRef(const std::string& inside) {
    const auto dot = inside.find('.');
    if (dot == std::string::npos) return Reference(rtl::Trim(inside), std::nullopt);
    std::string field = rtl::Trim(inside.substr(dot + 1));
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
    return Reference(rtl::Trim(inside.substr(0, dot)), field);
  }

  ExprPtr Primary() {
    switch (tok_.kind) {
      case Tok::Number: {
        const std::string t = tok_.text;
        Advance();
        // Text without a dot is tried as a 64-bit integer first. When that yields nothing, it is
        // read as floating point, and a failure there throws.
        if (t.find('.') == std::string::npos) {
          if (auto v = rtl::TryStrToInt64(t)) return Literal(Variant(*v));
        }
        const auto f = rtl::TryStrToFloat(t, '.');
        if (!f) Fail("bad number " + t);
        return Literal(Variant(*f));
      }
      case Tok::String: {
        std::string s = tok_.text;
        Advance();
        // Adjacent string tokens are joined into one literal.
        while (tok_.kind == Tok::String) {  // 'a'#13#10'b'
          s += tok_.text;
          Advance();
        }
        return Literal(Variant(std::move(s)));
      }
      case Tok::Ref: {
        const std::string inside = tok_.text;
        Advance();
        return ParseRef(inside);
      }
      case Tok::Ident: {
        const std::string name = tok_.text;
        Advance();
        const std::string upper = UpperCase(name);
        if (upper == "TRUE" || upper == "FALSE") return Literal(Variant(upper == "TRUE"));
        // DataSet.field takes the field as an identifier or as double-quoted text.
        if (IsPunct(".")) {
          Advance();
          if (tok_.kind != Tok::Quoted && tok_.kind != Tok::Ident) Fail("field name expected after " + name + ".");
          const std::string field = tok_.text;
          Advance();
          return Reference(name, field);
        }
        if (IsPunct("(")) return Call(name, upper);
        // A bare identifier is a system variable resolved by the context at evaluation.
        return Reference(name, std::nullopt);
      }
      case Tok::Punct:
        if (IsPunct("(")) {
          Advance();
          auto e = Relation();
          Expect(")");
          return e;
        }
        Fail("unexpected \"" + tok_.text + "\"");
      default: Fail("the expression ends too early");
    }
  }

  // Aggregates take SUM(expr[, Band][, flags]) or COUNT([Band][, flags]). A missing band leaves
  // band empty. The flags expression is parsed only to be skipped. Any other name is stored
  // upper-cased, so lookup ignores case, and whether the function exists is checked only when it
  // is evaluated.
  ExprPtr Call(const std::string& name, const std::string& upper) {
    Expect("(");
    auto e = std::make_shared<Expr>();
    if (IsAggregate(upper)) {
      e->op = Op::Aggregate;
      e->aggregate.function = upper;
      if (upper != "COUNT") e->aggregate.argument = Relation();
      if (upper != "COUNT" && IsPunct(",")) Advance();
      if (tok_.kind == Tok::Ident) {
        e->aggregate.band = tok_.text;
        Advance();
      } else if (upper == "COUNT" || !IsPunct(")")) {
        if (!IsPunct(")")) Fail(upper + ": band name expected");
      }
      if (IsPunct(",")) {  // flags: counting invisible bands and running totals do not change printed totals here
        Advance();
        Relation();
      }
      Expect(")");
      return e;
    }
    e->op = Op::Call;
    e->name = upper;
    if (!IsPunct(")")) {
      e->args.push_back(Relation());
      while (IsPunct(",")) {
        Advance();
        e->args.push_back(Relation());
      }
    }
    Expect(")");
    (void)name;
    return e;
  }

  std::string_view text_;
  Lexer lexer_;
  Token tok_;
  int depth_ = 0;
};

// Null counts as numeric, so adding Null and a number adds; any other kind makes + concatenate.
bool IsNumeric(const Variant& v) {
  const auto k = v.kind();
  return k == Variant::Kind::Int || k == Variant::Kind::Float || k == Variant::Kind::Bool ||
         k == Variant::Kind::DateTime || k == Variant::Kind::Null;
}

// Whole finite values below 9e15 in magnitude become integers; that is under 2^53, so the
// conversion is exact. 3.0 gives Int 3, while 2.5 and 1e16 stay floating point.
Variant Number(double d) {
  if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15) return Variant(static_cast<std::int64_t>(d));
  return Variant(d);
}

// Two numeric values compare as doubles. Otherwise the string forms compare bytewise, so "10"
// sorts before "9".
int Compare(const Variant& a, const Variant& b) {
  if (IsNumeric(a) && IsNumeric(b)) {
    const double x = a.AsFloat(), y = b.AsFloat();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  const std::string x = a.AsString(), y = b.AsString();
  return x < y ? -1 : x > y ? 1 : 0;
}

using Args = std::vector<Variant>;

// Checks only a minimum count; extra arguments are ignored.
void NeedArgs(const std::string& name, const Args& a, std::size_t n) {
  if (a.size() < n) throw ExpressionError(name + ": " + std::to_string(n) + " arguments expected");
}

// The table is built once, on first use. Its keys are upper-case because Parser stores call names
// upper-cased.
Variant CallFunction(const std::string& name, const Args& arguments) {
  static const std::map<std::string, std::function<Variant(const Args&)>> functions = {
      {"FORMATFLOAT", [](const Args& a) { NeedArgs("FormatFloat", a, 2); return Variant(rtl::FormatFloat(a[0].AsString(), a[1].AsFloat())); }},
      {"FORMATDATETIME", [](const Args& a) { NeedArgs("FormatDateTime", a, 2); return Variant(rtl::FormatDateTime(a[0].AsString(), a[1].AsDateTime())); }},
      {"FORMAT", [](const Args& a) { NeedArgs("Format", a, 2); return Variant(rtl::FormatNumber(a[0].AsString(), a[1].AsFloat())); }},
      {"INTTOSTR", [](const Args& a) { NeedArgs("IntToStr", a, 1); return Variant(rtl::IntToStr(a[0].AsInt64())); }},
      {"FLOATTOSTR", [](const Args& a) { NeedArgs("FloatToStr", a, 1); return Variant(rtl::FloatToStr(a[0].AsFloat())); }},
      {"DATETOSTR", [](const Args& a) { NeedArgs("DateToStr", a, 1); return Variant(rtl::DateToStr(a[0].AsDateTime())); }},
      {"TIMETOSTR", [](const Args& a) { NeedArgs("TimeToStr", a, 1); return Variant(rtl::TimeToStr(a[0].AsDateTime())); }},
      {"DATETIMETOSTR", [](const Args& a) { NeedArgs("DateTimeToStr", a, 1); return Variant(rtl::DateTimeToStr(a[0].AsDateTime())); }},
      {"STRTOINT", [](const Args& a) { NeedArgs("StrToInt", a, 1); return Variant(a[0].AsInt64()); }},
      {"STRTOFLOAT", [](const Args& a) { NeedArgs("StrToFloat", a, 1); return Variant(rtl::StrToFloat(a[0].AsString())); }},
      {"UPPERCASE", [](const Args& a) { NeedArgs("UpperCase", a, 1); return Variant(rtl::UpperCase(a[0].AsString())); }},
      {"LOWERCASE", [](const Args& a) { NeedArgs("LowerCase", a, 1); return Variant(rtl::LowerCase(a[0].AsString())); }},
      {"TRIM", [](const Args& a) { NeedArgs("Trim", a, 1); return Variant(rtl::Trim(a[0].AsString())); }},
      {"LENGTH", [](const Args& a) { NeedArgs("Length", a, 1); return Variant(static_cast<std::int64_t>(rtl::Length(a[0].AsString()))); }},
      {"COPY", [](const Args& a) {
         NeedArgs("Copy", a, 3);
         // The start is raised to at least 1 and the count to at least 0, so Copy(s, 0, -2)
         // becomes Copy(s, 1, 0).
         return Variant(rtl::Copy(a[0].AsString(), static_cast<std::size_t>(std::max<std::int64_t>(1, a[1].AsInt64())),
                                  static_cast<std::size_t>(std::max<std::int64_t>(0, a[2].AsInt64()))));
       }},
      {"POS", [](const Args& a) { NeedArgs("Pos", a, 2); return Variant(static_cast<std::int64_t>(rtl::Pos(a[0].AsString(), a[1].AsString()))); }},
      {"ROUND", [](const Args& a) { NeedArgs("Round", a, 1); return Number(std::nearbyint(a[0].AsFloat())); }},
      {"TRUNC", [](const Args& a) { NeedArgs("Trunc", a, 1); return Number(std::trunc(a[0].AsFloat())); }},
      {"INT", [](const Args& a) { NeedArgs("Int", a, 1); return Variant(std::trunc(a[0].AsFloat())); }},
      {"FRAC", [](const Args& a) { NeedArgs("Frac", a, 1); const double v = a[0].AsFloat(); return Variant(v - std::trunc(v)); }},
      {"ABS", [](const Args& a) { NeedArgs("Abs", a, 1); return Number(std::fabs(a[0].AsFloat())); }},
  };
  const auto f = functions.find(name);
  if (f == functions.end()) throw ExpressionError("unknown function " + name);
  return f->second(arguments);
}

}  // namespace

ExprPtr ParseExpression(std::string_view text) { return Parser(text).ParseAll(); }

// Returns the node's value; errors surface as ExpressionError.
Variant Evaluate(const Expr& e, EvalContext& ctx) {
  switch (e.op) {
    case Op::Literal: return e.value;
    case Op::Field: return ctx.Field(e.name, e.field);
    case Op::System: return ctx.System(e.name);
    case Op::Aggregate: return ctx.Aggregate(e.aggregate);
    case Op::Call: {
      // IIF needs exactly three arguments and evaluates only the chosen branch, so IIF(x = 0, 0, 1
      // / x) does not divide by zero.
      if (e.name == "IIF") {
        if (e.args.size() != 3) throw ExpressionError("IIF: 3 arguments expected");
        return Evaluate(*e.args[Evaluate(*e.args[0], ctx).AsBoolean() ? 1 : 2], ctx);
      }
      Args args;
      for (const auto& a : e.args) args.push_back(Evaluate(*a, ctx));
      return CallFunction(e.name, args);
    }
    // Goes through Number, so -5 stays an integer.
    case Op::Neg: return Number(-Evaluate(*e.args[0], ctx).AsFloat());
    case Op::Not: return Variant(!Evaluate(*e.args[0], ctx).AsBoolean());
    default: break;
  }
  // The left operand is evaluated first. AND and OR stop here when it decides the result: false
  // and (1 / 0 = 1) yields false without evaluating the division.
  const Variant a = Evaluate(*e.args[0], ctx);
  if (e.op == Op::And && !a.AsBoolean()) return Variant(false);
  if (e.op == Op::Or && a.AsBoolean()) return Variant(true);
  const Variant b = Evaluate(*e.args[1], ctx);
  switch (e.op) {
    case Op::Add:
      // 'Total: ' + 5 concatenates, while 2 + 3 gives Int 5.
      if (!IsNumeric(a) || !IsNumeric(b)) return Variant(a.AsString() + b.AsString());
      return Number(a.AsFloat() + b.AsFloat());
    case Op::Sub: return Number(a.AsFloat() - b.AsFloat());
    case Op::Mul: return Number(a.AsFloat() * b.AsFloat());
    case Op::Div: {
      const double d = b.AsFloat();
      if (d == 0) throw ExpressionError("Division by zero");
      // '/' always yields floating point: 6 / 3 gives 2.0, not Int 2.
      return Variant(a.AsFloat() / d);
    }
    case Op::IntDiv:
    case Op::Mod: {
      const std::int64_t d = b.AsInt64();
      if (d == 0) throw ExpressionError("Division by zero");
      // C++ integer division truncates toward zero: -7 div 2 is -3 and -7 mod 2 is -1.
      return Variant(e.op == Op::IntDiv ? a.AsInt64() / d : a.AsInt64() % d);
    }
    // Reached only when a is true, so b decides the result; the Or case below is reached only when
    // a is false.
    case Op::And: return Variant(b.AsBoolean());
    case Op::Or: return Variant(b.AsBoolean());
    case Op::Xor: return Variant(a.AsBoolean() != b.AsBoolean());
    case Op::Eq: return Variant(Compare(a, b) == 0);
    case Op::Ne: return Variant(Compare(a, b) != 0);
    case Op::Lt: return Variant(Compare(a, b) < 0);
    case Op::Gt: return Variant(Compare(a, b) > 0);
    case Op::Le: return Variant(Compare(a, b) <= 0);
    case Op::Ge: return Variant(Compare(a, b) >= 0);
    default: throw ExpressionError("bad expression");
  }
}

// Collects pointers into the tree, valid as long as the tree lives. An aggregate's own argument is
// not in args, so aggregates nested inside it are not collected.
void CollectAggregates(const Expr& e, std::vector<const AggregateCall*>& out) {
  if (e.op == Op::Aggregate) out.push_back(&e.aggregate);
  for (const auto& a : e.args) CollectAggregates(*a, out);
}

// With "[" and "]" as delimiters, "Sum: [SUM(x)] EUR" gives the literal "Sum: ", a parsed
// expression and the literal " EUR". Nested delimiters are counted, and single-quoted text is
// skipped so a closing bracket inside a string does not end the expression.
std::vector<TextPiece> SplitText(std::string_view text, std::string_view open, std::string_view close) {
  std::vector<TextPiece> pieces;
  std::string literal;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.substr(i, open.size()) != open) {
      literal += text[i++];
      continue;
    }
    // Find the matching closing bracket: nested pairs and quoted texts skipped.
    std::size_t j = i + open.size();
    int depth = 1;
    char quote = 0;
    while (j < text.size() && depth > 0) {
      if (quote) {
        if (text[j] == quote) quote = 0;
        ++j;
      } else if (text[j] == '\'') {
        quote = '\'';
        ++j;
      } else if (text.substr(j, open.size()) == open) {
        ++depth;
        j += open.size();
      } else if (text.substr(j, close.size()) == close) {
        if (--depth == 0) break;
        j += close.size();
      } else {
        ++j;
      }
    }
    if (depth != 0) {  // no closing bracket: the rest is text
      literal += text.substr(i);
      break;
    }
    if (!literal.empty()) pieces.push_back({std::move(literal), nullptr});
    literal.clear();
    const std::string_view inside = text.substr(i + open.size(), j - i - open.size());
    // Empty brackets pass an empty text, which the parser rejects as ending too early.
    pieces.push_back({{}, ParseExpression(inside)});
    i = j + close.size();
  }
  if (!literal.empty()) pieces.push_back({std::move(literal), nullptr});
  return pieces;
}

}  // namespace vesk::report
