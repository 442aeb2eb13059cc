#include "db/cursor/query.h"

#include <gtest/gtest.h>

#include "db/db_backend_fixture.h"
#include "rtl/date_time.h"

namespace vesk::test {
namespace {

using vesk::db::ErrorCategory;

class CursorTest : public DbBackendTest {};

TEST_P(CursorTest, FieldTypesComeFromDeclaredColumns) {
  const std::string t = UniqueTable("types");
  Exec("create table " + t +
       " (s varchar(127), fc char(3), n nvarchar(40), i integer, si smallint, bi bigint, c counter, b bit,"
       " f float, m money, d decimal(10,2), dt datetime, da date, ti time, mm memo, tx text, im image, bl blob)");
  Exec("insert into " + t + " (s, i) values ('x', 1)");
  struct {
    const char* name;
    TFieldType type;
    int size;
  } expected[] = {
      {"s", TFieldType::ftString, 127},   {"fc", TFieldType::ftFixedChar, 3},
      {"n", TFieldType::ftWideString, 40}, {"i", TFieldType::ftInteger, 0},
      {"si", TFieldType::ftSmallint, 0},  {"bi", TFieldType::ftLargeint, 0},
      {"c", TFieldType::ftAutoInc, 0},    {"b", TFieldType::ftBoolean, 0},
      {"f", TFieldType::ftFloat, 0},      {"m", TFieldType::ftCurrency, 0},
      {"d", TFieldType::ftBCD, 0},        {"dt", TFieldType::ftDateTime, 0},
      {"da", TFieldType::ftDate, 0},      {"ti", TFieldType::ftTime, 0},
      {"mm", TFieldType::ftMemo, 0},      {"tx", TFieldType::ftMemo, 0},
      {"im", TFieldType::ftBlob, 0},      {"bl", TFieldType::ftBlob, 0},
  };
  // The script generators read the structure of an empty result.
  auto q = Query("select * from " + t + " where 0=1", true);
  ASSERT_EQ(q->FieldCount(), static_cast<int>(std::size(expected)));
  ASSERT_EQ(q->FieldDefs().Count(), q->FieldCount());
  for (int i = 0; i < q->FieldCount(); ++i) {
    const auto& e = expected[i];
    EXPECT_EQ(q->FieldDefs()[i].Name(), e.name);
    EXPECT_EQ(q->FieldDefs()[i].DataType(), e.type) << e.name;
    EXPECT_EQ(q->FieldDefs()[i].Size(), e.size) << e.name;
    EXPECT_EQ(q->Fields(i).DataType(), e.type) << e.name;
    EXPECT_EQ(q->Fields(i).Size(), e.size) << e.name;
  }
}

TEST_P(CursorTest, ExpressionTypesComeFromTheirValues) {
  auto q = Query("select count(*) as n, 1.5 as f, 'abc' as s, x'0001' as b, null as z, 5000000000 as big,"
                 " 'x' || zeroblob(0) as s2",
                 true);
  const TFieldType types[] = {TFieldType::ftInteger, TFieldType::ftFloat,    TFieldType::ftString,
                              TFieldType::ftBlob,    TFieldType::ftString,   TFieldType::ftLargeint,
                              TFieldType::ftString};
  for (int i = 0; i < q->FieldCount(); ++i) EXPECT_EQ(q->Fields(i).DataType(), types[i]) << i;
  EXPECT_EQ(q->FieldByName("N").AsInteger(), 1);
  EXPECT_EQ(q->FieldByName("big").AsLargeInt(), 5000000000LL);
  EXPECT_TRUE(q->Fields(0).ReadOnly());
}

TEST_P(CursorTest, NavigatesLikeTheVcl) {
  const std::string t = UniqueTable("nav");
  Exec("create table " + t + " (id int)");
  Exec("insert into " + t + " values (1),(2),(3)");
  auto q = Query("select id from " + t + " order by id", true);
  EXPECT_TRUE(q->Bof());
  EXPECT_FALSE(q->Eof());
  EXPECT_EQ(q->RecordCount(), 3);
  EXPECT_EQ(q->RecNo(), 1);
  std::vector<int> seen;
  for (; !q->Eof(); q->Next()) seen.push_back(q->Fields(0).AsInteger());
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(q->RecNo(), 3);  // Next past the end stays on the last record
  EXPECT_FALSE(q->Bof());
  q->Prior();
  EXPECT_EQ(q->Fields(0).AsInteger(), 2);
  EXPECT_FALSE(q->Eof());
  q->First();
  q->Prior();
  EXPECT_TRUE(q->Bof());
  EXPECT_EQ(q->Fields(0).AsInteger(), 1);
  q->Last();
  EXPECT_TRUE(q->Eof());
  EXPECT_EQ(q->Fields(0).AsInteger(), 3);
  EXPECT_EQ(q->MoveBy(-5), -2);
  EXPECT_TRUE(q->Bof());
  q->SetRecNo(2);
  EXPECT_EQ(q->Fields(0).AsInteger(), 2);
  EXPECT_THROW(q->SetRecNo(4), vesk::db::DbError);
  EXPECT_FALSE(q->IsEmpty());
  q->Close();
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(q->RecordCount(), 0);
  EXPECT_TRUE(FailsWith([&] { q->Next(); }, ErrorCategory::Cursor, "closed cursor"));
}

TEST_P(CursorTest, AnEmptyResultReadsAsEmptyFields) {
  const std::string t = UniqueTable("empty");
  Exec("create table " + t + " (s varchar(10), i int, b bit, d datetime)");
  auto q = Query("select * from " + t, true);
  EXPECT_TRUE(q->IsEmpty());
  EXPECT_TRUE(q->Bof());
  EXPECT_TRUE(q->Eof());
  EXPECT_EQ(q->RecNo(), 0);
  EXPECT_TRUE(q->Fields(0).IsNull());
  EXPECT_EQ(q->Fields(0).AsString(), "");
  EXPECT_EQ(q->Fields(1).AsInteger(), 0);
  EXPECT_FALSE(q->Fields(2).AsBoolean());
  EXPECT_EQ(q->Fields(3).AsDateTime(), TDateTime(0));
  q->Next();
  q->Last();
  EXPECT_TRUE(q->Eof());
}

TEST_P(CursorTest, FieldAccessOutOfRangeOrByUnknownNameFailsClearly) {
  auto q = Query("select 1 as a", true);
  EXPECT_TRUE(FailsWith([&] { q->Fields(1); }, ErrorCategory::Cursor,
                        "Field index 1 is out of range (the cursor has 1 fields)"));
  EXPECT_TRUE(FailsWith([&] { q->Fields(-1); }, ErrorCategory::Cursor, "Field index -1 is out of range"));
  EXPECT_TRUE(FailsWith([&] { q->FieldByName("x"); }, ErrorCategory::Cursor, "Field 'x' not found"));
  EXPECT_EQ(q->FindField("x"), nullptr);
  EXPECT_EQ(q->FindField("A"), &q->Fields(0));
  q->Close();
  EXPECT_TRUE(FailsWith([&] { q->Fields(0); }, ErrorCategory::Cursor, "it is closed"));
}

TEST_P(CursorTest, WrongTypeReadsConvertOrFailClearly) {
  const std::string t = UniqueTable("conv");
  Exec("create table " + t + " (s varchar(20), i int, f float, b bit, bl blob)");
  Exec("insert into " + t + " values ('12', 7, 2.5, 1, x'00ff')");
  Exec("insert into " + t + " values ('abc', 'not a number', 1e300, 0, null)");
  auto q = Query("select * from " + t + " order by rowid", true);
  EXPECT_EQ(q->Fields(0).AsInteger(), 12);
  EXPECT_EQ(q->Fields(0).AsFloat(), 12.0);
  EXPECT_EQ(q->Fields(1).AsString(), "7");
  EXPECT_EQ(q->Fields(2).AsString(), "2,5");  // FormatSettings' decimal separator
  EXPECT_EQ(q->Fields(2).AsInteger(), 2);     // halves round to even, as the VCL rounds
  EXPECT_EQ(q->Fields(3).AsString(), "True");
  EXPECT_TRUE(q->Fields(3).AsVariant() == Variant(true));
  EXPECT_EQ(q->Fields(3).AsInteger(), 1);
  EXPECT_EQ(q->Fields(4).AsString(), std::string("\x00\xff", 2));
  EXPECT_THROW(q->Fields(4).AsInteger(), vesk::rtl::ConvertError);
  EXPECT_THROW(q->Fields(0).AsDateTime(), vesk::rtl::ConvertError);
  q->Next();
  EXPECT_THROW(q->Fields(0).AsInteger(), vesk::rtl::ConvertError);
  EXPECT_THROW(q->Fields(0).AsBoolean(), vesk::rtl::ConvertError);
  // What another tool stored against the declared type is shown as it is.
  EXPECT_EQ(q->Fields(1).AsString(), "not a number");
  EXPECT_THROW(q->Fields(1).AsInteger(), vesk::rtl::ConvertError);
  EXPECT_THROW(q->Fields(2).AsInteger(), vesk::rtl::ConvertError);  // beyond any integer
  EXPECT_FALSE(q->Fields(3).AsBoolean());
}

TEST_P(CursorTest, DateTimesReadFromOleDatesAndFromTexts) {
  const std::string t = UniqueTable("dates");
  Exec("create table " + t + " (id int, d datetime, da date, ti time)");
  const TDateTime when = vesk::rtl::EncodeDateTime({2024, 5, 1}, {10, 30, 15, 0});
  ASSERT_TRUE(Succeeds([&] {
    const std::vector<Variant> p{Variant(when), Variant(vesk::rtl::EncodeDate(2024, 5, 1)),
                                 Variant(vesk::rtl::EncodeTime(10, 30, 15, 0))};
    conn_->Execute("insert into " + t + " values (1, ?, ?, ?)", p);
  }));
  Exec("insert into " + t + " values (2, '2024-05-01 10:30:15', '01.05.2024', '10:30:15')");
  Exec("insert into " + t + " values (3, 'soon', null, null)");
  auto q = Query("select d, da, ti from " + t + " order by id", true);
  for (int row = 0; row < 2; ++row, q->Next()) {
    EXPECT_NEAR(q->Fields(0).AsDateTime().Value(), when.Value(), 1e-9) << row;
    EXPECT_EQ(q->Fields(0).AsString(), "01.05.2024 10:30:15") << row;
    EXPECT_EQ(q->Fields(1).AsString(), "01.05.2024") << row;
    EXPECT_EQ(q->Fields(2).AsString(), "10:30:15") << row;
    EXPECT_EQ(q->Fields(0).AsVariant().kind(), Variant::Kind::DateTime) << row;
  }
  EXPECT_EQ(q->Fields(0).AsString(), "soon");
  EXPECT_THROW(q->Fields(0).AsDateTime(), vesk::rtl::ConvertError);
  EXPECT_TRUE(q->Fields(1).IsNull());
}

TEST_P(CursorTest, LocateExactPartialAndIgnoringCase) {
  const std::string t = UniqueTable("loc");
  Exec("create table " + t + " (id int, name varchar(30), amount float, born datetime)");
  Exec("insert into " + t + " values (1,'Иванов',10.5,45000),(2,'иванова',null,45001),(3,'Petrov',17,45002),"
       "(4,null,3,null)");
  auto q = Query("select * from " + t + " order by id", true);
  struct {
    int number;
    const char* field;
    Variant value;
    TLocateOptions options;
    int foundId;  // 0: not found
  } cases[] = {
      {1, "name", Variant("Иванов"), {}, 1},
      {2, "name", Variant("ИВАНОВА"), {}, 0},
      {3, "name", Variant("ИВАНОВА"), {.caseInsensitive = true}, 2},
      {4, "name", Variant("иван"), {.partialKey = true}, 2},
      {5, "name", Variant("иван"), {.caseInsensitive = true, .partialKey = true}, 1},
      {6, "NAME", Variant("Pet"), {}, 0},
      {7, "name", Variant("Pet"), {.partialKey = true}, 3},
      {8, "id", Variant("3"), {}, 3},  // a text key for a number field, as dbFindRecord passes it
      {9, "id", Variant(std::int64_t{4}), {}, 4},
      {10, "id", Variant("x"), {}, 0},
      {11, "amount", Variant("10,5"), {}, 1},
      {12, "amount", Variant(17.0), {}, 3},
      {13, "name", Variant(), {}, 4},
      {14, "born", Variant(TDateTime(45001)), {}, 2},
      {15, "born", Variant("17.03.2023"), {}, 3},  // 45002 in FormatSettings' order
  };
  for (const auto& c : cases) {
    q->SetRecNo(2);
    bool found = false;
    ASSERT_TRUE(Succeeds([&] { found = q->Locate(c.field, c.value, c.options); })) << "case " << c.number;
    EXPECT_EQ(found, c.foundId != 0) << "case " << c.number;
    EXPECT_EQ(q->FieldByName("id").AsInteger(), found ? c.foundId : 2) << "case " << c.number;
  }
  EXPECT_TRUE(FailsWith([&] { q->Locate("nope", Variant(1)); }, ErrorCategory::Cursor, "Field 'nope' not found"));
}

TEST_P(CursorTest, OpenRefusesStatementsWithoutAResultAndRunsNothing) {
  const std::string t = UniqueTable("noresult");
  Exec("create table " + t + " (a int)");
  Exec("insert into " + t + " values (1)");
  TADOQuery q(conn_.get());
  q.SetSQLText("delete from " + t);
  EXPECT_TRUE(FailsWith([&] { q.Open(); }, ErrorCategory::Statement, "does not return a result set"));
  EXPECT_FALSE(q.Active());
  q.SetSQLText("");
  EXPECT_TRUE(FailsWith([&] { q.Open(); }, ErrorCategory::Statement, "no statement text"));
  q.SetSQLText("select * from " + t + " where and");
  EXPECT_TRUE(FailsWith([&] { q.Open(); }, ErrorCategory::Statement, "syntax error"));
  auto check = Query("select count(*) from " + t, true);
  EXPECT_EQ(check->Fields(0).AsInteger(), 1);
  TADOQuery orphan;
  EXPECT_TRUE(FailsWith([&] { orphan.Open(); }, ErrorCategory::Connection, "no connection"));
}

TEST_P(CursorTest, StatementLinesParametersAndReuse) {
  const std::string t = UniqueTable("lines");
  Exec("create table " + t + " (a int, s varchar(10))");
  Exec("insert into " + t + " values (1,'x'),(2,'y')");
  TADOQuery q(conn_.get());
  q.SQL().Add("select s");
  q.SQL().Add("from " + t + " where a = ?");
  q.Parameters() = {Variant(2)};
  ASSERT_TRUE(Succeeds([&] { q.Open(); }));
  EXPECT_EQ(q.Fields(0).AsString(), "y");
  // The cached statement sees a changed table.
  Exec("alter table " + t + " add column extra int default 5");
  q.Close();
  q.SQL().Put(0, "select *");
  q.Parameters() = {Variant(1)};
  q.Open();
  EXPECT_EQ(q.FieldCount(), 3);
  EXPECT_EQ(q.FieldByName("extra").AsInteger(), 5);
  q.Requery();
  EXPECT_EQ(q.FieldByName("s").AsString(), "x");
  TStringList names;
  q.GetFieldNames(names);
  EXPECT_EQ(names.Join(","), "a,s,extra");
}

// The statement of one text is kept and its columns described once: a
// changed or re-created table is described anew.
TEST_P(CursorTest, AReusedStatementDescribesTheTableAsItIsNow) {
  const std::string t = UniqueTable("reuse");
  Exec("create table " + t + " (a int, s varchar(10))");
  Exec("insert into " + t + " values (1,'x')");
  TADOQuery q(conn_.get());
  q.SetSQLText("select * from " + t);
  for (int round = 0; round < 2; ++round) {
    q.Open();
    EXPECT_EQ(q.FieldCount(), 2);
    EXPECT_EQ(q.FieldByName("s").DataType(), TFieldType::ftString);
    q.Close();
  }
  Exec("alter table " + t + " add column extra varchar(7) default 'e'");
  q.Open();
  ASSERT_EQ(q.FieldCount(), 3);
  EXPECT_EQ(q.FieldByName("extra").AsString(), "e");
  EXPECT_EQ(q.FieldByName("extra").Size(), 7);
  q.Close();
  Exec("drop table " + t);
  Exec("create table " + t + " (a int, s float)");
  Exec("insert into " + t + " values (2, 2.5)");
  q.Open();
  ASSERT_EQ(q.FieldCount(), 2);
  EXPECT_EQ(q.FieldByName("s").DataType(), TFieldType::ftFloat);
  EXPECT_DOUBLE_EQ(q.FieldByName("s").AsFloat(), 2.5);
}

INSTANTIATE_TEST_SUITE_P(Backends, CursorTest, ::testing::ValuesIn(DbBackends()), BackendName);

}  // namespace
}  // namespace vesk::test
