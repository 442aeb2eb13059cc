#include "support/test_database.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "db/connection.h"
#include "db/connection_kinds.h"

// Debian's PostgreSQL ODBC driver keeps a few blocks per connection after
// SQLDisconnect and SQLFreeHandle; LeakSanitizer leaves them, the driver's,
// out of its report. Here, since every test of a PostgreSQL database links
// this file.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:psqlodbcw.so\nleak:psqlodbca.so\n"; }

namespace vesk::test {
namespace {

TestDatabase ServerDatabase(const std::string& name) {
  const auto socket = PgSocketFolder();
  if (!socket) throw std::runtime_error("no PostgreSQL test server (VESK_TEST_PG_SOCKET)");
  return {"PostgreSQL", *socket, "vesk", "vesk-test", name};
}

// Runs one statement on the server's maintenance database.
void OnServer(const std::string& sql) {
  const TestDatabase d = ServerDatabase("postgres");
  TADOConnection c(db::BuildConnection(d.kind, d.server, d.user, d.password, d.database).connection_string);
  c.Open();
  c.Execute(sql);
}

}  // namespace

TestDatabase& CurrentTestDatabase() {
  static TestDatabase current;
  return current;
}

std::optional<std::string> PgSocketFolder() {
  const char* v = std::getenv("VESK_TEST_PG_SOCKET");
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

std::vector<std::string> ApiBackends() { return {"Embedded", "PostgreSQL"}; }

PgTestDatabase::PgTestDatabase() {
  static std::atomic<int> counter{0};
  database_ = ServerDatabase("vesk_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
  OnServer("drop database if exists " + database_.database + " with (force)");
  OnServer("create database " + database_.database);
}

PgTestDatabase::~PgTestDatabase() {
  try {
    OnServer("drop database if exists " + database_.database + " with (force)");
  } catch (...) {
    // The cluster goes with the run anyway.
  }
}

std::string PgTestDatabase::ConnectionString() const {
  return db::BuildConnection(database_.kind, database_.server, database_.user, database_.password,
                             database_.database)
      .connection_string;
}

}  // namespace vesk::test
