#pragma once

// Driver tests run once per configured backend, from this one table. Each test
// gets its own application folder and database; table names are unique per
// test; a failing statement prints the driver's own error.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/db_error.h"
#include "db/cursor/query.h"
#include "support/app_dir_fixture.h"

namespace vesk::test {

struct DbBackend {
  std::string name;
  // The connection string of a fresh database in `folder`.
  std::function<std::string(const std::filesystem::path& folder)> connectionString;
  // The backend runs the Jet (Access) dialect: its functions and concatenation.
  bool jetDialect = false;
};

inline const std::vector<DbBackend>& DbBackends() {
  static const std::vector<DbBackend> backends{
      {"SQLite",
       [](const std::filesystem::path& folder) {
         return "Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";Jet OLEDB:Database Password=;"
                "Persist Security Info=True;Mode=ReadWrite|Share Deny None;User ID=Admin;Data Source=" +
                (folder / "system" / "test.mdb").string();
       },
       true},
      // The ODBC driver, against Debian's SQLite ODBC driver (libsqliteodbc).
      {"SqliteOdbc",
       [](const std::filesystem::path& folder) {
         std::filesystem::create_directories(folder / "system");
         return "Driver=SQLite3;Database=" + (folder / "system" / "test.db").string();
       },
       false},
      // The same without the rowid, so cursors edit as on SQL Server and
      // Oracle: rows located by the values of their columns.
      {"SqliteOdbcNoRowId",
       [](const std::filesystem::path& folder) {
         std::filesystem::create_directories(folder / "system");
         return "Driver=SQLite3;Database=" + (folder / "system" / "test.db").string() + ";VeskNoRowId=1";
       },
       false},
  };
  return backends;
}

// The backends that speak the Jet dialect.
inline std::vector<DbBackend> JetDialectBackends() {
  std::vector<DbBackend> out;
  for (const DbBackend& b : DbBackends())
    if (b.jetDialect) out.push_back(b);
  return out;
}

inline void PrintTo(const DbBackend& backend, std::ostream* os) { *os << backend.name; }

inline std::string BackendName(const ::testing::TestParamInfo<DbBackend>& info) { return info.param.name; }

// Runs `f`; on an exception the failure shows the driver's error in full.
inline ::testing::AssertionResult Succeeds(const std::function<void()>& f) {
  try {
    f();
    return ::testing::AssertionSuccess();
  } catch (const vesk::db::DbError& e) {
    return ::testing::AssertionFailure() << "DbError: " << e.what() << " [engine: '" << e.engineMessage()
                                         << "', native code " << e.nativeCode() << "]";
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure() << "exception: " << e.what();
  }
}

// Runs `f`, which must throw a DbError of `category` whose text holds `part`.
inline ::testing::AssertionResult FailsWith(const std::function<void()>& f, vesk::db::ErrorCategory category,
                                            const std::string& part) {
  try {
    f();
  } catch (const vesk::db::DbError& e) {
    if (e.category() != category)
      return ::testing::AssertionFailure() << "wrong category " << static_cast<int>(e.category()) << ": " << e.what();
    if (std::string(e.what()).find(part) == std::string::npos)
      return ::testing::AssertionFailure() << "message '" << e.what() << "' lacks '" << part << "'";
    return ::testing::AssertionSuccess();
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure() << "not a DbError: " << e.what();
  }
  return ::testing::AssertionFailure() << "no exception";
}

class DbBackendTest : public AppDirTest, public ::testing::WithParamInterface<DbBackend> {
 protected:
  void SetUp() override {
    AppDirTest::SetUp();
    conn_ = std::make_unique<TADOConnection>(ConnectionString());
    ASSERT_TRUE(Succeeds([&] { conn_->Open(); }));
  }
  void TearDown() override {
    conn_.reset();
    AppDirTest::TearDown();
  }

  std::string ConnectionString() const { return GetParam().connectionString(appDir()); }

  // A second connection to the same database.
  std::unique_ptr<TADOConnection> OpenSecondConnection() const {
    auto c = std::make_unique<TADOConnection>(ConnectionString());
    c->Open();
    return c;
  }

  // "<stem>_<test name>_<n>", letters, digits and '_' only.
  static std::string UniqueTable(const std::string& stem) {
    static std::atomic<int> counter{0};
    std::string name = stem + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + std::to_string(++counter);
  }

  void Exec(const std::string& sql) { ASSERT_TRUE(Succeeds([&] { conn_->Execute(sql); })) << sql; }

  // An open cursor on `sql` (optimistic unless `readOnly`).
  std::unique_ptr<TADOQuery> Query(const std::string& sql, bool readOnly = false, TADOConnection* c = nullptr) {
    auto q = std::make_unique<TADOQuery>(c ? c : conn_.get());
    q->SetLockType(readOnly ? TLockType::ltReadOnly : TLockType::ltOptimistic);
    q->SetSQLText(sql);
    EXPECT_TRUE(Succeeds([&] { q->Open(); })) << sql;
    return q;
  }

  std::unique_ptr<TADOConnection> conn_;
};

}  // namespace vesk::test
