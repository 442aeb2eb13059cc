#pragma once

// What the ODBC driver does differently per database engine, found from the
// engine's name (SQLGetInfo SQL_DBMS_NAME), as Qt's ODBC driver does. Only
// what the shared code cannot ask the engine for lives here.

#include <string>
#include <string_view>

namespace vesk::db {

enum class OdbcDbms { Other, SqlServer, Oracle, Sqlite, Postgres };

OdbcDbms DbmsFromName(std::string_view dbmsName);

// The first statement of an SQLite text, without what follows it when that is
// only blanks, semicolons and comments. DbError(Statement) "Only one statement
// can run at a time" when another statement follows, "The statement is empty"
// when there is none.
// Why: the SQLite ODBC driver fails on a text after the first statement, or
// (in text assembled from outside values) might run what it should not; the
// embedded driver refuses such texts the same way.
std::string SingleSqliteStatement(std::string_view sql);

}  // namespace vesk::db
