// The PostgreSQL kind against the run's throwaway server: the library's own
// tables, memos, file store, generators and variables, and cursor edits.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "api/scoped_cursor.h"
#include "db/connection.h"
#include "db/connection_kinds.h"
#include "db/cursor/query.h"
#include "rtl/date_time.h"
#include "store/store_test_support.h"
#include "support/api_fixture.h"

namespace vesk::test {
namespace {

class PostgresKindTest : public ApiTest {
 protected:
  void SetUp() override {
    if (!PgSocketFolder()) GTEST_SKIP() << "no PostgreSQL test server (VESK_TEST_PG_SOCKET)";
    ApiTest::SetUp();
  }
  std::string Backend() const override { return "PostgreSQL"; }

  int Int(const std::string& sql) {
    int err = 0;
    const int v = api_->dbGetIntFromQuery(err, sql, 0);
    EXPECT_API_OK(*api_, err);
    return v;
  }
  // The first field of a statement in PostgreSQL's own SQL (casts and typed
  // literals, which Jet SQL does not have).
  TField& NativeField(TADOQuery& q, const std::string& sql) {
    int err = 0;
    q.SetConnection(api_->dbGetConnection(err));
    q.SetSqlForm(vesk::db::SqlForm::Native);
    q.SetSQLText(sql);
    q.Open();
    return q.Fields(0);
  }
  // An editable cursor of the API object.
  api::ScopedCursor Cursor(const std::string& sql) {
    int err = 0;
    TADOQuery* q = api_->dbGetCursor(err, sql, 0, 1);
    EXPECT_API_OK(*api_, err);
    return api::ScopedCursor(*api_, q);
  }
};

TEST_F(PostgresKindTest, ConnectsWithItsOwnDialectAndListsDatabases) {
  EXPECT_EQ(api_->DbDialect(), vesk::db::kDialectPostgres);
  int err = -1;
  TStringList list;
  api_->dbGetDBList(err, &list);
  EXPECT_API_OK(*api_, err);
  EXPECT_GE(list.IndexOf(CurrentTestDatabase().database), 0);
  EXPECT_GE(list.IndexOf("postgres"), 0);

  // A wrong password is refused: the server really checks it.
  vesk_api_032 other(17, nullptr, false, HostCallback(), nullptr, nullptr);
  const TestDatabase& d = CurrentTestDatabase();
  other.BuildConnectionString(err, d.kind, d.server, d.user, "wrong", d.database);
  other.dbConnect(err);
  EXPECT_NE(err, 0);
  EXPECT_EQ(other.LastMessage().find("wrong"), std::string::npos) << other.LastMessage();
}

TEST_F(PostgresKindTest, GeneratorsCountFromTheirStartAndRefuseASecondCreation) {
  int err = -1;
  bool created = false;
  EXPECT_EQ(api_->dbGenerateId(err, "polis", created), 1);
  EXPECT_API_OK(*api_, err);
  EXPECT_TRUE(created);
  EXPECT_EQ(api_->dbGenerateId(err, "polis", created), 2);
  EXPECT_FALSE(created);
  api_->dbCreateGenerator(err, "blank", 100, 10);
  EXPECT_API_OK(*api_, err);
  api_->dbCreateGenerator(err, "blank", 5, 5);
  EXPECT_EQ(err, 2);
  EXPECT_EQ(api_->dbGenerateId(err, "blank"), 100);
  EXPECT_EQ(api_->dbGenerateId(err, "blank"), 110);
  EXPECT_EQ(Int("select count(*) from _Vesk_Generators_"), 2);
  EXPECT_EQ(Int("select Current_val from _Vesk_Generators_ where Table_name='blank'"), 110);
}

TEST_F(PostgresKindTest, FileStoreKeepsATenMegabyteFileAndMemosKeepLongTexts) {
  const auto bytes = Content(10 * 1024 * 1024, 7);
  const std::filesystem::path source = appDir() / "big.bin";
  WriteBytes(source, bytes);
  int err = -1;
  const long id = api_->dbAddUpdateFileToStore(err, source.string(), 0, false, nullptr);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(StoredBody(*api_, id, err), bytes);
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(api_->dbGetFileNameInStore(err, id), "big.bin");
  EXPECT_EQ(Int("select File_size from _Vesk_File_Store_ where id=" + std::to_string(id)), 10 * 1024 * 1024);

  std::string text = "Полис «Ёлка»\r\n";
  for (int i = 0; i < 400; ++i) text += "строка " + std::to_string(i) + " ";
  int memoId = 0;
  api_->dbReadWriteInternalMemo(err, text, memoId, false, "_vesk_internal_memo_");
  ASSERT_API_OK(*api_, err);
  std::string read;
  api_->dbReadWriteInternalMemo(err, read, memoId, true, "_vesk_internal_memo_");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(read, text);

  api_->vrSetVariable(err, "printer", "HP 1", 0, 0, 0, 0, 0, 0);
  api_->vrSetVariable(err, "printer", "HP 2", 0, 0, 0, 0, 0, 0);
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(api_->vrGetVariable(err, "printer", 0, 0, 0, 0, 0, 0), "HP 2");
  EXPECT_EQ(Int("select count(*) from _Vesk_Variables_"), 1);
}

// Rows are located by the values of every column, as on the other servers,
// whether the table has a key or not; a row changed meanwhile is not
// overwritten.
TEST_F(PostgresKindTest, CursorsEditRowsFoundByTheirValues) {
  struct {
    const char* name;
    const char* definition;
  } tables[] = {
      {"keyed", "(id integer primary key, name varchar(50), born timestamp, note text)"},
      {"unkeyed", "(id integer, name varchar(50), born timestamp, note text)"},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.name);
    Exec(std::string("create table ") + t.name + " " + t.definition);
    Exec(std::string("insert into ") + t.name + " (id,name) values (1,'Иванов'),(2,'Петров')");
    const TDateTime born = vesk::rtl::EncodeDateTime({1984, 2, 29}, {12, 30, 0, 0});
    {
      auto q = Cursor(std::string("select * from ") + t.name + " order by id");
      ASSERT_NE(&*q, nullptr);
      q->Edit();
      q->FieldByName("name").SetAsString("Сидоров");
      q->FieldByName("born").SetAsDateTime(born);
      q->FieldByName("note").SetAsString(std::string(5000, 'z'));
      ASSERT_NO_THROW(q->Post());
      q->Append();
      q->FieldByName("id").SetAsInteger(3);
      q->FieldByName("name").SetAsString("Новый");
      ASSERT_NO_THROW(q->Post());
      q->Next();  // no effect past the end; go back to row 2
      q->First();
      q->Next();
      q->Delete();
    }
    int err = 0;
    EXPECT_EQ(api_->dbGetStringFromQuery(err, std::string("select name from ") + t.name + " where id=1", 0), "Сидоров");
    EXPECT_EQ(api_->dbGetDateTimeFromQuery(err, std::string("select born from ") + t.name + " where id=1", 0), born);
    EXPECT_EQ(Int(std::string("select length(note) from ") + t.name + " where id=1"), 5000);
    EXPECT_EQ(Int(std::string("select count(*) from ") + t.name), 2);
    EXPECT_EQ(Int(std::string("select count(*) from ") + t.name + " where id=2"), 0);

    // Another workstation changes the row under an open cursor.
    auto q = Cursor(std::string("select * from ") + t.name + " where id=3");
    Exec(std::string("update ") + t.name + " set name='чужое' where id=3");
    q->Edit();
    q->FieldByName("name").SetAsString("моё");
    EXPECT_ANY_THROW(q->Post());
    q->Cancel();
    EXPECT_EQ(api_->dbGetStringFromQuery(err, std::string("select name from ") + t.name + " where id=3", 0), "чужое");
  }
}

// Texts arrive as the server's own UTF-8, long ones in pieces; dates and
// date-times as OLE dates to the millisecond, times as times of day.
TEST_F(PostgresKindTest, ValuesArriveWhole) {
  const std::string longText = [] {
    std::string t;
    for (int i = 0; t.size() < 30000; ++i) t += "Ёж" + std::to_string(i) + " ";
    return t;
  }();
  struct {
    std::string sql;
    std::string text;
  } texts[] = {
      {"select 'Ёлка и ёж'::text", "Ёлка и ёж"},
      {"select 'ab'::char(4)", "ab  "},
      {"select 'Щука'::varchar(10)", "Щука"},
      {"select '" + longText + "'::text", longText},
  };
  for (const auto& t : texts) {
    TADOQuery q;
    const std::string read = NativeField(q, t.sql).AsString();
    // Compared whole, shown short: the long text would flood the report.
    EXPECT_TRUE(read == t.text) << t.sql.substr(0, 40) << ": " << read.size() << " bytes of " << t.text.size();
  }
  using vesk::rtl::EncodeDateTime;
  struct {
    const char* sql;
    TDateTime value;
  } dates[] = {
      {"select timestamp '2024-02-29 12:30:15.125'", EncodeDateTime({2024, 2, 29}, {12, 30, 15, 125})},
      {"select timestamp '2024-02-29 23:59:59.9996'", EncodeDateTime({2024, 2, 29}, {23, 59, 59, 999})},
      {"select date '1899-12-30'", EncodeDateTime({1899, 12, 30}, {0, 0, 0, 0})},
      {"select date '1812-09-07'", EncodeDateTime({1812, 9, 7}, {0, 0, 0, 0})},
      {"select time '10:15:30'", EncodeDateTime({1899, 12, 30}, {10, 15, 30, 0})},
  };
  for (const auto& d : dates) {
    TADOQuery q;
    EXPECT_EQ(NativeField(q, d.sql).AsDateTime().Value(), d.value.Value()) << d.sql;
  }
}

// Statements stay prepared between runs; a change of their table, made here
// or by another workstation, shows at the next run.
TEST_F(PostgresKindTest, KeptStatementsFollowChangesOfTheirTables) {
  Exec("create table kept (id integer, name varchar(20))");
  Exec("insert into kept values (1,'один')");
  const auto columns = [&] {
    auto q = Cursor("select * from kept");
    return &*q == nullptr ? -1 : q->FieldCount();
  };
  EXPECT_EQ(columns(), 2);
  EXPECT_EQ(columns(), 2);  // the statement prepared by the first run

  vesk_api_032 other(17, nullptr, false, HostCallback(), nullptr, nullptr);
  const TestDatabase& d = CurrentTestDatabase();
  int err = -1;
  other.BuildConnectionString(err, d.kind, d.server, d.user, d.password, d.database);
  other.dbConnect(err);
  ASSERT_API_OK(other, err);
  other.dbExecuteQuery(err, "alter table kept add column note integer default 7");
  ASSERT_API_OK(other, err);
  {
    auto q = Cursor("select * from kept");
    ASSERT_NE(&*q, nullptr);
    ASSERT_EQ(q->FieldCount(), 3);
    EXPECT_EQ(q->FieldByName("note").AsInteger(), 7);
    EXPECT_EQ(q->FieldByName("name").AsString(), "один");
  }
  Exec("alter table kept drop column note");
  EXPECT_EQ(columns(), 2);
}

}  // namespace
}  // namespace vesk::test
