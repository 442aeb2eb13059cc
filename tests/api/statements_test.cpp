#include <gtest/gtest.h>

#include "db/cursor/query.h"
#include "support/api_fixture.h"

namespace vesk::test {
namespace {

class StatementsTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    Exec("create table t (id integer, name varchar(20), amount float, born datetime, flag bit)");
    Exec("insert into t values (1, 'один', 1.5, 45000.25, 1)");
    Exec("insert into t values (2, 'два', 2.5, 45001.5, 0)");
    Exec("insert into t values (3, 'три', 3.5, null, null)");
  }
};

TEST_F(StatementsTest, TypedGettersReadTheFirstRow) {
  int err = -1;
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select count(*) from t", 0), 3);
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(api_->dbGetStringFromQuery(err, "select id, name from t order by id", 1), "один");
  EXPECT_DOUBLE_EQ(api_->dbGetFloatFromQuery(err, "select amount from t where id=2", 0), 2.5);
  EXPECT_TRUE(api_->dbGetBoolFromQuery(err, "select flag from t where id=1", 0));
  EXPECT_DOUBLE_EQ(api_->dbGetDateTimeFromQuery(err, "select born from t where id=1", 0).Value(), 45000.25);
  EXPECT_EQ(api_->dbGetLongFromQuery(err, "select id from t where id=3", 0), 3L);
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(api_->OpenCursorCount(), 0);
}

TEST_F(StatementsTest, TypedGettersOnNoRowAndOnFailure) {
  int err = -1;
  EXPECT_EQ(api_->dbGetStringFromQuery(err, "select name from t where id=99", 0), "");
  EXPECT_EQ(err, 0);
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select count(*) from t", 1), 0);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select nothing from nowhere", 0), 0);
  EXPECT_EQ(err, 255);
  EXPECT_NE(api_->LastMessage().find(" SQL: select nothing from nowhere"), std::string::npos);
  EXPECT_EQ(api_->OpenCursorCount(), 0);
}

TEST_F(StatementsTest, DefaultFormsReportNoRowAndManyRows) {
  int err = 0;
  EXPECT_EQ(api_->dbGetStringFromQueryDef(err, "select name from t where id=99", "D", false, 0), "D");
  EXPECT_EQ(err, 7);
  EXPECT_EQ(api_->dbGetStringFromQueryDef(err, "select name from t order by id", "D", false, 0), "один");
  EXPECT_EQ(err, 8);
  EXPECT_EQ(api_->dbGetStringFromQueryDef(err, "select name from t order by id", "D", true, 0), "D");
  EXPECT_EQ(err, 8);
  EXPECT_EQ(api_->dbGetIntFromQueryDef(err, "select id from t where id=2", 5, false, 0), 2);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(api_->dbGetIntFromQueryDef(err, "select broken from", 5, false, 0), 0);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->dbGetStringFromQueryDef(err, "select broken from", "D", false, 0), "D");
  EXPECT_EQ(err, 255);
  EXPECT_DOUBLE_EQ(api_->dbGetDateTimeFromQueryDef(err, "select born from t where id<0", TDateTime(5), false, 0)
                       .Value(),
                   5.0);
  EXPECT_EQ(err, 7);
}

TEST_F(StatementsTest, ExecuteReportsRowsAffectedOrFailure) {
  int err = -1;
  EXPECT_EQ(api_->dbExecuteQuery(err, "update t set amount=0 where id>1"), 2);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(api_->dbExecuteQuery(err, "update t set amount=0 where id>100"), 0);
  EXPECT_EQ(api_->dbExecuteQuery(err, "updat t"), -1);
  EXPECT_EQ(err, 255);
  EXPECT_NE(api_->LastMessage().find(" SQL: updat t"), std::string::npos);
}

TEST_F(StatementsTest, GoScriptsRunEveryPartAndKeepTheLastFailure) {
  int err = -1;
  api_->dbExecuteQueryGO(err, "create table a (x integer)\r\n\r\nGO\ninsert into a values (1)\n\nGO\n");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select count(*) from a", 0), 1);

  api_->dbExecuteQueryGO(err, "insert into missing values (1)\nGO\ninsert into a values (2)\nGO\n");
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select count(*) from a", 0), 2);

  // "GO" followed by CR before its LF does not separate: the whole text is one statement.
  api_->dbExecuteQueryGO(err, "insert into a values (3)\nGO\r\ninsert into a values (4)");
  EXPECT_EQ(err, 255);
}

TEST_F(StatementsTest, CursorListTracksOpenAndClosedCursors) {
  int err = -1;
  TADOQuery* closed = api_->dbGetCursor(err, "select * from t", 1, 0);
  ASSERT_API_OK(*api_, err);
  ASSERT_NE(closed, nullptr);
  EXPECT_FALSE(closed->Active());
  EXPECT_EQ(api_->OpenCursorCount(), 1);
  api_->dbCloseCursor(err, closed);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(api_->OpenCursorCount(), 0);

  api_->dbCloseCursor(err, nullptr);
  EXPECT_EQ(err, 0);

  EXPECT_EQ(api_->dbGetCursor(err, "select * from nowhere", 1, 1), nullptr);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->OpenCursorCount(), 0);
}

TEST_F(StatementsTest, MemoColumnsKeepNumberLikeTexts) {
  Exec("create table m (id integer, note memo)");
  Exec("insert into m values (1, '00123')");
  int err = -1;
  EXPECT_EQ(api_->dbGetStringFromQuery(err, "select note from m", 0), "00123");
  TADOQuery* q = api_->dbGetCursor(err, "select note from m", 1, 1);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(q->Fields(0).DataType(), TFieldType::ftMemo);
  api_->dbCloseCursor(err, q);
}

TEST_F(StatementsTest, EditableCursorWritesThroughToTheTable) {
  int err = -1;
  TADOQuery* q = api_->dbGetCursor(err, "select * from t where id=2", 0, 1);
  ASSERT_API_OK(*api_, err);
  q->Edit();
  q->FieldByName("name").SetAsString("двадцать");
  q->Post();
  api_->dbCloseCursor(err, q);
  EXPECT_EQ(api_->dbGetStringFromQuery(err, "select name from t where id=2", 0), "двадцать");
}

TEST_F(StatementsTest, FindRecordExactAndPartial) {
  int err = -1;
  TADOQuery* q = api_->dbGetCursor(err, "select * from t order by id", 1, 1);
  ASSERT_API_OK(*api_, err);
  api_->dbFindRecord(err, q, "name", "три", 1);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(q->FieldByName("id").AsInteger(), 3);
  api_->dbFindRecord(err, q, "name", "дв", 0);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(q->FieldByName("id").AsInteger(), 2);
  api_->dbFindRecord(err, q, "name", "дв", 1);
  EXPECT_EQ(err, 255);
  api_->dbFindRecord(err, q, "name", "ТРИ", 1);  // case-sensitive
  EXPECT_EQ(err, 255);
  api_->dbCloseCursor(err, q);
}

TEST_F(StatementsTest, RefreshReturnsToTheRowOrReportsItGone) {
  int err = -1;
  TADOQuery* q = api_->dbGetCursor(err, "select id, name, amount from t order by id", 1, 1);
  ASSERT_API_OK(*api_, err);
  q->Next();  // the row with amount 2.5
  Exec("update t set name='новое' where id=2");
  api_->dbRefreshCursor(err, q, 2);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(q->FieldByName("name").AsString(), "новое");

  api_->dbRefreshCursor(err, q, "");  // by the first column
  EXPECT_EQ(err, 0);
  EXPECT_EQ(q->FieldByName("id").AsInteger(), 2);

  Exec("delete from t where id=2");
  api_->dbRefreshCursor(err, q, "id");
  EXPECT_EQ(err, 255);
  EXPECT_EQ(q->FieldByName("id").AsInteger(), 1);  // on the first row

  api_->dbRefreshCursor(err, q, "no_such_field");
  EXPECT_EQ(err, 255);
  api_->dbCloseCursor(err, q);
}

}  // namespace
}  // namespace vesk::test
