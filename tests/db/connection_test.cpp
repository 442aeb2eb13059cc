#include "db/connection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "db/cursor/query.h"
#include "db/db_backend_fixture.h"
#include "support/scoped_env.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using vesk::db::ErrorCategory;

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string JetString(const std::string& dataSource) {
  return "Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";Jet OLEDB:Database Password=;"
         "Persist Security Info=True;Mode=ReadWrite|Share Deny None;User ID=Admin;Data Source=" +
         dataSource;
}

class ConnectionOpenTest : public AppDirTest {};

TEST_F(ConnectionOpenTest, CreatesTheFileAndItsFolderInWalMode) {
  const fs::path file = appDir() / "system" / "deeper" / "base.mdb";
  TADOConnection conn(JetString(file.string()));
  ASSERT_TRUE(Succeeds([&] { conn.Open(); }));
  EXPECT_TRUE(conn.Connected());
  EXPECT_TRUE(fs::exists(file));
  TADOQuery q(&conn);
  q.SetSQLText("PRAGMA journal_mode");
  q.Open();
  EXPECT_EQ(q.Fields(0).AsString(), "wal");
  EXPECT_TRUE(conn.Supports(vesk::db::DriverFeature::Transactions));
  conn.Close();
  EXPECT_FALSE(conn.Connected());
  EXPECT_FALSE(conn.Supports(vesk::db::DriverFeature::Transactions));
}

TEST_F(ConnectionOpenTest, AcceptsTheWindowsSeparatorsAndTheAceProvider) {
  const std::string windowsStyle = appDir().string() + "\\system\\base.mdb";
  TADOConnection conn("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + windowsStyle);
  ASSERT_TRUE(Succeeds([&] { conn.Open(); }));
  EXPECT_TRUE(fs::exists(appDir() / "system" / "base.mdb"));
}

TEST_F(ConnectionOpenTest, RefusesWhatThisBuildDoesNotServe) {
  struct {
    const char* connectionString;
    const char* message;
  } cases[] = {
      {"Provider=Whatever.1;Data Source=x", "Unknown provider 'Whatever.1'"},
      {"Data Source=x", "names no provider"},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=", "Data Source is empty"},
  };
  for (const auto& c : cases) {
    TADOConnection conn(c.connectionString);
    EXPECT_TRUE(FailsWith([&] { conn.Open(); }, ErrorCategory::Connection, c.message)) << c.connectionString;
    EXPECT_FALSE(conn.Connected());
  }
}

TEST_F(ConnectionOpenTest, RefusesFilesThatAreNotSqliteDatabases) {
  std::string jet(4, '\0');
  jet[1] = '\x01';
  jet += "Standard Jet DB";
  jet += std::string(200, '\0');
  std::string ace = jet;
  ace.replace(4, 15, "Standard ACE DB");
  WriteFile(appDir() / "old.mdb", jet);
  WriteFile(appDir() / "new.accdb", ace);
  WriteFile(appDir() / "notes.txt", "These are not the rows you are looking for.\n");
  WriteFile(appDir() / "tiny", "x");
  fs::create_directories(appDir() / "folder.mdb");
  WriteFile(appDir() / "in_the_way", "a file where a folder should be");

  struct {
    fs::path path;
    const char* message;
  } cases[] = {
      // Real Access files open read-only (mdb_driver_test.cpp); these are
      // only their first bytes.
      {appDir() / "old.mdb", "old.mdb' is damaged or truncated"},
      {appDir() / "new.accdb", "new.accdb' is damaged or truncated"},
      {appDir() / "notes.txt", "notes.txt' is not an SQLite database"},
      {appDir() / "tiny", "is not an SQLite database"},
      {appDir() / "folder.mdb", "is a folder, not a database file"},
      {appDir() / "in_the_way" / "sub" / "base.mdb", "Cannot create the folder '"},
  };
  for (const auto& c : cases) {
    TADOConnection conn(JetString(c.path.string()));
    EXPECT_TRUE(FailsWith([&] { conn.Open(); }, ErrorCategory::Connection, c.message)) << c.path;
  }
  // Nothing was written over the foreign files.
  std::ifstream in(appDir() / "notes.txt");
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "These are not the rows you are looking for.");
}

TEST_F(ConnectionOpenTest, ReadOnlyModeNeitherCreatesNorWrites) {
  const fs::path file = appDir() / "ro.db";
  TADOConnection missing("Provider=Microsoft.Jet.OLEDB.4.0;Mode=Read;Data Source=" + file.string());
  EXPECT_TRUE(FailsWith([&] { missing.Open(); }, ErrorCategory::Connection, "does not exist"));
  {
    TADOConnection rw(JetString(file.string()));
    rw.Open();
    rw.Execute("create table t (a int)");
  }
  TADOConnection ro("Provider=Microsoft.Jet.OLEDB.4.0;Mode=Read;Data Source=" + file.string());
  ASSERT_TRUE(Succeeds([&] { ro.Open(); }));
  EXPECT_TRUE(FailsWith([&] { ro.Execute("insert into t values (1)"); }, ErrorCategory::Statement, "readonly"));
}

TEST_F(ConnectionOpenTest, ClosedConnectionSaysSo) {
  TADOConnection conn;
  EXPECT_TRUE(FailsWith([&] { conn.Execute("select 1"); }, ErrorCategory::Connection, "The connection is closed"));
  TStringList names;
  EXPECT_THROW(conn.GetTableNames(names), vesk::db::DbError);
  EXPECT_NO_THROW(conn.Close());
}

// ---- per backend ----------------------------------------------------------------

class ConnectionTest : public DbBackendTest {};

TEST_P(ConnectionTest, ExecuteReportsRowsAffected) {
  const std::string t = UniqueTable("rows");
  EXPECT_EQ(conn_->Execute("create table " + t + " (id integer, name varchar(20))"), 0);
  EXPECT_EQ(conn_->Execute("insert into " + t + " values (1,'a')"), 1);
  EXPECT_EQ(conn_->Execute("insert into " + t + " select id+1, name from " + t), 1);
  const std::vector<Variant> params{Variant(std::int64_t{7}), Variant("b'; drop table x; --")};
  EXPECT_EQ(conn_->Execute("insert into " + t + " values (?, ?)", params), 1);
  EXPECT_EQ(conn_->Execute("update " + t + " set name='z'"), 3);
  EXPECT_EQ(conn_->Execute("update " + t + " set name='z' where id=99"), 0);
  EXPECT_EQ(conn_->Execute("select * from " + t), 0);
  EXPECT_EQ(conn_->Execute("delete from " + t + " where id<>7;"), 2);
}

TEST_P(ConnectionTest, ExecuteFailuresCarryTheEnginesMessage) {
  EXPECT_TRUE(FailsWith([&] { conn_->Execute("selec 1"); }, ErrorCategory::Statement, "syntax error"));
  EXPECT_TRUE(FailsWith([&] { conn_->Execute("select * from no_such_table"); }, ErrorCategory::Statement,
                        "no such table: no_such_table"));
  EXPECT_TRUE(FailsWith([&] { conn_->Execute("   "); }, ErrorCategory::Statement, "empty"));
  // A second statement is refused before the first runs.
  const std::string t = UniqueTable("two");
  Exec("create table " + t + " (a int)");
  EXPECT_TRUE(FailsWith([&] { conn_->Execute("insert into " + t + " values (1); drop table " + t); },
                        ErrorCategory::Statement, "Only one statement"));
  EXPECT_EQ(conn_->Execute("insert into " + t + " values (2); -- trailing comment"), 1);
  auto q = Query("select count(*) from " + t);
  EXPECT_EQ(q->Fields(0).AsInteger(), 1);
}

TEST_P(ConnectionTest, TransactionsCommitAndRollBack) {
  const std::string t = UniqueTable("tx");
  Exec("create table " + t + " (a int)");
  EXPECT_EQ(conn_->BeginTrans(), 1);
  EXPECT_TRUE(conn_->InTransaction());
  EXPECT_TRUE(FailsWith([&] { conn_->BeginTrans(); }, ErrorCategory::Transaction, "already active"));
  conn_->Execute("insert into " + t + " values (1)");
  conn_->CommitTrans();
  EXPECT_FALSE(conn_->InTransaction());

  conn_->BeginTrans();
  conn_->Execute("insert into " + t + " values (2)");
  conn_->RollbackTrans();
  EXPECT_TRUE(FailsWith([&] { conn_->CommitTrans(); }, ErrorCategory::Transaction, "No transaction is active"));
  EXPECT_TRUE(FailsWith([&] { conn_->RollbackTrans(); }, ErrorCategory::Transaction, "No transaction is active"));

  // Closing with a transaction open rolls it back.
  conn_->BeginTrans();
  conn_->Execute("insert into " + t + " values (3)");
  conn_->Close();
  EXPECT_FALSE(conn_->InTransaction());
  conn_->Open();
  auto q = Query("select sum(a), count(*) from " + t);
  EXPECT_EQ(q->Fields(0).AsInteger(), 1);
  EXPECT_EQ(q->Fields(1).AsInteger(), 1);
}

TEST_P(ConnectionTest, TableNamesAreSortedWithoutSystemTables) {
  const std::string b = UniqueTable("Beta"), a = UniqueTable("alpha");
  Exec("create table " + b + " (id integer primary key autoincrement)");
  Exec("create table " + a + " (id int)");
  Exec("create view v_" + a + " as select * from " + a);
  Exec("insert into " + b + " default values");  // creates sqlite_sequence
  TStringList names;
  names.Add("stale");
  conn_->GetTableNames(names);
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(names[0], a);
  EXPECT_EQ(names[1], b);
  EXPECT_EQ(names[2], "v_" + a);
  conn_->GetTableNames(names, true);
  EXPECT_GE(names.IndexOf("sqlite_sequence"), 0);
}

TEST_P(ConnectionTest, ClosingTheConnectionClosesItsCursorsAndDestroyingItDetachesThem) {
  auto q = Query("select 1 as one");
  ASSERT_TRUE(q->Active());
  conn_->Close();
  EXPECT_FALSE(q->Active());
  EXPECT_TRUE(FailsWith([&] { q->Open(); }, ErrorCategory::Connection, "The connection is closed"));
  conn_->Open();
  EXPECT_TRUE(Succeeds([&] { q->Open(); }));
  conn_.reset();
  EXPECT_EQ(q->Connection(), nullptr);
  EXPECT_FALSE(q->Active());
  EXPECT_TRUE(FailsWith([&] { q->Open(); }, ErrorCategory::Connection, "no connection"));
}

TEST_P(ConnectionTest, TwoConnectionsShareTheFile) {
  const std::string t = UniqueTable("shared");
  Exec("create table " + t + " (a int)");
  auto other = OpenSecondConnection();
  auto reader = Query("select count(*) from " + t, true, other.get());
  EXPECT_EQ(reader->Fields(0).AsInteger(), 0);
  conn_->Execute("insert into " + t + " values (1)");
  reader->Requery();
  EXPECT_EQ(reader->Fields(0).AsInteger(), 1);
}

TEST_P(ConnectionTest, AWriterWaitsAtMostTheBusyTimeoutThenFailsClearly) {
  const std::string t = UniqueTable("busy");
  Exec("create table " + t + " (a int)");
  conn_->BeginTrans();
  conn_->Execute("insert into " + t + " values (1)");

  auto other = [&] {
    ScopedEnv shortBusy("VESK_SQLITE_BUSY_MS", "50");
    return OpenSecondConnection();
  }();

  EXPECT_TRUE(FailsWith([&] { other->Execute("insert into " + t + " values (2)"); }, ErrorCategory::Statement,
                        "locked"));
  EXPECT_TRUE(FailsWith([&] { other->BeginTrans(); }, ErrorCategory::Transaction, "Cannot begin a transaction"));
  EXPECT_FALSE(other->InTransaction());
  conn_->CommitTrans();
  EXPECT_EQ(other->Execute("insert into " + t + " values (2)"), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, ConnectionTest, ::testing::ValuesIn(DbBackends()), BackendName);

}  // namespace
}  // namespace vesk::test
