#pragma once

// A libpq connection to the tests' throwaway cluster (tests/support/pg_cluster.sh,
// its socket folder in VESK_TEST_PG_SOCKET), on a database of its own that
// it creates and drops.

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/sql/jet_schema.h"
#include "db/sql/postgres_jet_setup.h"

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
  // Connects to the cluster's database `database`.
  explicit PgTestConnection(const std::string& database);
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

// A database of its own on the cluster for one test, dropped afterwards.
class PgTestDatabase {
 public:
  PgTestDatabase();
  ~PgTestDatabase();
  PgTestDatabase(const PgTestDatabase&) = delete;
  PgTestDatabase& operator=(const PgTestDatabase&) = delete;
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace vesk::test
