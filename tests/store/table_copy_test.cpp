// Copying rows and tables: column groups, key lists, the table copy between
// databases with its trimming, debug-mode TICK and per-column failure report.

#include <gtest/gtest.h>

#include <set>

#include "db/cursor/query.h"
#include "store/column_groups.h"
#include "support/api_fixture.h"
#include "support/scripted_ui.h"

namespace vesk::test {
namespace {

std::vector<std::string> Columns(int count, int keyAt) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(i == keyAt ? "id" : "c" + std::to_string(i));
  return names;
}

TEST(ColumnGroups, SplitsWideRowsAtTheLimit) {
  struct Case {
    int count, keyAt;
    std::vector<int> groupSizes;  // columns per group, key included
  };
  for (const Case& c : {Case{38, 0, {38}}, Case{40, 0, {39, 2}}, Case{40, 39, {40}}, Case{77, 5, {39, 39}}}) {
    SCOPED_TRACE(std::to_string(c.count) + " key at " + std::to_string(c.keyAt));
    const auto groups = store::ColumnGroups(Columns(c.count, c.keyAt), "id");
    ASSERT_EQ(groups.size(), c.groupSizes.size());
    std::set<std::string> seen;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      int n = 1;
      for (char ch : groups[g]) n += ch == ',';
      EXPECT_EQ(n, c.groupSizes[g]) << groups[g];
      if (c.count > 38) {
        EXPECT_EQ(groups[g].rfind("id, ", 0), 0u) << groups[g];
      }
      std::string rest = groups[g] + ", ";
      for (std::size_t p; (p = rest.find(", ")) != std::string::npos; rest.erase(0, p + 2)) seen.insert(rest.substr(0, p));
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.count));  // every column copied
  }
  EXPECT_EQ(store::ColumnGroups(Columns(40, 0), "id")[1], "id, c39");
}

class RowCopyTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    CreateHostSchema();
  }
  std::string Text(const std::string& statement) {
    int err = 0;
    const std::string s = api_->dbGetStringFromQuery(err, statement, 0);
    EXPECT_API_OK(*api_, err);
    return s;
  }
};

TEST_F(RowCopyTest, ByIntegerKeyIncludingWideRows) {
  // 40 columns, the key last: two groups, every column still copied.
  std::string create = "create table wide (", values = "insert into wide values (";
  for (int i = 0; i < 39; ++i) {
    create += "c" + std::to_string(i) + " varchar(10), ";
    values += "'v" + std::to_string(i) + "', ";
  }
  Exec(create + "id integer)");
  Exec(values + "1)");
  Exec("insert into wide (id, c0, c38) values (2, 'old', 'old')");
  int err = -1;
  for (const int target : {2, 3}) {  // existing and missing target rows
    api_->dbCopyRowInTable(err, "wide", "id", 1, target);
    ASSERT_API_OK(*api_, err);
    EXPECT_EQ(Text("select c0 & c1 & c37 & c38 from wide where id=" + std::to_string(target)), "v0v1v37v38");
  }
  EXPECT_EQ(Text("select count(*) from wide"), "3");
  api_->dbCopyRowInTable(err, "wide", "id", 9, 4);  // no source row: nothing written
  EXPECT_EQ(err, 255);
  EXPECT_EQ(Text("select count(*) from wide"), "3");
  api_->dbCopyRowInTable(err, "wide; drop table wide", "id", 1, 4);
  EXPECT_EQ(err, 255);
}

TEST_F(RowCopyTest, ByKeyListsWithEscapedValues) {
  Exec("create table lines (calc_id integer, line varchar(10), summa float, note varchar(20))");
  Exec("insert into lines values (5, 'A''1', 10.5, 'first')");
  Exec("insert into lines values (7, '007x', 1, 'kept key')");
  TStringList keys, source, target;
  keys.Add("calc_id");
  keys.Add("line");
  source.Add("005");  // reads as an integer: written bare
  source.Add("A'1");  // a quote inside stays a value
  target.Add("7");
  target.Add("A'1");
  int err = -1;
  api_->dbCopyRowInTableByForeignKeys(err, "lines", &keys, &source, &target);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(Text("select note & '/' & (summa*2) from lines where calc_id=7 and line='A''1'"), "first/21");
  EXPECT_EQ(Text("select count(*) from lines"), "3");
  api_->dbCopyRowInTableByForeignKeys(err, "lines", &keys, &source, &target);  // now overwrites
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(Text("select count(*) from lines"), "3");

  struct Bad {
    const char* what;
    std::string table;
    std::string key;
  };
  for (const Bad& b : {Bad{"no such table", "nolines", "calc_id"}, Bad{"bad key name", "lines", "calc_id=0 or 1"},
                       Bad{"no source row", "lines", "calc_id"}}) {
    SCOPED_TRACE(b.what);
    TStringList k, s, t;
    k.Add(b.key);
    s.Add(std::string(b.what) == "no source row" ? "99" : "5");
    t.Add("8");
    api_->dbCopyRowInTableByForeignKeys(err, AnsiString(b.table), &k, &s, &t);
    EXPECT_EQ(err, 255);
    EXPECT_EQ(Text("select count(*) from lines"), "3");
  }
  TStringList empty;
  api_->dbCopyRowInTableByForeignKeys(err, "lines", &empty, &empty, &empty);
  EXPECT_EQ(err, 255);
}

TEST_F(RowCopyTest, TableBetweenDatabases) {
  auto other = MakeApi();
  other->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + (appDir() / "dwr.db").string(), 2);
  int err = -1;
  other->dbConnect(err);
  ASSERT_API_OK(*other, err);
  other->dbExecuteQuery(err, "create table agents (id integer, NAME varchar(20), qty integer, TICK integer, Tick2 integer)");
  for (const char* row : {"(1, '  abc  ', 1, 5, 6)", "(2, 'b', 2, 5, 6)", "(3, 'c', 'not a number', 5, 6)"})
    other->dbExecuteQuery(err, std::string("insert into agents values ") + row);
  other->dbExecuteQuery(err, "create table empty_one (id integer)");
  ASSERT_API_OK(*other, err);

  ScopedScriptedUi ui;
  auto debug = MakeApi(17, nullptr, true);
  debug->SetConnectionString(api_->ConnectionString(), api_->DbDialect());
  debug->dbConnect(err);
  debug->Internal_Copy_Table_From_API_to_API(err, other.get(), "agents", "order by id", debug.get(), "", true);
  ASSERT_API_OK(*debug, err);
  EXPECT_EQ(Text("select count(*) from agents"), "3");  // the failed column leaves its row posted
  EXPECT_EQ(Text("select '[' & NAME & ']' from agents where id=1"), "[abc]");
  EXPECT_EQ(Text("select iif(TICK is null, 'skipped', 'copied') & Tick2 from agents where id=1"), "skipped6");
  EXPECT_EQ(Text("select NAME & iif(qty is null, ' empty', ' set') from agents where id=3"), "c empty");
  ASSERT_EQ(ui->Boxes().size(), 1u);
  EXPECT_EQ(ui->Boxes()[0].text.rfind("Row 3 qty ", 0), 0u) << ui->Boxes()[0].text;
  bool labelled = false;
  for (const auto& p : ui->Progress())
    labelled = labelled || (p.label == "Копируем таблицу из agents в agents" && p.visible);
  EXPECT_TRUE(labelled);

  // Onto itself (a null target, an empty name): refused, nothing dropped.
  other->Internal_Copy_Table_From_API_to_API(err, nullptr, "agents", "", nullptr, "", false);
  EXPECT_EQ(err, 255);
  EXPECT_NE(other->LastMessage().find("саму в себя"), std::string::npos);
  EXPECT_EQ(other->dbGetIntFromQuery(err, "select count(*) from agents", 0), 3);
  api_->Internal_Copy_Table_From_API_to_API(err, other.get(), "", "", nullptr, "", false);
  EXPECT_EQ(err, 255);

  // An empty source: the table is made, no report. From the DWR side with a clause.
  api_->Internal_Copy_Table_From_API_to_API(err, other.get(), "empty_one", "", api_.get(), "copy_empty", false);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(Text("select count(*) from copy_empty"), "0");
  api_->dbCopyTableFromDWR(err, "agents", "where id=2", "agents_dwr", other.get(), false);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(Text("select NAME & qty & TICK from agents_dwr"), "b25");  // not in debug mode: TICK copied
  EXPECT_EQ(ui->Boxes().size(), 1u);
}

}  // namespace
}  // namespace vesk::test
