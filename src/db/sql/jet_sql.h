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

namespace vesk::db {

// The SQLite text of one Jet statement. DbError(Statement) naming the
// construct for a form the embedded database does not support or a statement
// that does not parse.
std::string TranslateJetSql(std::string_view sql);

// The same through a process-wide cache keyed by the statement text.
std::shared_ptr<const std::string> TranslateJetSqlCached(std::string_view sql);

}  // namespace vesk::db
