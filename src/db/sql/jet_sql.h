#pragma once

// Jet (Access) SQL on SQLite. The embedded database and the file folders stand
// in for Jet, so the statements modules send them, written in Jet SQL as ADO
// passes it (ANSI-92), are parsed and rewritten into SQLite with Jet's
// meaning: date literals, True/False, '&', '+' on texts, Mod, '\', '^', LIKE
// with %, _ and [...], TOP with ties, DISTINCTROW, SELECT INTO, DELETE * and
// joined UPDATE/DELETE, Jet's DDL types and index forms, and the VBA functions
// as the jet_* functions the SQLite driver registers. Statements of the
// engine's own (PRAGMA, BEGIN, ATTACH...) pass as written.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/sql/jet_plan.h"
#include "db/sql/jet_schema.h"

namespace vesk::db {

// The text a Jet statement is printed into: one printer per target. None
// passes statements as written (a server that reads its own SQL); Postgres
// needs the library's functions there (EnsurePostgresJetFunctions).
enum class JetTarget : char { None = 'n', Sqlite = 's', Postgres = 'p' };

// The text of one Jet statement for `target`. DbError(Statement) naming the
// construct for a form the target does not support or a statement that does
// not parse.
std::string TranslateJetSql(std::string_view sql, JetTarget target = JetTarget::Sqlite);

// The same through a process-wide cache keyed by the target and the text.
std::shared_ptr<const std::string> TranslateJetSqlCached(std::string_view sql,
                                                         JetTarget target = JetTarget::Sqlite);

// A name PARAMETERS declares, and its type as written ("Long", "Text(10)").
struct JetParameter {
  std::string name;
  std::string type;
};

// The names a statement's PARAMETERS clause declares, in the order of the
// positions they stand for; empty when it has none.
std::vector<JetParameter> JetParameters(std::string_view sql);

// A statement's translation with the declared types of a connection's
// columns, and the tables whose types it read.
struct JetTranslation {
  std::string sql;
  std::vector<jet::SchemaDependency> tablesRead;
  bool definition = false;  // CREATE, DROP, ALTER: the statement changes the definitions
  // What runs beyond `sql` (which may be empty then); null when `sql` is all.
  std::shared_ptr<const jet::Plan> plan;
};

// The translation of `sql` for `target` with the types `schema` gives,
// through the process-wide cache: an entry is used again while every table
// it read has the same signature in `schema`.
std::shared_ptr<const JetTranslation> TranslateJet(std::string_view sql, JetTarget target,
                                                   jet::JetSchema& schema);

}  // namespace vesk::db
