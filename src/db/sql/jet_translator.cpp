// The token and name helpers of the Jet translator, and the statement dispatch.

#include "db/sql/jet_translator.h"

#include <array>

#include "db/db_error.h"
#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

// Words that end a table reference or an expression, so never an alias.
constexpr std::array<std::string_view, 32> kClauseWords{
    "where", "group",  "order", "having", "union",   "inner",  "left",   "right",     "full",  "cross", "join",
    "on",    "set",    "into",  "values", "limit",   "offset", "from",  "select",    "and",   "or",    "not",
    "in",    "as",     "asc",   "desc",   "natural", "using",  "except", "intersect", "outer", "with"};

}  // namespace

std::string JetTranslator::NameText(const JetToken& t) {
  // A bare word is kept as written; bracketed names and texts go through UnquoteSqlSection.
  return t.kind == JetTokenKind::Word ? std::string(t.text) : UnquoteSqlSection(t.text);
}

// The statement is lexed once, up front. The printer is picked by target, owned here, and used
// through the SQLite printer's type.
JetTranslator::JetTranslator(std::string_view sql, jet::JetSchema* schema, JetTarget target)
    : sql_(sql),
      tokens_(LexJet(sql)),
      schema_(schema),
      target_(target),
      ownPrinter_(target == JetTarget::Postgres ? std::make_unique<jet::PostgresPrinter>(tree_)
                                                : std::make_unique<jet::SqlitePrinter>(tree_)),
      printer_(*ownPrinter_) {
  // Nodes store token indices, so the tree reads texts through this pointer into the object
  // itself; that is why copying is refused.
  tree_.tokens = &tokens_;
}

// ---- tokens -------------------------------------------------------------------

void JetTranslator::ExpectWord(std::string_view word) {
  if (!AcceptWord(word)) Fail("expected " + rtl::UpperCase(word));
}

void JetTranslator::ExpectSymbol(std::string_view symbol) {
  if (!AcceptSymbol(symbol)) Fail("expected '" + std::string(symbol) + "'");
}

// A ';' counts as the end too, which stops the PARAMETERS list at its terminator.
bool JetTranslator::AtEnd() const { return Peek().kind == JetTokenKind::End || IsSymbol(";"); }

std::string_view JetTranslator::SourceFrom(std::size_t offset) const {
  // Empty when no token has been taken since offset.
  return offset < lastEnd_ ? sql_.substr(offset, lastEnd_ - offset) : std::string_view();
}

void JetTranslator::Fail(const std::string& what) const {
  const JetToken& t = Peek();
  // The message shows up to 40 characters of the statement from the failing token.
  const std::string near = t.kind == JetTokenKind::End ? "at the end of the statement"
                                                        : "near '" + std::string(sql_.substr(t.offset, 40)) + "'";
  throw DbError(ErrorCategory::Statement, "Jet SQL syntax error: " + what + " " + near);
}

void JetTranslator::Unsupported(const std::string& construct) const {
  throw DbError(ErrorCategory::Statement, "Jet SQL: " + construct + " is not supported on " +
                                              (target_ == JetTarget::Postgres ? "PostgreSQL" : "the embedded database"));
}

// Takes every remaining token and returns the source from the first one's start to the last one's
// end. If already at the end, begin equals end and the text is empty.
std::string JetTranslator::Verbatim() {
  const std::size_t begin = Peek().offset;
  std::size_t end = begin;
  while (Peek().kind != JetTokenKind::End) {
    const JetToken& t = Next();
    end = t.offset + t.text.size();
  }
  return std::string(sql_.substr(begin, end - begin));
}

// ---- names --------------------------------------------------------------------

bool JetTranslator::IsNameToken(std::size_t ahead) const {
  const JetToken& t = Peek(ahead);
  return t.kind == JetTokenKind::Word || t.kind == JetTokenKind::Name;
}

std::string JetTranslator::Identifier() {
  const JetToken& t = Peek();
  if (t.kind == JetTokenKind::Word) return BacktickQuoted(Next().text);
  if (t.kind == JetTokenKind::Name) return BacktickQuoted(UnquoteSqlSection(Next().text));
  // Fail never returns, so nothing is returned after it.
  Fail("expected a name");
}

jet::NameRef JetTranslator::Name() {
  // Records where the name starts and counts its parts. A separator not followed by a name is left
  // unread. For a!b.c the count is 3, at tokens pos, pos + 2 and pos + 4.
  jet::NameRef name{static_cast<std::uint32_t>(pos_), 1};
  Identifier();
  while ((IsSymbol(".") || IsSymbol("!")) && IsNameToken(1)) {
    Next();
    Next();
    ++name.parts;
  }
  return name;
}

bool JetTranslator::IsReserved(std::size_t ahead) const {
  const JetToken& t = Peek(ahead);
  // Two to nine letters spans the clause words, from on to intersect, so most words skip the loop.
  if (t.kind != JetTokenKind::Word || t.text.size() < 2 || t.text.size() > 9) return false;
  // OR-ing 0x20 lowers an ASCII letter. The first letter only filters; SameWord decides.
  const char first = static_cast<char>(t.text[0] | 0x20);  // ASCII lower case
  for (std::string_view w : kClauseWords)
    if (w[0] == first && SameWord(t.text, w)) return true;
  return false;
}

bool JetTranslator::AtAlias() const {
  const JetToken& t = Peek();
  // A bracketed name can always be an alias; a bare word only when it is no clause word. So in
  // FROM t WHERE x, WHERE is not taken as t's alias.
  return t.kind == JetTokenKind::Name || (t.kind == JetTokenKind::Word && !IsReserved());
}

jet::Alias JetTranslator::OptionalAlias() {
  const bool as = AcceptWord("as");
  if (!as && !AtAlias()) return {};
  // The alias keeps the index of its name's token, after any AS. Index 0 never names one.
  const jet::Alias alias{static_cast<std::uint32_t>(pos_)};
  // A quoted text is an alias only after AS. Anything else after AS must be a name, or Identifier
  // fails.
  if (as && Peek().kind == JetTokenKind::Text) Next();  // AS 'name'
  else Identifier();
  return alias;
}

// ---- statements ---------------------------------------------------------------

// PARAMETERS name type, ...; declares the names that stand for the
// parameters, in the order they are passed; a '?' after them takes the
// positions that follow.
void JetTranslator::Parameters() {
  int position = 0;
  while (!AtEnd()) {
    const JetToken& name = Next();
    if (name.kind != JetTokenKind::Word && name.kind != JetTokenKind::Name) Fail("expected a parameter name");
    // Each name maps, lower-cased, to its 1-based position: PARAMETERS a Long, b Text(10); gives a
    // 1 and b 2.
    declared_[rtl::LowerCase(NameText(name))] = ++position;
    int depth = 0;  // the type, with its size in parentheses
    // Depth keeps commas inside the type's parentheses, as in Decimal(10, 2), from ending it.
    while (Peek().kind != JetTokenKind::End && (depth > 0 || !(IsSymbol(",") || IsSymbol(";")))) {
      if (IsSymbol("(")) ++depth;
      if (IsSymbol(")")) --depth;
      Next();
    }
    if (!AcceptSymbol(",")) break;
  }
  ExpectSymbol(";");
  // '?' parameters after the list number on from the declared count.
  positional_ = position;
}

std::string JetTranslator::Translate() {
  if (AcceptWord("parameters")) Parameters();
  std::string out;
  const JetToken& first = Peek();
  // A statement holding only PARAMETERS is empty too.
  if (first.kind == JetTokenKind::End) throw DbError(ErrorCategory::Statement, "The statement is empty");
  // This is set before parsing, so it holds even when parsing then fails.
  definition_ = IsWord("create") || IsWord("drop") || IsWord("alter");
  if ((first.kind == JetTokenKind::Symbol && first.text == "(") || IsWord("select")) {
    const int query = SelectQuery();
    EndOfStatement();
    // Binding follows EndOfStatement, so leftover text fails before the tree is typed.
    binder_.Bind();
    // A SELECT ... INTO whose table MakeTable builds returns no text; its work is in plan_.
    if (tree_.selects[static_cast<std::size_t>(query)].into.parts > 0 && MakeTable(query)) return {};
    printer_.PrintSelect(query, out);
    return out;
  } else if (first.kind != JetTokenKind::Word) {
    Fail("expected a statement");
  } else if (IsWord("insert")) {
    const jet::Insert insert = Insert();
    EndOfStatement();
    binder_.Bind();
    return printer_.PrintInsert(insert);
  } else if (IsWord("update")) {
    const jet::Update update = Update();
    EndOfStatement();
    binder_.Bind();
    return printer_.PrintUpdate(update);
  } else if (IsWord("delete")) {
    const jet::Delete del = Delete();
    EndOfStatement();
    binder_.Bind();
    return printer_.PrintDelete(del);
  } else if (IsWord("create")) {
    out = Create();
  } else if (IsWord("drop")) {
    out = Drop();
  } else if (IsWord("alter")) {
    out = Alter();
  } else if (IsWord("transform")) {
    Transform();
    EndOfStatement();
    return {};
  } else if (IsWord("explain")) {
    Next();
    out = "EXPLAIN ";
    if (AcceptWord("query")) {
      ExpectWord("plan");
      out += "QUERY PLAN ";
    }
    // A fresh translator reads the rest. Only its tables read are taken over; its plan and
    // declared parameters are not.
    JetTranslator inner(sql_.substr(Peek().offset), schema_, target_);
    out += inner.Translate();
    read_ = std::move(inner.read_);
    return out;
  } else if (IsWord("procedure") || IsWord("execute") || IsWord("exec")) {
    Unsupported("a stored query (" + rtl::UpperCase(first.text) + ")");
  } else {
    // The engine's own statements (PRAGMA, BEGIN, ATTACH, CREATE VIRTUAL
    // TABLE...) that the library sends run as written.
    return Verbatim();
  }
  EndOfStatement();
  return out;
}

void JetTranslator::EndOfStatement() {
  // One ';' may end the statement. Text after it is a second statement, quoted up to 60
  // characters.
  if (AcceptSymbol(";") && Peek().kind != JetTokenKind::End)
    throw DbError(ErrorCategory::Statement, "Only one statement can run at a time; text follows the first: " +
                                                std::string(sql_.substr(Peek().offset, 60)));
  if (Peek().kind != JetTokenKind::End) {
    // A stray ')' gets its own message.
    if (IsSymbol(")")) Fail("unbalanced ')'");
    Fail("unexpected text after the statement");
  }
}

}  // namespace vesk::db
