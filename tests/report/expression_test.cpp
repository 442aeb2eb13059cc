/*
 * Checks the report expression language and the memo display formats against a fixed context. Text
 * splits a memo text into literal pieces and bracketed expressions, evaluates each expression with
 * Fixed and joins the results, so each case holds the text a memo would show. Fixed answers a few
 * known fields and system names, throws ExpressionError for anything else and echoes aggregate
 * calls as text. Numbers come out with a comma as the decimal separator, and ValueText applies a
 * memo's display format to a value.
 */
#include <gtest/gtest.h>

#include "report/expression.h"
#include "report/value_text.h"
#include "rtl/float_format.h"

namespace vesk::report {
namespace {

// Answers only the listed dataset and field pairs; any other field or system name throws an error
// whose text the error cases look for.
class Fixed final : public EvalContext {
 public:
  Variant Field(const std::string& dataSet, const std::string& field) override {
    if (dataSet == "UserData" && field == "amount") return Variant(1234.5);
    if (dataSet == "UserData" && field == "name") return Variant("Иванов");
    if (dataSet == "UserData_2" && field == "n") return Variant(3);
    // An empty Variant, which a memo shows as nothing.
    if (dataSet == "UserData" && field == "empty") return {};
    throw ExpressionError("dataset " + dataSet + " has no field " + field);
  }
  Variant System(const std::string& name) override {
    if (name == "Page#") return Variant(2);
    if (name == "TotalPages#") return Variant(5);
    throw ExpressionError("unknown name " + name);
  }
  // Returns the function, the band and whether an argument was given, so cases see how an
  // aggregate call was parsed without it being computed.
  Variant Aggregate(const AggregateCall& call) override {
    return Variant(call.function + "/" + call.band + "/" + (call.argument ? "arg" : "none"));
  }
};

std::string Text(const std::string& text) {
  Fixed ctx;
  std::string out;
  // Literal pieces are copied as they stand; expressions are evaluated and turned into text.
  for (const auto& piece : SplitText(text, "[", "]"))
    out += piece.expression ? Evaluate(*piece.expression, ctx).AsString() : piece.literal;
  return out;
}

TEST(Expression, TextsWithExpressions) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"[UserData.\"name\"]", "Иванов"},
      {"Name: [<UserData.\"name\">]!", "Name: Иванов!"},
      {"Page [Page#] of [TotalPages#]", "Page 2 of 5"},
      {"[<Page#> + 1]", "3"},
      {"[<UserData.\"amount\"> * 2]", "2469"},
      {"[<UserData.\"amount\"> / 4]", "308,625"},
      {"[7 div 2] [7 mod 2] [-(3 - 5)]", "3 1 2"},
      {"['a' + 'b' + IntToStr(<UserData_2.\"n\">)]", "ab3"},
      {"[IIF(<UserData.\"amount\"> > 1000, 'big', 'small')]", "big"},
      {"[IIF((<Page#> = 2) and not (<TotalPages#> < 5), 'yes', 'no')]", "yes"},
      {"[FormatFloat('#,##0.00', <UserData.\"amount\">)]", "1\xC2\xA0" "234,50"},
      {"[FormatFloat('0.###', 2.5)] [FormatFloat('000', 7)] [FormatFloat('0.00;(0.00)', -1.5)]", "2,5 007 (1,50)"},
      {"[FormatDateTime('dd.mm.yyyy', 45000)]", "15.03.2023"},
      {"[Format('%2.2n', 1234567.891)]", "1\xC2\xA0" "234\xC2\xA0" "567,89"},
      {"[UpperCase('абв')] [Copy('Договор', 1, 3)] [Length('абв')]", "АБВ Дог 3"},
      {"[SUM(<UserData.\"amount\">, MasterData1)] [COUNT(MasterData1)]", "SUM/MasterData1/arg COUNT/MasterData1/none"},
      {"[UserData.\"empty\"]|", "|"},
      {"[Page#]] [no closing", "2] [no closing"},
      {"['it''s [not] an expression']", "it's [not] an expression"},
  };
  // For example, amount 1234.5 / 4 = 308.625 prints as 308,625; a lone ] stays literal and an
  // unclosed [ leaves the rest as text; a doubled quote inside a string is one quote, and brackets
  // inside a string are not split.
  for (const auto& c : cases) EXPECT_EQ(Text(c.text), c.expected) << c.text;
}

TEST(Expression, ErrorsNameTheProblem) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"[1 +]", "the expression ends too early"},
      {"[(1]", "\")\" expected"},
      {"[UserData.\"name]", "unterminated quoted text"},
      {"[Nonsense(1)]", "unknown function NONSENSE"},
      {"[UserData.\"nofield\"]", "dataset UserData has no field nofield"},
      {"[Foo]", "unknown name Foo"},
      {"[1 / 0]", "Division by zero"},
      {"[IIF(1, 2)]", "IIF: 3 arguments expected"},
  };
  // Each faulty text must throw, and the message must contain the expected phrase.
  for (const auto& c : cases) {
    try {
      Text(c.text);
      ADD_FAILURE() << c.text;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.text << ": " << e.what();
    }
  }
}

TEST(Expression, DisplayFormatsOfMemos) {
  ReportObject memo;
  const struct {
    FormatKind kind;
    const char* format;
    const char* separator;
    Variant value;
    const char* expected;
  } cases[] = {
      {FormatKind::Numeric, "%2.2f", "", Variant(3.14159), "3,14"},
      {FormatKind::Numeric, "%2.2f", ".", Variant(3.14159), "3.14"},
      {FormatKind::Numeric, "%2.2n", "", Variant(-1234.5), "-1\xC2\xA0" "234,50"},
      {FormatKind::Numeric, "#,##0.00", "", Variant(1234567), "1\xC2\xA0" "234\xC2\xA0" "567,00"},
      {FormatKind::Numeric, "%g", "", Variant(0.5), "0,5"},
      {FormatKind::Numeric, "%d", "", Variant(42.9), "42"},
      {FormatKind::Numeric, "%2.2f", "", Variant("text"), "text"},
      {FormatKind::DateTime, "dd.mm.yyyy", "", Variant(TDateTime(45000.5)), "15.03.2023"},
      {FormatKind::Boolean, "нет,да", "", Variant(true), "да"},
      {FormatKind::Text, "", "", Variant(2.5), "2,5"},
  };
  // A set separator replaces the comma as decimal separator, as in 3.14; %d drops the fraction of
  // 42.9; a text value passes through a numeric format unchanged; a Boolean format lists the false
  // text first and the true text second.
  for (const auto& c : cases) {
    memo.displayFormat = {c.kind, QString::fromUtf8(c.format), QString::fromUtf8(c.separator)};
    EXPECT_EQ(ValueText(memo, c.value), c.expected) << c.format;
  }
  memo.displayFormat = {};
  // With no display format and hideZeros set, zero shows as an empty string.
  memo.hideZeros = true;
  EXPECT_EQ(ValueText(memo, Variant(0)), "");
}

}  // namespace
}  // namespace vesk::report
