#pragma once

// One connection's declared Jet types of its tables and views, read from
// the engine's table information when a statement first names a table and
// kept until the database's definitions change: any change of the file
// (this connection's or another's) is seen through its data version, and
// only then is the schema version read to tell a change of definitions.

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "db/sql/jet_schema.h"

namespace vesk::db {

class SqliteJetSchema final : public jet::JetSchema {
 public:
  explicit SqliteJetSchema(sqlite3* db) : db_(db) {}
  ~SqliteJetSchema() override;
  SqliteJetSchema(const SqliteJetSchema&) = delete;
  SqliteJetSchema& operator=(const SqliteJetSchema&) = delete;

  const jet::SchemaTable* Table(std::string_view name) override;

  // Whether the definitions changed since the last call; the tables read
  // before are forgotten when they did.
  bool Changed();
  // This connection ran a definition (a temporary table's does not change
  // the file): the next Changed() reads the schema version whatever the data
  // version says.
  void DefinitionRan() { checkNext_ = true; }

 private:
  int SchemaVersion();

  sqlite3* db_;
  void ReadCounterStep(std::string_view name, jet::SchemaTable& table);

  sqlite3_stmt* columns_ = nullptr;  // the declared types of one table's columns
  sqlite3_stmt* definition_ = nullptr;  // a table's CREATE statement
  sqlite3_stmt* version_ = nullptr;  // PRAGMA schema_version
  unsigned dataVersion_ = 0;
  int schemaVersion_ = -1;
  bool checkNext_ = true;
  // By ASCII lower-case name; null: the database has no such table.
  std::unordered_map<std::string, std::unique_ptr<jet::SchemaTable>> tables_;
};

}  // namespace vesk::db
