#pragma once

// The database API tests connect to: the embedded file test.db of the test's
// application folder, or a fresh database of the run's throwaway PostgreSQL
// server (tests/db/postgres/pg_cluster.sh, socket folder in
// VESK_TEST_PG_SOCKET, superuser vesk with the password vesk-test).

#include <optional>
#include <string>
#include <vector>

namespace vesk::test {

// The arguments of BuildConnectionString.
struct TestDatabase {
  std::string kind = "Access";
  std::string server;
  std::string user;
  std::string password;
  std::string database = "test.db";
};

// What ApiTest and ChildApi connect to now (children inherit it over fork).
TestDatabase& CurrentTestDatabase();

// The socket folder of the test server; nullopt when the run has none.
std::optional<std::string> PgSocketFolder();

// The backends multi-process tests run on: "Embedded" and "PostgreSQL". The
// list is fixed, since the test programs are listed without the test
// server's variable; a PostgreSQL test skips when the run has no server.
std::vector<std::string> ApiBackends();

// A new database on the test server, dropped (with its connections) on
// destruction.
class PgTestDatabase {
 public:
  PgTestDatabase();
  ~PgTestDatabase();
  PgTestDatabase(const PgTestDatabase&) = delete;
  PgTestDatabase& operator=(const PgTestDatabase&) = delete;

  // BuildConnectionString's arguments for it.
  const TestDatabase& database() const { return database_; }
  // Its connection string (kind "PostgreSQL").
  std::string ConnectionString() const;

 private:
  TestDatabase database_;
};

}  // namespace vesk::test
