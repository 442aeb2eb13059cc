/*
 * Holds the table of Jet functions this SQL layer recognizes and looks a name up in it. Each entry
 * pairs a lower-case name with two argument-count bounds and the type of the result.
 * FindJetFunction reduces the name it is given with CallName, then scans the table and compares
 * with SameWord.
 */
#include "db/sql/jet_functions.h"

#include <array>

#include "db/sql/jet_lexer.h"

namespace vesk::db::jet {
namespace {

// Short aliases keep the table rows aligned. Unknown marks functions such as nz, first and last,
// whose result type is not fixed by the table.
constexpr ValueType kAny = ValueType::Unknown;
constexpr ValueType kText = ValueType::Text;
constexpr ValueType kNumber = ValueType::Number;
constexpr ValueType kYesNo = ValueType::YesNo;
constexpr ValueType kDate = ValueType::Date;

// The two numbers are the smallest and largest argument counts: now takes none, mid takes 2 or 3,
// and datepart and datediff allow the optional week settings from 2 to 4 and 3 to 5. Synonyms such
// as now and getdate each have their own row.
constexpr std::array kFunctions{
    JetFunction{"nz", 1, 2, kAny},             JetFunction{"isnumeric", 1, 1, kYesNo},
    JetFunction{"isdate", 1, 1, kYesNo},       JetFunction{"now", 0, 0, kDate},
    JetFunction{"getdate", 0, 0, kDate},     JetFunction{"date", 0, 0, kDate},
    JetFunction{"time", 0, 0, kDate},        JetFunction{"year", 1, 1, kNumber},
    JetFunction{"month", 1, 1, kNumber},       JetFunction{"day", 1, 1, kNumber},
    JetFunction{"hour", 1, 1, kNumber},        JetFunction{"minute", 1, 1, kNumber},
    JetFunction{"second", 1, 1, kNumber},      JetFunction{"weekday", 1, 2, kNumber},
    JetFunction{"datepart", 2, 4, kNumber},    JetFunction{"dateadd", 3, 3, kDate},
    JetFunction{"datediff", 3, 5, kNumber},    JetFunction{"dateserial", 3, 3, kDate},
    JetFunction{"timeserial", 3, 3, kDate},  JetFunction{"datevalue", 1, 1, kDate},
    JetFunction{"timevalue", 1, 1, kDate},   JetFunction{"cdate", 1, 1, kDate},
    JetFunction{"format", 1, 4, kText},        JetFunction{"len", 1, 1, kNumber},
    JetFunction{"left", 2, 2, kText},          JetFunction{"right", 2, 2, kText},
    JetFunction{"mid", 2, 3, kText},           JetFunction{"instr", 2, 4, kNumber},
    JetFunction{"instrrev", 2, 4, kNumber},    JetFunction{"ltrim", 1, 1, kText},
    JetFunction{"rtrim", 1, 1, kText},         JetFunction{"trim", 1, 1, kText},
    JetFunction{"ucase", 1, 1, kText},         JetFunction{"lcase", 1, 1, kText},
    JetFunction{"space", 1, 1, kText},         JetFunction{"string", 2, 2, kText},
    JetFunction{"replace", 3, 6, kText},       JetFunction{"strcomp", 2, 3, kNumber},
    JetFunction{"strreverse", 1, 1, kText},    JetFunction{"asc", 1, 1, kNumber},
    JetFunction{"chr", 1, 1, kText},           JetFunction{"val", 1, 1, kNumber},
    JetFunction{"str", 1, 1, kText},           JetFunction{"cstr", 1, 1, kText},
    JetFunction{"cint", 1, 1, kNumber},        JetFunction{"clng", 1, 1, kNumber},
    JetFunction{"cdbl", 1, 1, kNumber},        JetFunction{"csng", 1, 1, kNumber},
    JetFunction{"ccur", 1, 1, ValueType::Currency},        JetFunction{"cbool", 1, 1, kYesNo},
    JetFunction{"cbyte", 1, 1, kNumber},       JetFunction{"int", 1, 1, kNumber},
    JetFunction{"fix", 1, 1, kNumber},         JetFunction{"abs", 1, 1, kNumber},
    JetFunction{"sgn", 1, 1, kNumber},         JetFunction{"sqr", 1, 1, kNumber},
    JetFunction{"exp", 1, 1, kNumber},         JetFunction{"log", 1, 1, kNumber},
    JetFunction{"round", 1, 2, kNumber},       JetFunction{"first", 1, 1, kAny},
    JetFunction{"last", 1, 1, kAny},           JetFunction{"stdev", 1, 1, kNumber},
    JetFunction{"stdevp", 1, 1, kNumber},      JetFunction{"var", 1, 1, kNumber},
    JetFunction{"varp", 1, 1, kNumber},        JetFunction{"hex", 1, 1, kText},
    JetFunction{"oct", 1, 1, kText},           JetFunction{"strconv", 2, 3, kText},
};

}  // namespace

const JetFunction* FindJetFunction(std::string_view name) {
  // The name is reduced with CallName before comparing, so the table holds bare names only.
  const std::string_view bare = CallName(name);
  for (const JetFunction& f : kFunctions)
    if (SameWord(bare, f.name)) return &f;
  return nullptr;
}

}  // namespace vesk::db::jet
