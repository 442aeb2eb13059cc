// The daily backup: one consistent copy a day, thinned to a number of copies.

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <sqlite3.h>

#include "db/connection_kinds.h"
#include "rtl/date_time.h"
#include "support/api_fixture.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

class DayBackupTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    fs::create_directories(folder());
  }
  fs::path folder() const { return appDir() / "backup"; }

  // The copy's name for the day `daysFromToday` away.
  static std::string CopyName(int daysFromToday, const std::string& database = "test.db") {
    const TDateTime day(vesk::rtl::Date().Value() + daysFromToday);
    return database + "_" + vesk::rtl::FormatDateTime(vesk::rtl::FormatSettings().ShortDateFormat, day) + ".bkp";
  }
  void Place(const std::string& name) { std::ofstream(folder() / name) << "old copy"; }
  std::set<std::string> Present() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder())) names.insert(e.path().filename().string());
    return names;
  }
  void Backup(int keep, int expectedErr = 0) {
    int err = -1;
    api_->dbDoDayBackUpCopy(err, folder().string(), keep);
    EXPECT_EQ(err, expectedErr) << api_->LastMessage();
  }
};

TEST_F(DayBackupTest, CopyIsAWorkingDatabaseWithEveryCommittedRow) {
  Exec("create table t (id integer, name varchar(20))");
  for (int i = 0; i < 50; ++i) Exec("insert into t values (" + std::to_string(i) + ", 'строка')");
  Backup(3);
  ASSERT_EQ(Present(), (std::set<std::string>{CopyName(0)}));

  auto copy = std::make_unique<vesk_api_032>(0, nullptr, false, HostCallback(), nullptr, nullptr);
  copy->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + (folder() / CopyName(0)).string(),
                            vesk::db::kDialectAccess);
  int err = 0;
  copy->dbConnect(err);
  ASSERT_API_OK(*copy, err);
  EXPECT_EQ(copy->dbGetIntFromQuery(err, "select count(*) from t where name='строка'", 0), 50);
}

// A reader that started before the last rows holds the checkpoint back, so
// those rows are only in the WAL: the copy still has them.
TEST_F(DayBackupTest, RowsOnlyInTheWalAreCopiedToo) {
  Exec("create table t (id integer)");
  Exec("insert into t values (1)");
  // A deferred transaction that has read holds its snapshot (the library's
  // own transactions take the write lock at once).
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(DatabasePath().c_str(), &reader), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
  for (int i = 2; i <= 20; ++i) Exec("insert into t values (" + std::to_string(i) + ")");
  Backup(1);
  auto copy = std::make_unique<vesk_api_032>(0, nullptr, false, HostCallback(), nullptr, nullptr);
  copy->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + (folder() / CopyName(0)).string(),
                            vesk::db::kDialectAccess);
  int err = 0;
  copy->dbConnect(err);
  ASSERT_API_OK(*copy, err);
  EXPECT_EQ(copy->dbGetIntFromQuery(err, "select count(*) from t", 0), 20);
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
}

TEST_F(DayBackupTest, OneCopyADayAndNothingForOtherKinds) {
  Backup(0);
  EXPECT_TRUE(Present().empty());
  Backup(2);
  std::ofstream(folder() / CopyName(0)) << "marker";
  Backup(2);  // today's copy exists: not copied again
  std::ifstream in(folder() / CopyName(0));
  std::string text;
  in >> text;
  EXPECT_EQ(text, "marker");

  fs::remove(folder() / CopyName(0));
  api_->SetConnectionString(api_->ConnectionString(), vesk::db::kDialectMsSql);
  Backup(2, 255);
  EXPECT_TRUE(Present().empty());
}

TEST_F(DayBackupTest, ThinningRemovesTheOldestEarlierDays) {
  for (int day = -5; day <= -1; ++day) Place(CopyName(day));
  Place("test.db_not a date.bkp");
  Place("notes.txt");
  Backup(3);
  EXPECT_EQ(Present(), (std::set<std::string>{CopyName(0), CopyName(-1), CopyName(-2), "test.db_not a date.bkp",
                                              "notes.txt"}));
}

TEST_F(DayBackupTest, TodayAndFutureCopiesAreNeverThinned) {
  Backup(1);
  for (int day = 1; day <= 3; ++day) Place(CopyName(day));
  Backup(1);
  EXPECT_EQ(Present().size(), 4u);
  // Another database's copies with a date at the same place count too.
  Place(CopyName(-10, "base.db"));  // same length of name: its date is read
  Backup(4);
  EXPECT_FALSE(Present().count(CopyName(-10, "base.db")));
}

TEST_F(DayBackupTest, FailedCopyLeavesNoFileAndStillThins) {
  for (int day = -3; day <= -1; ++day) Place(CopyName(day, "broken.db"));
  const fs::path broken = appDir() / "broken.db";
  std::ofstream(broken) << std::string(8192, 'x');  // not a database
  api_->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + broken.string(),
                            vesk::db::kDialectAccess);
  Backup(1, 255);
  EXPECT_NE(api_->LastMessage().find("dbDoDayBackUpCopy"), std::string::npos);
  EXPECT_EQ(Present(), (std::set<std::string>{CopyName(-1, "broken.db")}));
}

}  // namespace
}  // namespace vesk::test
