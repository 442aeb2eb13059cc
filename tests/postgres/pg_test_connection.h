#pragma once

// A libpq connection to a database of the tests' throwaway cluster
// (PgTestDatabase, support/test_database.h).

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/sql/jet_schema.h"
#include "db/sql/postgres_jet_setup.h"
#include "support/test_database.h"

namespace vesk::test {

// One query's result; the first column of the first row as the cursor shows
// it (numbers with the decimal comma), or "<error: message>".
struct PgValue {
  bool ok = false;
  bool null = false;
  std::string text;
};

class PgTestConnection : public db::SqlSession {
 public:
  // Connects to `database` on the tests' cluster.
  explicit PgTestConnection(const TestDatabase& database);
  void Execute(std::string_view sql) override;
  std::optional<std::string> QueryText(std::string_view sql) override;
  // The first value of `sql`; errors as values, not thrown.
  PgValue Value(std::string_view sql);
  // Every row's first column, one per line (EXPLAIN's plan).
  std::string Lines(std::string_view sql);
  PGconn* Handle() { return conn_.get(); }

 private:
  struct Close {
    void operator()(PGconn* c) const { PQfinish(c); }
  };
  std::unique_ptr<PGconn, Close> conn_;
};

// The declared Jet types of the connection's tables, read from the catalog
// each time they are asked (the tests change definitions as they go).
class PgTestSchema : public db::jet::JetSchema {
 public:
  explicit PgTestSchema(PgTestConnection& connection) : connection_(connection) {}
  const db::jet::SchemaTable* Table(std::string_view name) override;

 private:
  PgTestConnection& connection_;
  std::map<std::string, db::jet::SchemaTable> tables_;
};

}  // namespace vesk::test
