#include <gtest/gtest.h>

#include <filesystem>

#include "db/cursor/query.h"
#include "db/db_backend_fixture.h"
#include "rtl/date_time.h"
#include "rtl/stream.h"

namespace vesk::test {
namespace {

using vesk::db::ErrorCategory;
using namespace std::string_literals;

class CursorEditTest : public DbBackendTest {
 protected:
  // A table with one column of each kind the library writes, and two rows.
  std::string MakePeople() {
    const std::string t = UniqueTable("people");
    Exec("create table " + t +
         " (id integer primary key autoincrement, name varchar(50), age int, rate float, born datetime,"
         " active bit, note memo, photo image, created varchar(20) default 'by default')");
    Exec("insert into " + t + " (name, age, rate, born, active) values ('Иванов', 40, 1.25, 45000.5, 1)");
    Exec("insert into " + t + " (name, age) values ('Петров', null)");
    return t;
  }

  // The values of one row as the table holds them, read through a fresh cursor.
  std::unique_ptr<TADOQuery> Row(const std::string& table, int id) {
    return Query("select * from " + table + " where id = " + std::to_string(id), true);
  }
};

TEST_P(CursorEditTest, EditPostsChangedValuesAndResyncs) {
  const std::string t = MakePeople();
  auto q = Query("select id, name, age, rate, born, active, note, age * 2 as twice from " + t + " order by id");
  q->Edit();
  EXPECT_EQ(q->State(), TDataSetState::dsEdit);
  EXPECT_FALSE(q->Modified());
  const TDateTime born = vesk::rtl::EncodeDateTime({1984, 2, 29}, {12, 0, 0, 0});
  q->FieldByName("name").SetAsString("Сидоров 'Младший'");
  q->FieldByName("age").SetAsString("41");
  q->FieldByName("rate").SetAsFloat(2.5);
  q->FieldByName("born").SetAsDateTime(born);
  q->FieldByName("active").SetAsBoolean(false);
  q->FieldByName("note").SetAsString("строка 1\r\nстрока 2");
  EXPECT_TRUE(q->Modified());
  EXPECT_EQ(q->FieldByName("name").AsString(), "Сидоров 'Младший'");  // the edit buffer
  ASSERT_TRUE(Succeeds([&] { q->Post(); }));
  EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(q->RecNo(), 1);
  EXPECT_EQ(q->FieldByName("twice").AsInteger(), 80);  // an expression keeps its fetched value

  auto r = Row(t, 1);
  EXPECT_EQ(r->FieldByName("name").AsString(), "Сидоров 'Младший'");
  EXPECT_EQ(r->FieldByName("age").AsInteger(), 41);
  EXPECT_EQ(r->FieldByName("rate").AsFloat(), 2.5);
  EXPECT_EQ(r->FieldByName("born").AsDateTime(), born);
  EXPECT_FALSE(r->FieldByName("active").AsBoolean());
  EXPECT_EQ(r->FieldByName("note").AsString(), "строка 1\r\nстрока 2");
  EXPECT_EQ(r->FieldByName("created").AsString(), "by default");

  // Editing again from the resynced row works, including setting a null.
  q->Edit();
  q->FieldByName("rate").Clear();
  q->Post();
  EXPECT_TRUE(Row(t, 1)->FieldByName("rate").IsNull());
  // The second row has nulls in its original values (compared with IS NULL).
  q->Next();
  q->Edit();
  q->FieldByName("age").SetAsInteger(30);
  ASSERT_TRUE(Succeeds([&] { q->Post(); }));
  EXPECT_EQ(Row(t, 2)->FieldByName("age").AsInteger(), 30);
}

TEST_P(CursorEditTest, InsertAndAppendWriteNewRowsAndReadThemBack) {
  const std::string t = MakePeople();
  auto q = Query("select * from " + t + " order by id");
  q->Append();
  EXPECT_EQ(q->State(), TDataSetState::dsInsert);
  EXPECT_TRUE(q->FieldByName("id").IsNull());
  q->FieldByName("name").SetAsString("Новый");
  q->FieldByName("born").SetAsString("01.02.2024 10:00:00");
  ASSERT_TRUE(Succeeds([&] { q->Post(); }));
  EXPECT_EQ(q->RecordCount(), 3);
  EXPECT_EQ(q->RecNo(), 3);
  EXPECT_EQ(q->FieldByName("id").AsInteger(), 3);  // the autoincrement value, re-read
  EXPECT_EQ(q->FieldByName("created").AsString(), "by default");
  EXPECT_TRUE(q->FieldByName("age").IsNull());
  EXPECT_EQ(Row(t, 3)->FieldByName("born").AsString(), "01.02.2024 10:00:00");

  q->First();
  q->Insert();  // before the current record
  q->FieldByName("age").SetAsInteger(7);
  q->Post();
  EXPECT_EQ(q->RecNo(), 1);
  EXPECT_EQ(q->FieldByName("id").AsInteger(), 4);
  EXPECT_EQ(q->FieldByName("created").AsString(), "by default");
  q->Next();
  EXPECT_EQ(q->FieldByName("id").AsInteger(), 1);

  q->Append();
  q->FieldByName("name").SetAsString("передумал");
  q->Cancel();
  EXPECT_EQ(q->RecordCount(), 4);
  EXPECT_EQ(Query("select count(*) from " + t, true)->Fields(0).AsInteger(), 4);
}

TEST_P(CursorEditTest, ARowOfDefaultsIsInsertedAndReadBack) {
  const std::string t = UniqueTable("defaults");
  Exec("create table " + t + " (id integer primary key autoincrement, made varchar(10) default 'сегодня')");
  auto q = Query("select * from " + t);
  q->Append();
  ASSERT_TRUE(Succeeds([&] { q->Post(); }));  // nothing set: DEFAULT VALUES
  EXPECT_EQ(q->FieldByName("id").AsInteger(), 1);
  EXPECT_EQ(q->FieldByName("made").AsString(), "сегодня");
  // Editing the re-read row finds it by those values.
  q->Edit();
  q->FieldByName("made").SetAsString("вчера");
  ASSERT_TRUE(Succeeds([&] { q->Post(); }));
  EXPECT_EQ(Query("select made from " + t + " where id = 1", true)->Fields(0).AsString(), "вчера");
}

TEST_P(CursorEditTest, EditOnAnEmptyCursorInsertsAndNavigationPostsPendingEdits) {
  const std::string t = UniqueTable("empty");
  Exec("create table " + t + " (a int, b varchar(5))");
  auto q = Query("select * from " + t);
  q->Edit();
  EXPECT_EQ(q->State(), TDataSetState::dsInsert);
  q->Fields(0).SetAsInteger(1);
  q->First();  // posts, as the VCL's CheckBrowseMode does
  EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(q->RecordCount(), 1);
  q->Edit();
  q->First();  // nothing modified: cancelled
  EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Query("select count(*) from " + t, true)->Fields(0).AsInteger(), 1);
}

TEST_P(CursorEditTest, DeleteRemovesTheRowAndMovesToTheNext) {
  const std::string t = MakePeople();
  Exec("insert into " + t + " (name) values ('Третий')");
  auto q = Query("select id, name from " + t + " order by id");
  q->Next();
  ASSERT_TRUE(Succeeds([&] { q->Delete(); }));
  EXPECT_EQ(q->RecordCount(), 2);
  EXPECT_EQ(q->FieldByName("id").AsInteger(), 3);
  q->Delete();
  EXPECT_EQ(q->FieldByName("id").AsInteger(), 1);  // the last one went: back to the new last
  q->Delete();
  EXPECT_TRUE(q->IsEmpty());
  EXPECT_TRUE(q->Eof());
  EXPECT_TRUE(FailsWith([&] { q->Delete(); }, ErrorCategory::Cursor, "empty cursor"));
  EXPECT_EQ(Query("select count(*) from " + t, true)->Fields(0).AsInteger(), 0);
}

TEST_P(CursorEditTest, BlobsAndMemosGoThroughStreamsAndFiles) {
  const std::string t = MakePeople();
  auto q = Query("select * from " + t + " order by id");
  Bytes picture(70000);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i * 7);
  TMemoryStream in(picture);
  in.SetPosition(100);  // loading takes the whole stream regardless
  q->Edit();
  q->FieldByName("photo").LoadFromStream(in);
  const std::filesystem::path memoFile = appDir() / "memo.txt";
  {
    TFileStream f(memoFile.string(), TFileStream::fmCreate);
    const std::string text = "Памятка\0с нулём"s;
    f.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  }
  q->FieldByName("note").LoadFromFile(memoFile.string());
  ASSERT_TRUE(Succeeds([&] { q->Post(); }));

  auto r = Row(t, 1);
  TMemoryStream out;
  out.WriteBuffer("head", 4);
  r->FieldByName("photo").SaveToStream(out);  // written at the position
  ASSERT_EQ(out.Size(), static_cast<std::int64_t>(4 + picture.size()));
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), out.Bytes().begin() + 4));
  EXPECT_EQ(r->FieldByName("note").AsString(), "Памятка\0с нулём"s);
  const std::filesystem::path copy = appDir() / "photo.bin";
  r->FieldByName("photo").SaveToFile(copy.string());
  EXPECT_EQ(std::filesystem::file_size(copy), picture.size());

  // A row holding a blob can still be edited (blobs stay out of the WHERE),
  // and an empty blob is not a null.
  q->Edit();
  q->FieldByName("photo").SetAsVariant(Variant(Bytes{}));
  q->FieldByName("age").SetAsInteger(1);
  ASSERT_TRUE(Succeeds([&] { q->Post(); }));
  auto e = Row(t, 1);
  EXPECT_FALSE(e->FieldByName("photo").IsNull());
  EXPECT_EQ(e->FieldByName("photo").AsString(), "");
  TMemoryStream empty;
  e->FieldByName("photo").SaveToStream(empty);
  EXPECT_EQ(empty.Size(), 0);
}

TEST_P(CursorEditTest, ARowChangedMeanwhileIsNotOverwritten) {
  const std::string t = MakePeople();
  auto q = Query("select * from " + t + " order by id");
  auto other = OpenSecondConnection();
  other->Execute("update " + t + " set age = 99 where id = 1");

  q->Edit();
  q->FieldByName("name").SetAsString("Перезаписал");
  EXPECT_TRUE(FailsWith([&] { q->Post(); }, ErrorCategory::Conflict,
                        "Row cannot be located for updating in table '" + t +
                            "': it was changed or deleted by another user since it was read"));
  EXPECT_EQ(q->State(), TDataSetState::dsEdit);  // the edits stay for the caller to cancel
  q->Cancel();
  auto r = Row(t, 1);
  EXPECT_EQ(r->FieldByName("name").AsString(), "Иванов");
  EXPECT_EQ(r->FieldByName("age").AsInteger(), 99);

  // After a refresh the same edit goes through.
  q->Requery();
  q->Edit();
  q->FieldByName("name").SetAsString("Перезаписал");
  EXPECT_TRUE(Succeeds([&] { q->Post(); }));
  EXPECT_EQ(Row(t, 1)->FieldByName("age").AsInteger(), 99);
}

TEST_P(CursorEditTest, AVanishedRowCanBeNeitherUpdatedNorDeleted) {
  const std::string t = MakePeople();
  auto q = Query("select * from " + t + " order by id");
  auto other = OpenSecondConnection();
  other->Execute("delete from " + t + " where id = 1");
  q->Edit();
  q->FieldByName("age").SetAsInteger(1);
  EXPECT_TRUE(FailsWith([&] { q->Post(); }, ErrorCategory::Conflict, "Row cannot be located for updating"));
  q->Cancel();
  EXPECT_TRUE(FailsWith([&] { q->Delete(); }, ErrorCategory::Conflict, "Row cannot be located for deleting"));
  EXPECT_EQ(q->RecordCount(), 2);  // the cursor keeps its rows
  EXPECT_EQ(Query("select count(*) from " + t, true)->Fields(0).AsInteger(), 1);
}

TEST_P(CursorEditTest, EditsInsideTheCallersTransactionGoWithIt) {
  const std::string t = MakePeople();
  auto q = Query("select id, name, age from " + t + " order by id");
  conn_->BeginTrans();
  q->Edit();
  q->FieldByName("age").SetAsInteger(50);
  ASSERT_TRUE(Succeeds([&] { q->Post(); }));
  q->Next();
  ASSERT_TRUE(Succeeds([&] { q->Delete(); }));
  EXPECT_TRUE(conn_->InTransaction());
  conn_->RollbackTrans();
  EXPECT_EQ(Row(t, 1)->FieldByName("age").AsInteger(), 40);
  EXPECT_EQ(Query("select count(*) from " + t, true)->Fields(0).AsInteger(), 2);
}

TEST_P(CursorEditTest, IdenticalRowsAreNotGuessedAt) {
  const std::string t = UniqueTable("twins");
  Exec("create table " + t + " (a int, b varchar(5))");
  Exec("insert into " + t + " values (1,'x'),(1,'x')");
  auto q = Query("select * from " + t);
  q->Edit();
  q->Fields(1).SetAsString("y");
  EXPECT_TRUE(FailsWith([&] { q->Post(); }, ErrorCategory::Conflict, "several rows hold the same values"));
  EXPECT_EQ(Query("select count(*) from " + t + " where b='x'", true)->Fields(0).AsInteger(), 2);
}

TEST_P(CursorEditTest, WhatCannotBeEditedSaysWhy) {
  const std::string t = MakePeople();
  const std::string u = UniqueTable("other");
  Exec("create table " + u + " (id int, extra varchar(5))");
  Exec("insert into " + u + " values (1, 'e')");

  auto readOnly = Query("select * from " + t, true);
  EXPECT_TRUE(FailsWith([&] { readOnly->Edit(); }, ErrorCategory::Cursor, "Cannot edit a read-only cursor"));
  EXPECT_TRUE(FailsWith([&] { readOnly->Append(); }, ErrorCategory::Cursor, "read-only cursor"));
  EXPECT_TRUE(FailsWith([&] { readOnly->Delete(); }, ErrorCategory::Cursor, "read-only cursor"));

  auto join = Query("select a.name, b.extra from " + t + " a join " + u + " b on a.id = b.id");
  EXPECT_TRUE(FailsWith([&] { join->Edit(); }, ErrorCategory::Cursor, "its columns come from more than one table"));

  auto expr = Query("select count(*) from " + t);
  EXPECT_TRUE(FailsWith([&] { expr->Edit(); }, ErrorCategory::Cursor, "none of its columns comes from a table"));

  auto q = Query("select name, age + 1 as older from " + t);
  EXPECT_TRUE(FailsWith([&] { q->Fields(0).SetAsString("x"); }, ErrorCategory::Cursor,
                        "not in edit or insert mode"));
  EXPECT_TRUE(FailsWith([&] { q->Post(); }, ErrorCategory::Cursor, "not in edit or insert mode"));
  q->Edit();
  EXPECT_TRUE(FailsWith([&] { q->FieldByName("older").SetAsInteger(1); }, ErrorCategory::Cursor,
                        "Field 'older' cannot be modified"));
}

TEST_P(CursorEditTest, AValueOfTheWrongTypeIsRefusedWhenSet) {
  const std::string t = MakePeople();
  auto q = Query("select * from " + t + " order by id");
  q->Edit();
  EXPECT_THROW(q->FieldByName("age").SetAsString("сорок"), vesk::rtl::ConvertError);
  EXPECT_THROW(q->FieldByName("born").SetAsString("когда-то"), vesk::rtl::ConvertError);
  EXPECT_THROW(q->FieldByName("active").SetAsString("может быть"), vesk::rtl::ConvertError);
  EXPECT_FALSE(q->Modified());
  EXPECT_EQ(q->FieldByName("age").AsInteger(), 40);
  q->FieldByName("active").SetAsString("False");
  q->FieldByName("rate").SetAsString("3,75");
  q->Post();
  auto r = Row(t, 1);
  EXPECT_FALSE(r->FieldByName("active").AsBoolean());
  EXPECT_EQ(r->FieldByName("rate").AsFloat(), 3.75);
}

TEST_P(CursorEditTest, ASelfJoinEditsOnlyTheInstanceOfItsFirstColumn) {
  const std::string t = UniqueTable("node");
  Exec("create table " + t + " (id int, name varchar(10), code varchar(10), parent int)");
  Exec("insert into " + t + " values (1, 'root', 'R', null), (2, 'leaf', 'L', 1)");
  auto code = [&](int id) {
    return Query("select code from " + t + " where id = " + std::to_string(id), true)->Fields(0).AsString();
  };

  auto q = Query("select c.id, c.name, p.code as parent_code from " + t + " c join " + t + " p on p.id = c.parent");
  q->Edit();
  EXPECT_TRUE(FailsWith([&] { q->FieldByName("parent_code").SetAsString("X"); }, ErrorCategory::Cursor,
                        "Field 'parent_code' cannot be modified: it comes from 'p', another instance of table '" + t +
                            "'; edits of this cursor go to 'c'"));
  EXPECT_TRUE(q->FieldByName("parent_code").ReadOnly());
  q->FieldByName("name").SetAsString("leaf 2");
  ASSERT_TRUE(Succeeds([&] { q->Post(); }));
  EXPECT_EQ(q->FieldByName("parent_code").AsString(), "R");  // as fetched
  EXPECT_EQ(Query("select name from " + t + " where id = 2", true)->Fields(0).AsString(), "leaf 2");
  EXPECT_EQ(code(1), "R");
  EXPECT_EQ(code(2), "L");

  // The first column chooses: here the parent is edited, the child is not.
  auto parent = Query("select p.code, c.name, c.code as child_code from " + t + " c, " + t + " p where p.id = c.parent");
  parent->Edit();
  EXPECT_TRUE(FailsWith([&] { parent->FieldByName("child_code").SetAsString("Y"); }, ErrorCategory::Cursor,
                        "edits of this cursor go to 'p'"));
  parent->FieldByName("code").SetAsString("R2");
  ASSERT_TRUE(Succeeds([&] { parent->Post(); }));
  EXPECT_EQ(code(1), "R2");
  EXPECT_EQ(code(2), "L");

  // A statement that does not tell the instances apart cannot be edited.
  auto unknown = Query("with x as (select * from " + t + ") select c.name from " + t + " c join " + t +
                       " p on p.id = c.parent");
  EXPECT_TRUE(FailsWith([&] { unknown->Edit(); }, ErrorCategory::Cursor,
                        "it reads table '" + t + "' more than once and its columns do not say from which alias"));
}

TEST_P(CursorEditTest, EditsGoToTheTableOfTheSchemaThatWasRead) {
  const std::string t = UniqueTable("acc");
  Exec("attach database '" + (appDir() / "aux.db").string() + "' as aux");
  for (const char* schema : {"main", "aux"}) {
    Exec("create table " + std::string(schema) + "." + t + " (id int, v varchar(10))");
    Exec("insert into " + std::string(schema) + "." + t + " values (1, '" + schema + "')");
  }
  Exec("create temp table " + t + " (id int, v varchar(10))");
  Exec("insert into temp." + t + " values (1, 'temp')");
  auto value = [&](const std::string& schema) {
    return Query("select v from " + schema + "." + t, true)->Fields(0).AsString();
  };
  for (const std::string schema : {"aux", "main", "temp"}) {
    auto q = Query("select id, v from " + schema + "." + t);
    q->Edit();
    q->FieldByName("v").SetAsString(schema + " edited");
    ASSERT_TRUE(Succeeds([&] { q->Post(); })) << schema;
    EXPECT_EQ(q->FieldByName("v").AsString(), schema + " edited");
    q->Append();
    q->FieldByName("id").SetAsInteger(2);
    ASSERT_TRUE(Succeeds([&] { q->Post(); })) << schema;
    q->Delete();
  }
  for (const std::string schema : {"aux", "main", "temp"}) {
    EXPECT_EQ(value(schema), schema + " edited");
    EXPECT_EQ(Query("select count(*) from " + schema + "." + t, true)->Fields(0).AsInteger(), 1) << schema;
  }
  // One name in two schemas is two tables.
  auto both = Query("select a.v, m.v from aux." + t + " a, main." + t + " m");
  EXPECT_TRUE(FailsWith([&] { both->Edit(); }, ErrorCategory::Cursor, "its columns come from more than one table"));
}

INSTANTIATE_TEST_SUITE_P(Backends, CursorEditTest, ::testing::ValuesIn(DbBackends()), BackendName);

}  // namespace
}  // namespace vesk::test
