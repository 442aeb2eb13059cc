#pragma once

// The Jet statement table: statements with the results Jet documents for
// them, run on every engine Jet statements are printed for (the embedded
// database, PostgreSQL). A case an engine cannot give the same result for
// names the engine and the reason, and is skipped there by that reason.

#include <string>
#include <vector>

namespace vesk::test {

// One statement and the text of the first column of its first row;
// "<error: ...>": the statement fails with a message starting so.
struct JetCase {
  const char* group;
  std::string sql;
  std::string expected;
  const char* notOnPostgres = nullptr;  // why PostgreSQL gives another result
};

// A statement run for its effect, then a query that checks it. Steps run in
// order on one database: the forms change the data later steps see.
struct JetStep {
  const char* group;
  const char* statement;  // a "!" in front: it must fail
  const char* check;
  const char* expected;
  const char* notOnPostgres = nullptr;
};

// The tables and rows every case starts from (person, orders).
std::vector<std::string> JetSetupStatements();
// Values of expressions; `accessDate` is the Jet literal the library writes
// for 05.03.2024 10:11:12.
std::vector<JetCase> JetExpressionCases(const std::string& accessDate);
std::vector<JetStep> JetStatementSteps();

}  // namespace vesk::test
