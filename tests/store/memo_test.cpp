/*
 * Tests how memo texts are cut into pieces of at most 255 characters and stored through
 * dbReadWriteInternalMemo as rows sharing one memo_id. SplitMemoText is checked on its own. The
 * MemoTest fixture wraps the API call in Write, Read and Rows helpers that fail the test on any
 * error code. The tests cover round trips of many lengths, drawing new ids, replacing only one
 * memo's rows, converting a table's [text] column to memo_text on first access, rejecting table
 * names, and keeping the stored text when a write, a conversion or an id draw fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/cursor/query.h"
#include "rtl/ansi_string.h"
#include "store/memo_pieces.h"
#include "support/api_fixture.h"

namespace vesk::test {
namespace {

using vesk::store::SplitMemoText;

std::string Repeat(std::string_view unit, std::size_t times) {
  std::string s;
  for (std::size_t i = 0; i < times; ++i) s += unit;
  return s;
}

// A text of `chars` characters that shows any reordering or lost piece.
std::string Numbered(std::size_t chars) {
  std::string s;
  // Numbers each followed by a comma, cut to length: Numbered(12) is "0,1,2,3,4,5," and
  // Numbered(5) is "0,1,2", so a dropped or swapped piece changes the text.
  for (std::size_t i = 0; s.size() < chars; ++i) s += std::to_string(i) + ",";
  return s.substr(0, chars);
}

// The limit counts characters, not bytes: 255 'a' stay one piece, 256 give 255 plus one, and an
// empty text gives no pieces at all.
TEST(MemoPieces, CutsEvery255CharactersNeverInsideOne) {
  EXPECT_TRUE(SplitMemoText("").empty());
  EXPECT_EQ(SplitMemoText(std::string(255, 'a')), std::vector<std::string>{std::string(255, 'a')});
  EXPECT_EQ(SplitMemoText(std::string(256, 'a')), (std::vector<std::string>{std::string(255, 'a'), "a"}));

  // Two-byte Cyrillic letters: 255 of them are 510 bytes, one piece.
  const std::string cyr = Repeat("Ж", 300);
  // 300 two-byte letters are 600 bytes, yet the cut falls after the 255th letter, leaving 45
  // letters in the second piece.
  const auto pieces = SplitMemoText(cyr);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], Repeat("Ж", 255));
  EXPECT_EQ(pieces[1], Repeat("Ж", 45));

  // A four-byte character right at the border goes whole into the second piece.
  const std::string mixed = std::string(254, 'x') + "я" + "😀" + "z";
  // 254 'x' plus 'я' make exactly 255 characters, so the emoji is the 256th and its four bytes
  // start the second piece undivided.
  const auto cut = SplitMemoText(mixed);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0], std::string(254, 'x') + "я");
  EXPECT_EQ(cut[1], "😀z");
}

class MemoTest : public ApiTest {
 protected:
  static constexpr const char* kTable = "_vesk_internal_memo_";

  // The API writes the memo's id back into memoId, drawing a new one when 0 is passed, so
  // returning it gives the caller the id that was used.
  int Write(std::string text, int memoId, const std::string& table = kTable) {
    int err = -1;
    api_->dbReadWriteInternalMemo(err, text, memoId, false, table);
    EXPECT_API_OK(*api_, err);
    return memoId;
  }
  std::string Read(int memoId, const std::string& table = kTable) {
    int err = -1;
    // The text starts as "stale" so that a read which leaves it unset cannot pass as an empty
    // memo.
    std::string text = "stale";
    api_->dbReadWriteInternalMemo(err, text, memoId, true, table);
    EXPECT_API_OK(*api_, err);
    return text;
  }
  // Counts the stored pieces of one memo; the error code is not checked here.
  int Rows(int memoId, const std::string& table = kTable) {
    int err = 0;
    return api_->dbGetIntFromQuery(err, "select count(*) from " + table + " where memo_id=" + std::to_string(memoId),
                                   0);
  }
};

TEST_F(MemoTest, TextsOfEveryLengthRoundTripInPiecesOf255) {
  struct Case {
    std::string text;
    int rows;
  };
  // The expected rows are the characters divided by 255, rounded up: 511 characters give
  // 255+255+1, three rows; "Щука " is 5 characters and 9 bytes, so 200 of them are 1000
  // characters, giving 255*3 plus 235, four rows.
  const std::vector<Case> cases = {
      {"a", 1},
      {Numbered(254), 1},
      {Numbered(255), 1},
      {Numbered(256), 2},
      {Numbered(510), 2},
      {Numbered(511), 3},
      {Repeat("Щука ", 200), 4},  // 1000 characters, 1800 bytes
      {std::string(100, ' ') + "x" + std::string(254, ' '), 2},  // blanks kept at both ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    // Passing 0 draws a fresh id for each case, so no case sees another's rows.
    const int id = Write(c.text, 0);
    EXPECT_GT(id, 0);
    EXPECT_EQ(Rows(id), c.rows);
    EXPECT_EQ(Read(id), c.text);
  }
}

TEST_F(MemoTest, EmptyTextDrawsAnIdAndStoresNoRow) {
  // An empty text still draws an id, and each empty write draws a different one, yet no row is
  // stored and reading gives back "".
  const int id = Write("", 0);
  EXPECT_GT(id, 0);
  EXPECT_EQ(Rows(id), 0);
  EXPECT_EQ(Read(id), "");
  EXPECT_NE(Write("", 0), id);
}

TEST_F(MemoTest, RewritingAMemoReplacesOnlyItsRows) {
  // 700 characters take three rows; rewriting with a short text leaves one row, the other memo is
  // untouched, and writing "" removes every row but keeps the id.
  const int first = Write(Numbered(700), 0);
  const int other = Write("other memo", 0);
  EXPECT_EQ(Write("short now", first), first);
  EXPECT_EQ(Rows(first), 1);
  EXPECT_EQ(Read(first), "short now");
  EXPECT_EQ(Read(other), "other memo");
  EXPECT_EQ(Write("", first), first);
  EXPECT_EQ(Rows(first), 0);
}

TEST_F(MemoTest, NewMemoIdSkipsIdsThatHaveRows) {
  // The table exists with memo ids 1 and 2 already in use, so the new memo's id must pass over
  // both.
  Exec("create table _vesk_internal_memo_ (id integer,memo_id integer,[memo_text] varchar(255))");
  Exec("insert into _vesk_internal_memo_ values (900, 1, 'foreign')");
  Exec("insert into _vesk_internal_memo_ values (901, 2, 'foreign')");
  const int id = Write("mine", 0);
  EXPECT_EQ(id, 3);  // 1 and 2 were drawn and passed over
  EXPECT_EQ(Read(1), "foreign");
  EXPECT_EQ(Read(id), "mine");
}

TEST_F(MemoTest, OldLayoutIsConvertedOnFirstAccess) {
  // A table in the old layout keeps its pieces in a [text] column; the first read renames it to
  // memo_text and joins the pieces in id order.
  Exec("create table memo_old (id integer,memo_id integer,[text] varchar(255))");
  Exec("insert into memo_old values (1, 7, 'первая часть, ')");
  Exec("insert into memo_old values (2, 7, 'вторая')");
  EXPECT_EQ(Read(7, "memo_old"), "первая часть, вторая");
  int err = 0;
  // The condition 1=0 fetches no rows, only the field list, to see which column the table now has.
  TADOQuery* q = api_->dbGetCursor(err, "select * from memo_old where 1=0", 1, 1);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(q->FindField("text"), nullptr);
  EXPECT_NE(q->FindField("memo_text"), nullptr);
  api_->dbCloseCursor(err, q);
  EXPECT_EQ(Write("новый текст", 7, "memo_old"), 7);
  EXPECT_EQ(Read(7, "memo_old"), "новый текст");
}

TEST_F(MemoTest, AFailedConversionChangesNothingAndFails) {
  // Each case adds one obstacle, with "{}" standing for the table's name, that makes a single step
  // of the conversion fail.
  struct {
    const char* step;
    const char* obstacle;  // makes that step fail
  } cases[] = {
      {"copying the pieces", "create trigger t_{} before update on {} begin select raise(abort, 'copy refused'); end"},
      {"checking the copy",
       "create trigger t_{} after update on {} begin update {} set memo_text = 'lost' where id = new.id"
       " and memo_text <> 'lost'; end"},
      {"dropping the old column", "create index i_{} on {} ([text])"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    // A separate table per case keeps one case's trigger or index away from the next.
    const std::string table = "memo_old" + std::to_string(++n);
    Exec("create table " + table + " (id integer,memo_id integer,[text] varchar(255))");
    Exec("insert into " + table + " values (1, 7, 'первая часть, '), (2, 7, 'вторая')");
    std::string obstacle = c.obstacle;
    for (std::size_t at; (at = obstacle.find("{}")) != std::string::npos;) obstacle.replace(at, 2, table);
    Exec(obstacle);
    // Both a read and a write must fail with 255 and a message naming the step that failed.
    for (const bool read : {true, false}) {
      int err = 0;
      std::string text = "новый";
      int id = 7;
      api_->dbReadWriteInternalMemo(err, text, id, read, table);
      EXPECT_EQ(err, 255);
      EXPECT_NE(api_->LastMessage().find("Converting memo table " + table + " to the memo_text column failed at " +
                                         c.step + "; nothing was changed"),
                std::string::npos)
          << api_->LastMessage();
      EXPECT_EQ(text, "новый");  // a failed read leaves the caller's text
    }
    // After the failures the table still has its [text] column and both original rows in order.
    int err = 0;
    TADOQuery* q = api_->dbGetCursor(err, "select * from " + table + " order by id", 1, 1);
    ASSERT_API_OK(*api_, err);
    EXPECT_EQ(q->FindField("memo_text"), nullptr);
    EXPECT_EQ(q->FieldByName("text").AsString(), "первая часть, ");
    q->Next();
    EXPECT_EQ(q->FieldByName("text").AsString(), "вторая");
    api_->dbCloseCursor(err, q);
  }
}

// Names that are not plain identifiers fail with 255 before any statement runs, leaving the id at
// 0 and the victim table with its rows.
TEST_F(MemoTest, TableNameMustBeAPlainIdentifier) {
  Exec("create table victim (x integer)");
  for (const char* table : {"victim; drop table victim", "memo where 1=1 --", ""}) {
    SCOPED_TRACE(table);
    int err = 0;
    std::string text = "x";
    int id = 0;
    api_->dbReadWriteInternalMemo(err, text, id, false, table);
    EXPECT_EQ(err, 255);
    EXPECT_EQ(id, 0);
  }
  int err = 0;
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select count(*) from victim", 0), 0);
  EXPECT_API_OK(*api_, err);
  // A bracketed name is accepted and means the same table as the bare name, which is new here, so
  // its first memo id is 1.
  EXPECT_EQ(Write("bracketed", 0, "[memo_b]"), 1);
  EXPECT_EQ(Read(1, "memo_b"), "bracketed");
}

// 1000 characters are four rows, and the trigger lets two new rows in before refusing the third;
// the old four rows and text must survive, so the delete and the inserts fail together.
TEST_F(MemoTest, FailureMidwayKeepsTheOldTextWhole) {
  const std::string old = Numbered(1000);
  const int id = Write(old, 0);
  // Refuse the third new row: the delete and two pieces have run by then.
  Exec("create trigger third_piece before insert on _vesk_internal_memo_ "
       "when (select count(*) from _vesk_internal_memo_ where memo_id=new.memo_id) >= 2 "
       "begin select raise(abort, 'memo row refused'); end");
  int err = 0;
  std::string text = Numbered(2000);
  int memoId = id;
  api_->dbReadWriteInternalMemo(err, text, memoId, false, kTable);
  EXPECT_EQ(err, 255);
  EXPECT_NE(api_->LastMessage().find("memo row refused"), std::string::npos) << api_->LastMessage();
  EXPECT_EQ(Read(id), old);
  EXPECT_EQ(Rows(id), 4);
  // The failed write leaves no cursor open.
  EXPECT_EQ(api_->OpenCursorCount(), 0);
}

TEST_F(MemoTest, FailedRowIdDrawWritesNothing) {
  const int id = Write("keep me", 0);
  // The row ids come from the generator named as the table; a generator table
  // that cannot be written stops the draw.
  Exec("create trigger no_draw before update on _Vesk_Generators_ "
       "when old.Table_name='_vesk_internal_memo_' begin select raise(abort, 'generator closed'); end");
  // The write names an existing memo id, yet still fails with 255, since each piece needs a row id
  // from the generator.
  int err = 0;
  std::string text = "replacement";
  int memoId = id;
  api_->dbReadWriteInternalMemo(err, text, memoId, false, kTable);
  EXPECT_EQ(err, 255);
  Exec("drop trigger no_draw");
  EXPECT_EQ(Read(id), "keep me");
}

}  // namespace
}  // namespace vesk::test
