#pragma once

// The functions and collations that Jet statements printed for PostgreSQL
// call (sql/postgres_jet.sql, built into the library), installed in their
// schema when a database lacks them or has an older version of them.

#include <optional>
#include <string>
#include <string_view>

namespace vesk::db {

// What the setup needs of a connection to PostgreSQL.
class SqlSession {
 public:
  virtual ~SqlSession() = default;
  // Runs `sql` (one statement or several); throws on failure.
  virtual void Execute(std::string_view sql) = 0;
  // The first column of the first row as text; nullopt for Null or no row.
  virtual std::optional<std::string> QueryText(std::string_view sql) = 0;
  // One transaction; a session whose driver tracks its transactions itself
  // (ODBC) begins and ends it that way.
  virtual void Begin() { Execute("BEGIN"); }
  virtual void Commit() { Execute("COMMIT"); }
  virtual void Rollback() { Execute("ROLLBACK"); }
};

// The setup's text and the version it makes.
std::string_view PostgresJetSql();
int PostgresJetVersion();

// The version a database has installed; 0 when none.
int InstalledPostgresJetVersion(SqlSession& session);

// Installs or replaces the functions when the database's version is older
// than the library's, in one transaction under an advisory lock, so
// workstations starting together install them once. A newer version (from a
// newer library) is left as it is. True when it installed.
bool EnsurePostgresJetFunctions(SqlSession& session);

}  // namespace vesk::db
