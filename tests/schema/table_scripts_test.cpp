// The script generators: creation, indexes, inserts, the update template, and
// a table carried to another database through its scripts.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "db/connection_kinds.h"
#include "db/cursor/query.h"
#include "schema/script_columns.h"
#include "schema/script_literals.h"
#include "schema/table_scripts.h"
#include "support/api_fixture.h"
#include "support/scripted_ui.h"

namespace vesk::test {
namespace {

using vesk::db::kDialectAccess;
using vesk::db::kDialectMsSql;
using vesk::db::kDialectOracle;

// Turns a string list into a plain vector so each EXPECT_EQ can compare a whole script against a
// braced list of expected statements.
std::vector<std::string> Lines(const TStrings& list) { return list.Lines(); }

// Adds dialect switching to ApiTest, so one test can run the same generator against several SQL
// dialects without making a new table.
class TableScriptsTest : public ApiTest {
 protected:
  // Switches the fixture's object to `dialect` on the same database file.
  void UseDialect(int dialect) {
    // The connection string is kept and only the dialect changes, so the tables made earlier stay
    // visible after dbConnect.
    api_->SetConnectionString(api_->ConnectionString(), dialect);
    int err = 0;
    api_->dbConnect(err);
    ASSERT_API_OK(*api_, err);
  }
};

TEST_F(TableScriptsTest, CreationScriptPerDialect) {
  Exec("create table t (id integer, name varchar(500), flag bit)");
  Exec("create table m (note memo)");
  // Each case pairs a dialect with the full script expected for table t and with the single add
  // line expected for the memo column of m.
  struct {
    int dialect;
    std::vector<std::string> t;
    std::string memo;
  } cases[] = {
      {kDialectMsSql,
       {"create table t (vesk_tmp_field_326457715 integer)", "alter table t add  [id] integer",
        "alter table t add  [name] varchar(255)", "alter table t add  [flag] bit",
        "alter table t drop column vesk_tmp_field_326457715"},
       "alter table m add  [note] image"},
      {kDialectAccess,
       {"create table t (vesk_tmp_field_326457715 integer)", "alter table t add column [id] integer",
        "alter table t add column [name] varchar(255)", "alter table t add column [flag] bit",
        "alter table t drop column vesk_tmp_field_326457715"},
       "alter table m add column [note] memo"},
  };
  for (const auto& c : cases) {
    UseDialect(c.dialect);
    TStringList script;
    // The generator must clear the list first: the expected script has no trace of this "left
    // over" line.
    script.Add("left over");
    int err = -1;
    EXPECT_EQ(api_->Internal_Generate_Create_Table_Script(err, "t", &script), "");
    EXPECT_API_OK(*api_, err);
    // The column width is limited in both dialects, so name varchar(500) comes out as
    // varchar(255).
    EXPECT_EQ(Lines(script), c.t) << "dialect " << c.dialect;
    api_->Internal_Generate_Create_Table_Script(err, "m", &script);
    // The three lines of m are the temporary create, the add of note, and the drop. Index 1 is
    // therefore the dialect's memo type: image for MS SQL and memo for Access.
    ASSERT_EQ(script.Count(), 3);
    EXPECT_EQ(script[1], c.memo);
  }
}

TEST_F(TableScriptsTest, CounterColumnPerDialect) {
  Exec("create table u (a integer, b counter, c varchar(9))");
  Exec("insert into u (a, c) values (7, 'x')");
  struct {
    int dialect;
    std::vector<std::string> create;
    std::vector<std::string> insert;
  } cases[] = {
      // Made with the table: the embedded engine adds no counter to an existing table.
      {kDialectAccess,
       {"create table u (vesk_tmp_field_326457715 integer, [b] counter)", "alter table u add column [a] integer",
        "alter table u add column [c] varchar(9)", "alter table u drop column vesk_tmp_field_326457715"},
       {"insert into u ([a],[b],[c])values(7,1,'x')"}},
      {kDialectMsSql,
       {"create table u (vesk_tmp_field_326457715 integer, [b] int identity(1,1))", "alter table u add  [a] integer",
        "alter table u add  [c] varchar(9)", "alter table u drop column vesk_tmp_field_326457715"},
       {"set identity_insert u on", "insert into u ([a],[b],[c])values(7,1,'x')", "set identity_insert u off"}},
      // Oracle has no such column: a number the rows draw from a sequence.
      {kDialectOracle,
       {"create table u (vesk_tmp_field_326457715 integer)", "alter table u add  [a] integer",
        "alter table u add  [b] number(10)", "alter table u add  [c] varchar(9)",
        "alter table u drop column vesk_tmp_field_326457715", "create sequence u_b_seq start with 1 increment by 1"},
       {"insert into u ([a],[b],[c])values(7,1,'x')"}},
  };
  // The insert generator reports progress through the UI services, so a scripted UI must be in
  // place while it runs.
  ScopedScriptedUi ui;
  for (const auto& c : cases) {
    UseDialect(c.dialect);
    TStringList script;
    int err = -1;
    // The counter column b goes into the create statement itself for Access, and in the MS SQL
    // case as an identity column. For Oracle it becomes number(10) plus a sequence starting at 1.
    EXPECT_EQ(api_->Internal_Generate_Create_Table_Script(err, "u", &script), "");
    EXPECT_API_OK(*api_, err);
    EXPECT_EQ(Lines(script), c.create) << "dialect " << c.dialect;
    EXPECT_EQ(api_->Internal_Generate_Insert_Data_Table_Script(err, "u", &script), "");
    EXPECT_API_OK(*api_, err);
    // The single row's counter got the value 1, and the insert writes it explicitly. MS SQL only
    // accepts that value between identity_insert on and off.
    EXPECT_EQ(Lines(script), c.insert) << "dialect " << c.dialect;
  }
}

TEST_F(TableScriptsTest, GeneratorsFailCleanly) {
  // A type without a script form (none the embedded engine reports) is refused by name.
  for (int dialect : {kDialectAccess, kDialectMsSql, kDialectOracle})
    EXPECT_FALSE(vesk::schema::CreateColumnType(TFieldDef("x", TFieldType::ftUnknown, 0), dialect)) << dialect;
  Exec("create table bin (id integer, body blob)");
  Exec("insert into bin values (1, x'00ff')");
  TStringList script;
  int err = 0;
  // On an unwritable column the generator returns that column's name, sets err to 255 and names
  // the column, table and type in LastMessage.
  EXPECT_EQ(api_->Internal_Generate_Insert_Data_Table_Script(err, "bin", &script), "body");
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->LastMessage(),
            "Internal_Generate_Insert_Data_Table_Script: the column body of bin has a type (Blob) the script cannot "
            "write");
  // The table names here are a missing table, one with a quote and one with a statement separator.
  // All of them are refused with err 255 and leave the list empty.
  for (const char* table : {"missing", "t'x", "a; drop table bin"}) {
    EXPECT_EQ(api_->Internal_Generate_Create_Table_Script(err, table, &script), "");
    EXPECT_EQ(err, 255) << table;
    api_->Internal_Generate_Insert_Data_Table_Script(err, table, &script);
    EXPECT_EQ(err, 255) << table;
    EXPECT_EQ(script.Count(), 0);
  }
  // bin still holds its one row, so none of the odd names above reached the database as a
  // statement.
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select count(*) from bin", 0), 1);
}

TEST_F(TableScriptsTest, InsertScriptValuesAndProgress) {
  Exec("create table v (id integer, name varchar(50), flag bit, amount float, d datetime, small float)");
  Exec("insert into v values (1, 'O''Brien' || char(10) || 'x', 1, 2.5, NULL, 0.0000001)");
  Exec("insert into v values (2, NULL, 0, 123456789.123456789, 45000.5, -3)");
  ScopedScriptedUi ui;
  TStringList script;
  int err = -1;
  EXPECT_EQ(api_->Internal_Generate_Insert_Data_Table_Script(err, "v", &script), "");
  ASSERT_API_OK(*api_, err);
  // Floats use six decimals unless that would not read back exactly. 123456789.123456789 needs 17
  // significant digits, and 1e-7 switches to exponent form. Quotes are doubled, and the line break
  // becomes Chr(10) joined with +.
  EXPECT_EQ(Lines(script),
            (std::vector<std::string>{
                "insert into v ([id],[name],[flag],[amount],[d],[small])values(1,'O''Brien'+Chr(10)+'x',1,2.500000,"
                "NULL,1e-07)",
                "insert into v ([id],[name],[flag],[amount],[d],[small])values(2,NULL,0,123456789.12345679,"
                "45000.500000,-3.000000)"}));
  ASSERT_FALSE(ui->Progress().empty());
  const ProgressRecord& shown = ui->Progress().front();
  // Expected caption and label of the progress window, in Russian as the program writes them:
  // "Progress" and "Generating script for table v".
  EXPECT_EQ(shown.caption, "Прогресс");
  EXPECT_EQ(shown.label, "Генерация скрипта для таблицы v");
  EXPECT_EQ(shown.max, 1);
  // The last progress record hides the window again after the script is done.
  EXPECT_FALSE(ui->Progress().back().visible);

  // The first class only doubles the quotes; MS SQL spells the line break.
  auto base = std::make_unique<vesk_api>(0, nullptr);
  base->SetConnectionString(api_->ConnectionString(), kDialectMsSql);
  base->dbConnect(err);
  // The same list is passed again: each call replaces its content, so script[0] is the first row's
  // insert.
  base->Internal_Generate_Insert_Data_Table_Script(err, "v", &script);
  EXPECT_NE(script[0].find("'O''Brien\nx'"), std::string::npos) << script[0];
  UseDialect(kDialectMsSql);
  api_->Internal_Generate_Insert_Data_Table_Script(err, "v", &script);
  EXPECT_NE(script[0].find("'O''Brien'+char(10)+'x'"), std::string::npos) << script[0];
  // In the MS SQL dialect the stored day number 45000.5 is written as a quoted timestamp, with the
  // half day giving 12:00.
  EXPECT_NE(script[1].find("'2023-03-15T12:00:00.000'"), std::string::npos) << script[1];
}

TEST(ScriptLiterals, ReadBackExactly) {
  struct {
    double value;
    std::string text;
  } floats[] = {{2.5, "2.500000"},       {0, "0.000000"},          {-3, "-3.000000"},
                {1e-7, "1e-07"},         {0.1, "0.100000"},             {123456789.123456789, "123456789.12345679"},
                {1e300, std::string()},  {-0.000001, "-0.000001"}, {5e-324, "5e-324"}};
  for (const auto& c : floats) {
    std::string out;
    vesk::schema::AppendFloatLiteral(out, c.value);
    if (!c.text.empty()) {
      EXPECT_EQ(out, c.text);
    }
    // Whatever the form, strtod must give back exactly the same double.
    EXPECT_EQ(std::strtod(out.c_str(), nullptr), c.value) << out;
  }
  std::string out;
  // NaN has no literal and is refused with ConvertError instead of being written.
  EXPECT_THROW(vesk::schema::AppendFloatLiteral(out, std::nan("")), vesk::rtl::ConvertError);

  const TDateTime d = vesk::rtl::EncodeDateTime({2024, 2, 29}, {23, 59, 58, 125});
  struct {
    int dialect;
    std::string text;
  } dates[] = {
      {kDialectMsSql, "'2024-02-29T23:59:58.125'"},
      {kDialectOracle, "TO_TIMESTAMP('2024-02-29 23:59:58.125','YYYY-MM-DD HH24:MI:SS.FF3')"},
  };
  for (const auto& c : dates) {
    std::string text;
    vesk::schema::AppendDateLiteral(text, d, c.dialect);
    EXPECT_EQ(text, c.text);
  }
  std::string access;
  // Access takes a date as the TDateTime number itself, so reading the text back gives Value()
  // unchanged.
  vesk::schema::AppendDateLiteral(access, d, kDialectAccess);
  EXPECT_EQ(std::stod(access), d.Value());
}

TEST(IndexScript, KindsColumnsAndOrder) {
  using Row = vesk::db::IndexColumnInfo;
  // The fields are table, index, column position, column, unique, clustered. Rows of "other" are
  // dropped, while "T" matches "t", so the table comparison ignores case.
  const std::vector<Row> rows{
      {"t", "pk", 1, "id", true, true},     {"t", "by_name", 2, "id", false, false},
      {"t", "by_name", 1, "name", false, false}, {"other", "x", 1, "a", true, false},
      {"t", "only_clustered", 1, "d", false, true}, {"T", "uniq", 1, "code", true, false},
  };
  TStringList script;
  vesk::schema::AppendIndexScript(rows, "t", "tab", script);
  // Each index is dropped and then created on the target name tab. Columns follow their position,
  // so by_name lists name before id. The unique and clustered flags choose the keywords.
  EXPECT_EQ(Lines(script), (std::vector<std::string>{
                               "DROP INDEX [pk]", "CREATE UNIQUE CLUSTERED INDEX [pk] ON [tab] ([id])",
                               "DROP INDEX [by_name]", "CREATE   INDEX [by_name] ON [tab] ([name],[id])",
                               "DROP INDEX [only_clustered]", "CREATE CLUSTERED INDEX [only_clustered] ON [tab] ([d])",
                               "DROP INDEX [uniq]", "CREATE UNIQUE INDEX [uniq] ON [tab] ([code])"}));
}

TEST_F(TableScriptsTest, UpdateTemplateSplitsAfter38Columns) {
  std::string create = "create table wide (k integer";
  // This gives 80 columns besides the key k: odd ones are varchar and even ones float. The update
  // template puts them in blocks of at most 38, so the blocks hold 38, 38 and 4.
  for (int i = 1; i <= 80; ++i) create += ", c" + std::to_string(i) + (i % 2 ? " varchar(10)" : " float");
  Exec(create + ")");
  const std::string file = (appDir() / "update.txt").string();
  int err = -1;
  EXPECT_EQ(api_->Internal_Generate_CPPBuilder_Update_Row_Script(err, "wide", file), "");
  ASSERT_API_OK(*api_, err);
  TStringList lines;
  lines.LoadFromFile(file);
  const std::string header = "\"update wide set \\n\"";
  const std::string where = "\"where [k]=%i\\n\"";
  std::vector<int> items;
  int headers = 0;
  for (int i = 0; i < lines.Count(); ++i) {
    if (lines[i] == header) {
      ++headers;
      items.push_back(0);
    } else if (lines[i].rfind("\"   [", 0) == 0) {
      ++items.back();
    }
  }
  EXPECT_EQ(headers, 3);
  EXPECT_EQ(items, (std::vector<int>{38, 38, 4}));
  // varchar columns take a quoted %s, float columns a bare %f. The last item of a block has no
  // comma, and a blank line follows each block's where line.
  EXPECT_EQ(lines[1], "\"   [c1]='%s',\\n\"");
  EXPECT_EQ(lines[2], "\"   [c2]=%f,\\n\"");
  EXPECT_EQ(lines[38], "\"   [c38]=%f\\n\"");
  EXPECT_EQ(lines[39], where);
  EXPECT_EQ(lines[40], "");
  EXPECT_EQ(lines[lines.Count() - 1], where);

  Exec("create table b (k integer, body blob)");
  std::remove(file.c_str());
  // A blob column fails before anything is written: the column name is returned, err is 255 and no
  // file exists.
  EXPECT_EQ(api_->Internal_Generate_CPPBuilder_Update_Row_Script(err, "b", file), "body");
  EXPECT_EQ(err, 255);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(TableScriptsTest, String2BuffRoundTrip) {
  unsigned char bytes[] = {0, 1, 0xfe, 0xff, 'a'};
  unsigned char* buffer = bytes;
  long size = sizeof bytes;
  AnsiString text;
  int err = -1;
  // With true the buffer is encoded as Base64 into text. The bytes 00 01 FE FF 'a' give
  // "AAH+/2E=".
  api_->Internal_String2Buff(err, &text, &buffer, &size, true);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(text, "AAH+/2E=");
  unsigned char* back = nullptr;
  long backSize = 0;
  // With false the text is decoded into a newly allocated buffer, which the caller frees with
  // delete[].
  api_->Internal_String2Buff(err, &text, &back, &backSize, false);
  ASSERT_API_OK(*api_, err);
  ASSERT_EQ(backSize, size);
  EXPECT_TRUE(std::equal(back, back + backSize, bytes));
  delete[] back;
  // A null text is refused with err 255.
  api_->Internal_String2Buff(err, nullptr, &back, &backSize, false);
  EXPECT_EQ(err, 255);
}

}  // namespace
}  // namespace vesk::test
