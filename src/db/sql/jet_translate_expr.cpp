// Jet expressions in SQLite: operators with Jet's meaning, literals, and the
// VBA functions mapped to the ones the SQLite driver registers (jet_*), so a
// name SQLite has too (round, replace, instr, format) keeps Jet's meaning.

#include <array>
#include <charconv>
#include <string>

#include "db/sql/jet_dates.h"
#include "db/sql/jet_translator.h"
#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

// The kind of value a listed function returns. Call maps Text, Number and Bool to the matching
// Type of the expression and Unknown to Type::Unknown, so later operators such as '+' can choose
// between adding and joining.
enum class Result { Unknown, Text, Number, Bool };

// A call goes to jet_<name> only when its argument count lies within minArgs..maxArgs inclusive.
// For example, Mid with 2 or 3 arguments qualifies, but Mid with 4 falls through to a plain call
// under the name as written.
struct JetFunction {
  std::string_view name;  // lower case, without a trailing '$'
  int minArgs, maxArgs;
  Result result;
};

// The VBA functions Jet evaluates; each becomes jet_<name>. IIf, Switch,
// Choose and IsNull are written out as expressions instead.
constexpr std::array kFunctions{
    JetFunction{"nz", 1, 2, Result::Unknown},         JetFunction{"isnumeric", 1, 1, Result::Bool},
    JetFunction{"isdate", 1, 1, Result::Bool},        JetFunction{"now", 0, 0, Result::Number},
    JetFunction{"getdate", 0, 0, Result::Number},     JetFunction{"date", 0, 0, Result::Number},
    JetFunction{"time", 0, 0, Result::Number},        JetFunction{"year", 1, 1, Result::Number},
    JetFunction{"month", 1, 1, Result::Number},       JetFunction{"day", 1, 1, Result::Number},
    JetFunction{"hour", 1, 1, Result::Number},        JetFunction{"minute", 1, 1, Result::Number},
    JetFunction{"second", 1, 1, Result::Number},      JetFunction{"weekday", 1, 2, Result::Number},
    JetFunction{"datepart", 2, 4, Result::Number},    JetFunction{"dateadd", 3, 3, Result::Number},
    JetFunction{"datediff", 3, 5, Result::Number},    JetFunction{"dateserial", 3, 3, Result::Number},
    JetFunction{"timeserial", 3, 3, Result::Number},  JetFunction{"datevalue", 1, 1, Result::Number},
    JetFunction{"timevalue", 1, 1, Result::Number},   JetFunction{"cdate", 1, 1, Result::Number},
    JetFunction{"format", 1, 4, Result::Text},        JetFunction{"len", 1, 1, Result::Number},
    JetFunction{"left", 2, 2, Result::Text},          JetFunction{"right", 2, 2, Result::Text},
    JetFunction{"mid", 2, 3, Result::Text},           JetFunction{"instr", 2, 4, Result::Number},
    JetFunction{"instrrev", 2, 4, Result::Number},    JetFunction{"ltrim", 1, 1, Result::Text},
    JetFunction{"rtrim", 1, 1, Result::Text},         JetFunction{"trim", 1, 1, Result::Text},
    JetFunction{"ucase", 1, 1, Result::Text},         JetFunction{"lcase", 1, 1, Result::Text},
    JetFunction{"space", 1, 1, Result::Text},         JetFunction{"string", 2, 2, Result::Text},
    JetFunction{"replace", 3, 6, Result::Text},       JetFunction{"strcomp", 2, 3, Result::Number},
    JetFunction{"strreverse", 1, 1, Result::Text},    JetFunction{"asc", 1, 1, Result::Number},
    JetFunction{"chr", 1, 1, Result::Text},           JetFunction{"val", 1, 1, Result::Number},
    JetFunction{"str", 1, 1, Result::Text},           JetFunction{"cstr", 1, 1, Result::Text},
    JetFunction{"cint", 1, 1, Result::Number},        JetFunction{"clng", 1, 1, Result::Number},
    JetFunction{"cdbl", 1, 1, Result::Number},        JetFunction{"csng", 1, 1, Result::Number},
    JetFunction{"ccur", 1, 1, Result::Number},        JetFunction{"cbool", 1, 1, Result::Bool},
    JetFunction{"cbyte", 1, 1, Result::Number},       JetFunction{"int", 1, 1, Result::Number},
    JetFunction{"fix", 1, 1, Result::Number},         JetFunction{"abs", 1, 1, Result::Number},
    JetFunction{"sgn", 1, 1, Result::Number},         JetFunction{"sqr", 1, 1, Result::Number},
    JetFunction{"exp", 1, 1, Result::Number},         JetFunction{"log", 1, 1, Result::Number},
    JetFunction{"round", 1, 2, Result::Number},       JetFunction{"first", 1, 1, Result::Unknown},
    JetFunction{"last", 1, 1, Result::Unknown},       JetFunction{"stdev", 1, 1, Result::Number},
    JetFunction{"stdevp", 1, 1, Result::Number},      JetFunction{"var", 1, 1, Result::Number},
    JetFunction{"varp", 1, 1, Result::Number},
};

// Searches the table in order by exact name, which must already be lower case without '$'. It
// returns nullptr for names such as "sum" or "count", which Call then writes out under their own
// name.
const JetFunction* FindFunction(std::string_view lower) {
  for (const JetFunction& f : kFunctions)
    if (f.name == lower) return &f;
  return nullptr;
}

// Folds only ASCII A-Z and leaves other bytes unchanged, then drops one trailing '$'. So "LEFT$"
// and "Left" both look up as "left".
std::string LowerName(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (!out.empty() && out.back() == '$') out.pop_back();  // Left$ is Left returning text
  return out;
}

// to_chars without a precision gives the shortest text that reads back as the same double, e.g.
// 45000.5 stays "45000.5". It is used for the serial value of a date literal.
std::string NumberText(double v) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, end);
}

// Writes a two-argument call to a driver function, e.g. ("mod", "a", "b") gives "jet_mod(a, b)".
// It is used for the operators whose Jet meaning the driver supplies.
std::string Operator(std::string_view function, const std::string& a, const std::string& b) {
  std::string out = "jet_";
  out.append(function).append("(").append(a).append(", ").append(b).append(")");
  return out;
}

// The plain text before the first wildcard of a LIKE pattern ('abc' of
// 'abc%'), when the pattern is a literal that has one.
// "(a op b)", built in one buffer.
std::string Binary(std::string_view a, std::string_view op, std::string_view b) {
  std::string out;
  // Four extra bytes: the two parentheses and the spaces on either side of op. For example, ("a",
  // "+", "b") gives "(a + b)".
  out.reserve(a.size() + op.size() + b.size() + 4);
  out.append(1, '(').append(a).append(1, ' ').append(op).append(1, ' ').append(b).append(1, ')');
  return out;
}

// Copies characters up to the first %, _ or [. 'abc%' gives "abc". 'abc' gives "" because an exact
// pattern has no wildcard, so the whole text equals the pattern. '%abc' gives "" too.
std::string LikePrefix(std::string_view pattern) {
  std::string prefix;
  for (char c : pattern) {
    if (c == '%' || c == '_' || c == '[') break;
    prefix += c;
  }
  return prefix.size() == pattern.size() ? std::string() : prefix;
}

}  // namespace

// The whole expression is parenthesised before COLLATE, because in SQLite COLLATE binds tighter
// than any binary operator. Without the parentheses, "a || b" would collate only b.
std::string JetTranslator::WithCollation(const Expr& e) {
  return "(" + e.sql + ") COLLATE " + std::string(kJetCollation);
}

// A condition used as a value reads as Jet's True (-1) or False (0); as a
// condition it stays as it is, so its column keeps its index.
std::string JetTranslator::AsValue(const Expr& e) { return e.type == Type::Logic ? "(-(" + e.sql + "))" : e.sql; }
// Same result as the const overload, but it moves the text out when no wrapping is needed, so a
// growing left operand such as a + b + c is not copied. A Logic "(a = b)" becomes "(-((a = b)))".
std::string JetTranslator::AsValue(Expr&& e) {
  return e.type == Type::Logic ? "(-(" + e.sql + "))" : std::move(e.sql);
}

// Entry to the precedence chain, loosest first: Or/Xor, And, Not, comparisons with
// Like/Between/In/Is, &, + and -, Mod, \, * and /, unary signs, ^, then primaries. Each level
// calls the next one for its operands, so tighter operators end up nested inside looser ones.
JetTranslator::Expr JetTranslator::Expression() { return OrExpr(); }

// Left associative, so "a Or b Xor c" nests (a Or b) inside the Xor. Xor tests each side against
// zero and compares the two results with <>, so any non-zero value counts as true; -1 Xor 5 gives
// (1 <> 1), which is false.
JetTranslator::Expr JetTranslator::OrExpr() {
  Expr left = AndExpr();
  for (;;) {
    if (AcceptWord("or")) {
      left = {"(" + left.sql + " OR " + AndExpr().sql + ")", Type::Logic};
    } else if (AcceptWord("xor")) {
      left = {"(((" + left.sql + ") <> 0) <> ((" + AndExpr().sql + ") <> 0))", Type::Logic};
    } else if (IsWord("eqv") || IsWord("imp")) {
      // Eqv and Imp are rejected with the operator's text in upper case instead of being
      // translated.
      Unsupported("the operator " + rtl::UpperCase(Peek().text));
    } else {
      return left;
    }
  }
}

// Binds tighter than Or. Its result is Logic, so when used as a value it reads as -1 or 0 through
// AsValue.
JetTranslator::Expr JetTranslator::AndExpr() {
  Expr left = NotExpr();
  while (AcceptWord("and")) left = {"(" + left.sql + " AND " + NotExpr().sql + ")", Type::Logic};
  return left;
}

// Recursive, so "Not Not a" nests. It sits above Comparison, so "Not a = b" negates the whole
// comparison.
JetTranslator::Expr JetTranslator::NotExpr() {
  if (AcceptWord("not")) return {"(NOT " + NotExpr().sql + ")", Type::Logic};
  return Comparison();
}

// Loops so that chained comparisons nest left to right. "!=" and "==" are accepted and written as
// "<>" and "=". Both operands pass through AsValue, so a comparison inside a comparison is
// compared as -1 or 0.
JetTranslator::Expr JetTranslator::Comparison() {
  Expr left = Concatenation();
  for (;;) {
    const JetToken& t = Peek();
    if (t.kind == JetTokenKind::Symbol &&
        (t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" || t.text == "<=" || t.text == ">=" ||
         t.text == "!=" || t.text == "==")) {
      const std::string op = t.text == "!=" ? "<>" : t.text == "==" ? "=" : std::string(t.text);
      Next();
      const Expr right = Concatenation();
      // Texts compare without regard to case. A column brings its own
      // collation; an explicit one is added only where a side is known to be
      // text, so number comparisons keep the index of their column.
      const bool text = left.type == Type::Text || right.type == Type::Text;
      // Only the right operand carries the COLLATE. SQLite honours an explicit collation on either
      // side, so the left column stays bare. For example, Name = 'x' gives "(Name = ('x') COLLATE
      // ...)".
      const Expr value{AsValue(right), right.type};
      left = {Binary(AsValue(std::move(left)), op, text ? WithCollation(value) : value.sql), Type::Logic};
      continue;
    }
    // A Not after the left operand is consumed only when Like, Between or In follows it. Any other
    // Not is left in place, and the loop ends at the final else.
    bool negated = false;
    if (IsWord("not") && (IsWord("like", 1) || IsWord("between", 1) || IsWord("in", 1))) {
      Next();
      negated = true;
    }
    // Only Is Null and Is Not Null are taken; any other word after Is fails in ExpectWord("null").
    if (AcceptWord("is")) {
      const bool isNot = AcceptWord("not");
      ExpectWord("null");
      left = {"(" + left.sql + (isNot ? " IS NOT NULL)" : " IS NULL)"), Type::Logic};
    } else if (AcceptWord("like")) {
      left = Like(std::move(left), negated);
    } else if (AcceptWord("between")) {
      // The bounds are parsed at the Concatenation level, so the And between them is taken by
      // ExpectWord rather than by AndExpr. In "x Between 1 And 5 And y", the "And y" is left for
      // the caller.
      const Expr low = Concatenation();
      ExpectWord("and");
      const Expr high = Concatenation();
      // The collation goes on the tested value when any of the three parts is known to be text.
      const bool text = left.type == Type::Text || low.type == Type::Text || high.type == Type::Text;
      const Expr value{AsValue(left), left.type};
      left = {"(" + (text ? WithCollation(value) : value.sql) + (negated ? " NOT" : "") + " BETWEEN " +
                  AsValue(low) + " AND " + AsValue(high) + ")",
              Type::Logic};
    } else if (AcceptWord("in")) {
      // Takes either a subquery or a list of full expressions. In a list, one text item makes the
      // whole test ignore case; for a subquery, only the left operand's type decides.
      ExpectSymbol("(");
      std::string list;
      bool text = left.type == Type::Text;
      if (IsWord("select")) {
        list = Select();
      } else {
        for (bool first = true; first || AcceptSymbol(","); first = false) {
          const Expr item = Expression();
          text = text || item.type == Type::Text;
          if (!first) list += ", ";
          list += AsValue(item);
        }
      }
      ExpectSymbol(")");
      const Expr value{AsValue(left), left.type};
      left = {"(" + (text ? WithCollation(value) : value.sql) + (negated ? " NOT" : "") + " IN (" + list + "))",
              Type::Logic};
    } else {
      if (negated) Fail("expected LIKE, BETWEEN or IN");
      // Any other token ends this level and leaves that token for the levels above.
      return left;
    }
  }
}

// LIKE with the ANSI-92 wildcards %, _ and [...], letter case ignored. A
// literal pattern with a plain prefix ('abc%') on a column also gets the
// index range of the prefix, which the engine cannot derive from a
// registered function: texts from the prefix up to the prefix followed by
// the highest character; numbers (which sort before texts) are searched
// separately when the prefix starts like a number.
JetTranslator::Expr JetTranslator::Like(Expr value, bool negated) {
  // The token positions before and after the pattern show whether it was exactly one token. 'abc%'
  // qualifies as a literal, while 'abc' & x does not.
  const std::size_t patternStart = pos_;
  const Expr pattern = Concatenation();
  const std::size_t patternEnd = pos_;
  std::string escape;
  if (AcceptWord("escape")) escape = ", " + Concatenation().sql;  // the engine's own clause
  std::string test = "jet_like(" + value.sql + ", " + pattern.sql + escape + ")";
  // Names the pattern's first token; it is treated as a literal only after the checks below.
  const JetToken& literal = tokens_[patternStart];
  // The range is added only for a bare column, because a parenthesised one has column cleared. It
  // also requires no Not, no Escape, and a single text token as the pattern.
  if (!negated && value.column && escape.empty() && patternEnd == patternStart + 1 &&
      literal.kind == JetTokenKind::Text) {
    const std::string prefix = LikePrefix(UnquoteSqlSection(literal.text));
    if (!prefix.empty()) {
      const std::string collate = " COLLATE " + std::string(kJetCollation);
      const std::string low = QuoteText(prefix) + collate;
      // For the prefix "abc", the range becomes v >= 'abc' AND v < 'abc' followed by the highest
      // character, both under the Jet collation. This covers every text that starts with "abc".
      const std::string high = QuoteText(prefix + "\xF4\x8F\xBF\xBF") + collate;  // U+10FFFF
      std::string range = value.sql + " >= " + low + " AND " + value.sql + " < " + high;
      const char c = prefix.front();
      // A prefix that starts like a number (digit, sign, point or space) may also match numbers
      // stored in the column. Those sort before all texts, so "v < ''" adds them; for example,
      // '1%' can then still reach a stored 10.
      if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == ' ')
        range = "(" + range + ") OR " + value.sql + " < ''" + collate;
      // The range is combined with the real test by AND, so it only narrows the search; jet_like
      // still decides each row.
      return {"((" + range + ") AND " + test + ")", Type::Logic};
    }
  }
  // A negated Like is Logic. A plain Like is Bool, which AsValue leaves unwrapped, so jet_like's
  // own result is used directly as a value.
  if (negated) return {"(NOT " + test + ")", Type::Logic};
  return {test, Type::Bool};
}

// Binds looser than + and -, so "a & b + c" joins a with the sum. Its result is always Text.
JetTranslator::Expr JetTranslator::Concatenation() {
  Expr left = Additive();
  // '&' joins texts, Null counting as an empty text (Null & Null is Null);
  // '||' is the engine's own, which statements of the library use.
  for (;;) {
    if (AcceptSymbol("&")) left = {Operator("cat", AsValue(std::move(left)), AsValue(Additive())), Type::Text};
    else if (AcceptSymbol("||")) left = {Binary(AsValue(std::move(left)), "||", AsValue(Additive())), Type::Text};
    else return left;
  }
}

JetTranslator::Expr JetTranslator::Additive() {
  Expr left = Modulo();
  for (;;) {
    // A known Number on either side wins over Text: 1 + Name adds, 'a' + Name joins with ||, and
    // two Unknown sides become jet_add, which decides when the statement runs.
    if (AcceptSymbol("+")) {
      Expr right = Modulo();
      // Logic operands become -1 or 0 Numbers first, so True + 1 is the numeric sum "((-(...)) +
      // 1)".
      for (Expr* side : {&left, &right}) {
        if (side->type != Type::Logic) continue;
        side->sql = AsValue(*side);
        side->type = Type::Number;
      }
      // '+' adds numbers and joins texts; which one, a known operand decides,
      // else the values do when the statement runs.
      if (left.type == Type::Number || right.type == Type::Number)
        left = {Binary(left.sql, "+", right.sql), Type::Number};
      else if (left.type == Type::Text || right.type == Type::Text)
        left = {Binary(left.sql, "||", right.sql), Type::Text};
      else
        left = {Operator("add", left.sql, right.sql), Type::Unknown};
    } else if (AcceptSymbol("-")) {
      // Minus is always numeric, whatever the operand types.
      left = {Binary(AsValue(std::move(left)), "-", AsValue(Modulo())), Type::Number};
    } else {
      return left;
    }
  }
}

JetTranslator::Expr JetTranslator::Modulo() {
  Expr left = IntegerDivision();
  while (AcceptWord("mod"))
    left = {Operator("mod", AsValue(std::move(left)), AsValue(IntegerDivision())), Type::Number};
  return left;
}

JetTranslator::Expr JetTranslator::IntegerDivision() {
  Expr left = Multiplicative();
  while (AcceptSymbol("\\"))
    left = {Operator("intdiv", AsValue(std::move(left)), AsValue(Multiplicative())), Type::Number};
  return left;
}

// * stays SQLite's own operator; / goes through jet_div.
JetTranslator::Expr JetTranslator::Multiplicative() {
  Expr left = Unary();
  for (;;) {
    if (AcceptSymbol("*")) {
      left = {Binary(AsValue(std::move(left)), "*", AsValue(Unary())), Type::Number};
    } else if (AcceptSymbol("/")) {
      left = {Operator("div", AsValue(std::move(left)), AsValue(Unary())), Type::Number};  // always a float division
    } else {
      return left;
    }
  }
}

// Signs sit above Power, so "-2 ^ 2" is -(2 ^ 2) = -4. A unary plus is dropped.
JetTranslator::Expr JetTranslator::Unary() {
  if (AcceptSymbol("-")) return {"(- " + AsValue(Unary()) + ")", Type::Number};
  if (AcceptSymbol("+")) return Unary();
  return Power();
}

// Left associative, so 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64. A minus right after ^ signs the exponent, so
// 2 ^ -1 becomes jet_pow(2, (- 1)).
JetTranslator::Expr JetTranslator::Power() {
  Expr left = Primary();
  while (AcceptSymbol("^")) {
    std::string right;
    if (AcceptSymbol("-")) right = "(- " + AsValue(Primary()) + ")";
    else right = AsValue(Primary());
    left = {Operator("pow", AsValue(std::move(left)), right), Type::Number};
  }
  return left;
}

// Comma-separated expressions, each turned into a value; Insert uses this for the rows of VALUES.
std::string JetTranslator::ExpressionList() {
  std::string out;
  for (bool first = true; first || AcceptSymbol(","); first = false) {
    if (!first) out += ", ";
    out += AsValue(Expression());
  }
  return out;
}

// Dispatches on the token kind. Word tokens fall through to the keyword checks after the switch.
JetTranslator::Expr JetTranslator::Primary() {
  const JetToken& t = Peek();
  switch (t.kind) {
    case JetTokenKind::Number:
      Next();
      return {std::string(t.text), Type::Number};
    case JetTokenKind::Text:
      Next();
      // A text token that starts with a single quote is copied as it stands. Any other quoting is
      // removed and the text is quoted again with QuoteText.
      return {t.text.front() == '\'' ? std::string(t.text) : QuoteText(UnquoteSqlSection(t.text)), Type::Text};
    case JetTokenKind::Date: {
      Next();
      // The first and last characters (the # delimiters) are cut off before parsing. The parsed
      // date's serial value becomes a number literal.
      const auto dt = ParseJetDateLiteral(t.text.substr(1, t.text.size() - 2));
      if (!dt) {
        --pos_;
        Fail("invalid date literal " + std::string(t.text) + " (expected #m/d/yyyy#, #yyyy-mm-dd# or #hh:nn:ss#)");
      }
      return {NumberText(dt->Value()), Type::Number};
    }
    case JetTokenKind::Parameter:
      Next();
      // Each bare ? is numbered in order of appearance through positional_, giving ?1, ?2 and so
      // on.
      if (t.text == "?") return {"?" + std::to_string(++positional_), Type::Unknown};
      return {std::string(t.text), Type::Unknown};
    case JetTokenKind::Symbol:
      if (AcceptSymbol("(")) {
        // A parenthesis that opens a SELECT is a subquery. Any other parenthesis groups an
        // expression and clears column, so a parenthesised column no longer gets the Like prefix
        // range.
        if (IsWord("select")) {
          std::string sub = "(" + Select() + ")";
          ExpectSymbol(")");
          return {std::move(sub), Type::Unknown};
        }
        Expr inner = Expression();
        if (AcceptSymbol(",")) Fail("a list of values is allowed only after IN");
        ExpectSymbol(")");
        inner.sql = "(" + inner.sql + ")";
        inner.column = false;
        return inner;
      }
      Fail("expected a value");
    case JetTokenKind::Name:
      return NameExpression();
    case JetTokenKind::Word:
      break;
    case JetTokenKind::End:
      Fail("expected a value");
  }

  // True and False become the numbers -1 and 0, not Logic.
  if (AcceptWord("true")) return {"-1", Type::Number};
  if (AcceptWord("false")) return {"0", Type::Number};
  if (AcceptWord("null")) return {"NULL", Type::Unknown};
  // Exists must be followed by "(". Both tokens are consumed before the subquery is read.
  if (IsWord("exists") && IsSymbol("(", 1)) {
    Next();
    Next();
    std::string sub = "EXISTS (" + Select() + ")";
    ExpectSymbol(")");
    return {std::move(sub), Type::Logic};
  }
  if (AcceptWord("case")) {  // not Jet's, but SQLite's own statements of the library use it
    std::string out = "CASE";
    if (!IsWord("when")) out += " " + Expression().sql;
    while (AcceptWord("when")) {
      out += " WHEN " + Expression().sql;
      ExpectWord("then");
      out += " THEN " + Expression().sql;
    }
    if (AcceptWord("else")) out += " ELSE " + Expression().sql;
    ExpectWord("end");
    return {out + " END", Type::Unknown};
  }
  // The type after AS is copied token by token up to the closing parenthesis.
  if (IsWord("cast") && IsSymbol("(", 1)) {
    Next();
    Next();
    std::string out = "CAST(" + Expression().sql;
    ExpectWord("as");
    out += " AS";
    while (!IsSymbol(")") && Peek().kind != JetTokenKind::End) out += " " + std::string(Next().text);
    ExpectSymbol(")");
    return {out + ")", Type::Unknown};
  }
  // Left, Right and Asc are functions too, not only clause words.
  if (IsSymbol("(", 1) && (IsWord("left") || IsWord("right") || IsWord("asc") || !IsReserved())) {
    const JetToken& name = Next();
    return Call(name.text, name.offset);
  }
  if (IsReserved()) Fail("expected a value");
  return NameExpression();
}

// Checks PARAMETERS declarations only for an unqualified name; a name followed by '.' or '!' is
// always read as a column.
JetTranslator::Expr JetTranslator::NameExpression() {
  const JetToken& first = Peek();
  // A name declared by PARAMETERS is that parameter.
  if (!declared_.empty() && !IsSymbol(".", 1) && !IsSymbol("!", 1)) {
    // Name tokens are unquoted first, then folded by LowerName, so the lookup ignores case and a
    // trailing '$'.
    const std::string key =
        LowerName(first.kind == JetTokenKind::Name ? UnquoteSqlSection(first.text) : std::string(first.text));
    if (auto it = declared_.find(key); it != declared_.end()) {
      Next();
      // A declared parameter becomes ?n, using the number stored for it in declared_.
      return {"?" + std::to_string(it->second), Type::Unknown};
    }
  }
  Expr e;
  e.sql = QualifiedName();
  e.column = true;
  // A '.' followed by '*' after the name is refused here.
  if (IsSymbol(".") && IsSymbol("*", 1)) Fail("'.*' is allowed only in the list of a SELECT");
  return e;
}

// Reads the arguments first. It then writes IIf, Switch, Choose and IsNull inline, sends table
// functions to jet_<name>, and writes any other call under its name as given.
JetTranslator::Expr JetTranslator::Call(std::string_view name, std::size_t /*nameOffset*/) {
  ExpectSymbol("(");
  const std::string lower = LowerName(name);

  // Aggregates and the engine's own functions keep their arguments' forms.
  std::vector<Expr> args;
  std::string star;
  bool distinct = false;
  // '*' is accepted only as the sole argument, as in Count(*). Distinct is accepted only before
  // the first argument.
  if (AcceptSymbol("*")) {
    star = "*";
  } else if (!IsSymbol(")")) {
    distinct = AcceptWord("distinct");
    for (bool first = true; first || AcceptSymbol(","); first = false) args.push_back(Expression());
  }
  ExpectSymbol(")");
  // Values are Jet's values; the conditions of IIf and Switch stay conditions.
  for (std::size_t i = 0; i < args.size(); ++i) {
    // IIf's first argument, Switch's even positions and IsNull's argument stay conditions; every
    // other argument becomes a value. In Switch(a > 1, 'x', a > 0, 'y'), positions 0 and 2 stay
    // conditions.
    const bool condition = (lower == "iif" && i == 0) || (lower == "switch" && i % 2 == 0) || lower == "isnull";
    if (!condition) args[i].sql = AsValue(args[i]);
  }
  auto joined = [&](std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < args.size(); ++i) {
      if (i > from) out += ", ";
      out += args[i].sql;
    }
    return out;
  };
  const int count = static_cast<int>(args.size());

  if (lower == "iif") {
    if (count != 3) Fail("IIf takes three arguments");
    // The type is the branches' shared type: IIf(c, 'a', 'b') is Text, while IIf(c, 1, 'b') is
    // Unknown.
    const Type type = args[1].type == args[2].type ? args[1].type : Type::Unknown;
    return {"(CASE WHEN " + args[0].sql + " THEN " + args[1].sql + " ELSE " + args[2].sql + " END)", type};
  }
  if (lower == "switch") {
    if (count == 0 || count % 2 != 0) Fail("Switch takes pairs of a condition and a value");
    std::string out = "(CASE";
    for (int i = 0; i < count; i += 2) out += " WHEN " + args[i].sql + " THEN " + args[i + 1].sql;
    return {out + " END)", Type::Unknown};
  }
  if (lower == "choose") {
    if (count < 2) Fail("Choose takes an index and at least one value");
    // The index is cast to INTEGER. Choose(2, 'a', 'b') gives "CASE CAST(2 AS INTEGER) WHEN 1 THEN
    // 'a' WHEN 2 THEN 'b' END", which is 'b'. An index out of range matches no WHEN and gives
    // NULL.
    std::string out = "(CASE CAST(" + args[0].sql + " AS INTEGER)";
    for (int i = 1; i < count; ++i) out += " WHEN " + std::to_string(i) + " THEN " + args[i].sql;
    return {out + " END)", Type::Unknown};
  }
  if (lower == "isnull") {
    if (count != 1) Fail("IsNull takes one argument");
    // IsNull reads as -1 or 0 through the negated IS NULL test.
    return {"(-(" + args[0].sql + " IS NULL))", Type::Bool};
  }
  // A table function is used only with no '*', no Distinct and an argument count in range.
  // Otherwise the call takes the generic form, e.g. Round(x, 1, 2) is written as given.
  if (const JetFunction* f = FindFunction(lower); f && star.empty() && !distinct && count >= f->minArgs &&
                                                  count <= f->maxArgs) {
    const Type type = f->result == Result::Text     ? Type::Text
                      : f->result == Result::Number ? Type::Number
                      : f->result == Result::Bool   ? Type::Bool
                                                    : Type::Unknown;
    return {"jet_" + lower + "(" + joined(0) + ")", type};
  }
  // Count, Sum, Avg, Min, Max and the engine's own functions.
  std::string out(name);
  out += "(";
  if (distinct) out += "DISTINCT ";
  out += star.empty() ? joined(0) : star;
  out += ")";
  Type type = Type::Unknown;
  // Count is a Number. Min and Max with one argument take that argument's type, so Max(Name) stays
  // Text for a later comparison. Every other call is Unknown.
  if (lower == "count") type = Type::Number;
  if ((lower == "min" || lower == "max") && count == 1) type = args[0].type;
  return {out, type};
}

}  // namespace vesk::db
