// The kinds "DBF" and "DBF_MS": a folder of DBF tables through a connection
// and cursors, as the dictionary import and the KLADR lookups use it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "db/connection_kinds.h"
#include "db/cursor/query.h"
#include "db/db_backend_fixture.h"
#include "db/folder/dbf_builder.h"
#include "rtl/code_page.h"
#include "rtl/date_time.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using vesk::db::BuildConnection;
using vesk::db::ErrorCategory;
using vesk::rtl::CodePage;

// Reads VESK_TEST_DATA on each call and otherwise uses the data folder of the source tree, so the
// KLADR tables can come from elsewhere without a rebuild.
std::string TestData() {
  const char* env = std::getenv("VESK_TEST_DATA");
  return env ? env : VESK_SOURCE_DIR "/tests/data";
}

// Binary mode writes the bytes exactly as given, with no newline translation. An existing file of
// that name is truncated and replaced.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Its helpers record a failed open as a non-fatal test failure but still return the object, so the
// test runs on and fails again at the object's first use.
class DbfFolderTest : public AppDirTest {
 protected:
  // The kind picks the driver and the folder becomes the data source. An empty charSet leaves the
  // kind's own default: WIN1251 for DBF_MS, and for DBF one that decodes a CP866 table, as
  // CharacterSetOfTheMsKind shows.
  std::unique_ptr<TADOConnection> Connect(const std::string& kind, const fs::path& folder,
                                          const std::string& charSet = "") {
    auto c = std::make_unique<TADOConnection>(BuildConnection(kind, charSet, "Admin", "", folder.string()).connection_string);
    EXPECT_TRUE(Succeeds([&] { c->Open(); })) << kind << " " << folder;
    return c;
  }
  // Opens the statement at once, so a query that cannot run fails here with its SQL text in the
  // message.
  std::unique_ptr<TADOQuery> Query(TADOConnection& c, const std::string& sql) {
    auto q = std::make_unique<TADOQuery>(&c);
    q->SetSQLText(sql);
    EXPECT_TRUE(Succeeds([&] { q->Open(); })) << sql;
    return q;
  }
};

// Reads the shipped KLADR folder through the DBF kind: the table list, field types and widths,
// padded values, and Jet-style SQL over the tables.
TEST_F(DbfFolderTest, KladrTablesThroughTheFoxProKind) {
  auto c = Connect("DBF", TestData() + "/kladr");
  TStringList names;
  c->GetTableNames(names);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names[0], "ALTNAMES");
  EXPECT_EQ(names[1], "SOCRBASE");

  // Letter case of table names does not matter; values keep their padding.
  auto q = Query(*c, "select * from socrbase where SCNAME = 'г         ' order by LEVEL");
  // SCNAME is 10 characters wide, so the literal carries 'г' and 9 spaces to match the stored,
  // padded value.
  ASSERT_EQ(q->RecordCount(), 3);
  const TFieldType string = TFieldType::ftString;
  // The expected widths follow column order (LEVEL, SCNAME, SOCRNAME, KOD_T_ST), and every column
  // is a character column read as ftString.
  const int sizes[] = {5, 10, 29, 3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(q->Fields(i).DataType(), string);
    EXPECT_EQ(q->Fields(i).Size(), sizes[i]);
  }
  EXPECT_EQ(q->FieldByName("LEVEL").AsString(), "1    ");
  // SOCRNAME is 29 wide: the 5 letters of "Город" plus 24 spaces of padding make 29.
  EXPECT_EQ(q->FieldByName("SOCRNAME").AsString(), "Город" + std::string(24, ' '));
  EXPECT_EQ(q->FieldByName("KOD_T_ST").AsString(), "103");
  // Rows are ordered by LEVEL, so the first and last rows carry the lowest and highest levels,
  // here with type codes 103 and 405.
  q->Last();
  EXPECT_EQ(q->FieldByName("KOD_T_ST").AsString(), "405");

  // 7289 is also the record count that DbfTable reports for ALTNAMES.DBF.
  EXPECT_EQ(Query(*c, "select count(*) from AltNames")->Fields(0).AsInteger(), 7289);
  // The codes are stored with trailing padding, so trim on the column lets the bare 17-digit
  // literal match, and trim on the result returns it without spaces.
  auto moved = Query(*c, "select trim(NEWCODE) from altnames where trim(OLDCODE) = '02000006002000200'");
  ASSERT_EQ(moved->RecordCount(), 1);
  EXPECT_EQ(moved->Fields(0).AsString(), "02000006000024200");
  // A Jet function runs on DBF tables too.
  EXPECT_EQ(Query(*c, "select UCase(SOCRNAME) from socrbase where KOD_T_ST = '536'")->Fields(0).AsString(),
            "ДЕРЕВНЯ" + std::string(22, ' '));
  // Jet's statements and text comparison on DBF tables: letter case ignored.
  EXPECT_EQ(Query(*c, "select count(*) from socrbase where SCNAME = 'Г         '")->Fields(0).AsInteger(), 3);
  // The like pattern and the Left() form must select the same rows, so both ways of matching a
  // prefix agree on the padded codes.
  EXPECT_EQ(Query(*c, "select count(*) from altnames where OLDCODE like '0200%'")->Fields(0).AsInteger(),
            Query(*c, "select count(*) from altnames where Left(OLDCODE, 4) = '0200'")->Fields(0).AsInteger());
  // KOD_T_ST is text, so desc orders it as text, and top 1 returns the greatest code, "601".
  EXPECT_EQ(Query(*c, "select top 1 KOD_T_ST from socrbase order by KOD_T_ST desc")->Fields(0).AsString(), "601");
}

// Builds a FoxPro 2 table in a new folder and reads it through DBF_MS. It checks the type mapping,
// a memo in a separate .FPT, a deleted record, nulls from blank fields and a stray file that is
// not a table.
TEST_F(DbfFolderTest, FieldTypesMemosAndDeletedRecords) {
  const fs::path folder = appDir() / "dics";
  fs::create_directories(folder);
  std::vector<std::uint32_t> blocks;
  // The memo text is stored in CP866 to match the table's language-driver byte 0x26, which selects
  // CP866. blocks receives the block the text starts at, in 64-byte blocks.
  const std::string memo = BuildMemo(MemoFormat::FoxPro, {vesk::rtl::FromUtf8("Заметка", CodePage::Cp866)}, blocks, 64);
  DbfBuilder b({{"NAME", 'C', 20}, {"QTY", 'N', 6}, {"PRICE", 'N', 10, 2}, {"DAY", 'D', 8}, {"OK", 'L', 1},
                {"NOTE", 'M', 10}, {"STAMP", 'T', 8}},
               0xF5, 0x26);
  // A 'T' value is a Julian day followed by milliseconds since midnight, each little-endian. Day
  // 2460432 is 1 May 2024, and 43200000 ms is 12 hours, which gives "01.05.2024 12:00:00" below.
  const std::string noon = DbfBuilder::Le32(2460432) + DbfBuilder::Le32(43200000);
  // The memo field holds its block number as decimal text. NAME is stored in CP866 and must be
  // decoded back to "Первый".
  b.Add({vesk::rtl::FromUtf8("Первый", CodePage::Cp866), "12", "3.50", "20240501", "T", std::to_string(blocks[0]), noon});
  // The true flag marks the record deleted, so the query sees only 2 of the file's 3 records.
  b.Add({"deleted", "1"}, true);
  // A blank number, a blank date, an empty memo reference and an all-zero timestamp should each
  // read as null, while "F" reads as a real false.
  b.Add({"second", "", "", "", "F", "", DbfBuilder::Le64(0)});
  // The table and memo names differ in letter case and the SQL says goods, yet both are found.
  // readme.txt checks that a file of another extension does not stop the connection.
  WriteFile(folder / "Goods.dbf", b.Bytes());
  WriteFile(folder / "GOODS.FPT", memo);
  WriteFile(folder / "readme.txt", "not a table");

  auto c = Connect("DBF_MS", folder);
  auto q = Query(*c, "select * from goods order by rowid");
  ASSERT_EQ(q->RecordCount(), 2);
  // N 6 with no decimals maps to ftInteger, while N 10,2 maps to ftFloat. The other fields follow
  // their type letters in field order.
  const TFieldType types[] = {TFieldType::ftString, TFieldType::ftInteger, TFieldType::ftFloat, TFieldType::ftDate,
                              TFieldType::ftBoolean, TFieldType::ftMemo, TFieldType::ftDateTime};
  for (int i = 0; i < q->FieldCount(); ++i) EXPECT_EQ(q->Fields(i).DataType(), types[i]) << i;
  // NAME is 20 wide, so it holds 6 letters and 14 spaces; the padding is kept, not trimmed.
  EXPECT_EQ(q->FieldByName("NAME").AsString(), "Первый" + std::string(14, ' '));
  EXPECT_EQ(q->FieldByName("QTY").AsInteger(), 12);
  EXPECT_EQ(q->FieldByName("PRICE").AsFloat(), 3.5);
  EXPECT_EQ(q->FieldByName("DAY").AsDateTime(), vesk::rtl::EncodeDate(2024, 5, 1));
  EXPECT_TRUE(q->FieldByName("OK").AsBoolean());
  EXPECT_EQ(q->FieldByName("NOTE").AsString(), "Заметка");
  EXPECT_EQ(q->FieldByName("STAMP").AsString(), "01.05.2024 12:00:00");
  q->Next();
  EXPECT_EQ(q->FieldByName("NAME").AsString(), "second" + std::string(14, ' '));
  EXPECT_TRUE(q->FieldByName("QTY").IsNull());
  EXPECT_TRUE(q->FieldByName("DAY").IsNull());
  EXPECT_FALSE(q->FieldByName("OK").AsBoolean());
  EXPECT_TRUE(q->FieldByName("NOTE").IsNull());
  EXPECT_TRUE(q->FieldByName("STAMP").IsNull());
  // With no index file written beside the table, the driver reports no index columns for it.
  EXPECT_TRUE(c->driver().IndexColumns("goods").empty());
}

// Checks which code page decodes character fields: the kind's default, an explicit charset, or a
// language-driver byte in the table header.
TEST_F(DbfFolderTest, CharacterSetOfTheMsKind) {
  const fs::path folder = appDir() / "cs";
  fs::create_directories(folder);
  const std::string word = "Щука";
  // Both tables hold the same word, once in Windows-1251 and once in CP866, with no
  // language-driver byte, so only the connection's charset decides.
  WriteFile(folder / "w.dbf", DbfBuilder({{"W", 'C', 4}}).Add({vesk::rtl::FromUtf8(word, CodePage::Windows1251)}).Bytes());
  WriteFile(folder / "d.dbf", DbfBuilder({{"W", 'C', 4}}).Add({vesk::rtl::FromUtf8(word, CodePage::Cp866)}).Bytes());
  // WIN1251 by default, CP866 when asked; a language-driver byte outranks both.
  EXPECT_EQ(Query(*Connect("DBF_MS", folder), "select W from w")->Fields(0).AsString(), word);
  EXPECT_EQ(Query(*Connect("DBF_MS", folder, "WIN1251"), "select W from w")->Fields(0).AsString(), word);
  EXPECT_EQ(Query(*Connect("DBF_MS", folder, "CP866"), "select W from d")->Fields(0).AsString(), word);
  // The DBF kind, given no charset, decodes the CP866 table correctly.
  EXPECT_EQ(Query(*Connect("DBF", folder), "select W from d")->Fields(0).AsString(), word);
  // m.dbf holds Windows-1251 bytes but carries language-driver byte 0xC9. The DBF kind still
  // decodes it though it reads CP866 by default, so the header byte wins.
  WriteFile(folder / "m.dbf",
            DbfBuilder({{"W", 'C', 4}}, 0x03, 0xC9).Add({vesk::rtl::FromUtf8(word, CodePage::Windows1251)}).Bytes());
  EXPECT_EQ(Query(*Connect("DBF", folder), "select W from m")->Fields(0).AsString(), word);

  // An unknown charset is refused when the connection opens, not at the first query, and the
  // message lists the two accepted values.
  TADOConnection bad(BuildConnection("DBF_MS", "KOI8-R", "", "", folder.string()).connection_string);
  EXPECT_TRUE(FailsWith([&] { bad.Open(); }, ErrorCategory::Connection,
                        "Unknown character set 'KOI8-R' for DBF tables (WIN1251 or CP866)"));
}

// Every write path fails (SQL delete, DDL, a cursor edit and transactions), and the table's rows
// stay as they were.
TEST_F(DbfFolderTest, TheTablesAreReadOnly) {
  auto c = Connect("DBF", TestData() + "/kladr");
  EXPECT_TRUE(FailsWith([&] { c->Execute("delete from socrbase"); }, ErrorCategory::Statement, "read"));
  EXPECT_TRUE(FailsWith([&] { c->Execute("create table extra (a int)"); }, ErrorCategory::Statement,
                        "attempt to write a readonly database"));
  auto q = Query(*c, "select * from socrbase");
  // Edit and SetAsString succeed locally, and the refusal comes only when Post sends the change.
  // Cancel then drops the pending edit, so the cursor returns to browsing.
  q->Edit();
  q->FieldByName("SCNAME").SetAsString("x");
  EXPECT_TRUE(FailsWith([&] { q->Post(); }, ErrorCategory::Statement, "read"));
  q->Cancel();
  // Still 148 rows, the same count the header of SOCRBASE.DBF gives.
  EXPECT_EQ(Query(*c, "select count(*) from socrbase")->Fields(0).AsInteger(), 148);
  EXPECT_TRUE(FailsWith([&] { c->BeginTrans(); }, ErrorCategory::Transaction,
                        "The DBF driver does not support transactions"));
}

// A fault of the whole folder fails the connect. A fault of one file fails only statements that
// use that file. Each message names the folder or file.
TEST_F(DbfFolderTest, BadFoldersAndFilesFailNamingThem) {
  const fs::path folder = appDir() / "bad";
  fs::create_directories(folder);
  // Each row gives a setup step, the data source and a substring the Connection error must
  // contain. prepare runs just before its own connect.
  struct {
    const char* name;
    std::function<void()> prepare;
    std::string path;
    std::string message;
  } folders[] = {
      {"missing folder", [] {}, (appDir() / "nowhere").string(),
       "The folder of DBF tables '" + (appDir() / "nowhere").string() + "' does not exist"},
      {"same name twice", [&] {
         // Two files whose names differ only in letter case would both become the same table, and
         // the connect refuses them.
         WriteFile(folder / "twin.dbf", DbfBuilder({{"A", 'C', 1}}).Bytes());
         WriteFile(folder / "TWIN.DBF", DbfBuilder({{"A", 'C', 1}}).Bytes());
       },
       folder.string(), "would both be the table"},
  };
  for (const auto& c : folders) {
    c.prepare();
    TADOConnection conn(BuildConnection("DBF", "", "Admin", "", c.path).connection_string);
    EXPECT_TRUE(FailsWith([&] { conn.Open(); }, ErrorCategory::Connection, c.message)) << c.name;
  }
  // The twins must go, or every later connect to this folder would fail the same way.
  fs::remove(folder / "twin.dbf");
  fs::remove(folder / "TWIN.DBF");

  // A bad file leaves the folder's other tables usable; using it fails naming it.
  WriteFile(folder / "good.dbf", DbfBuilder({{"A", 'C', 4}}).Add({"fine"}).Bytes());
  // The record length is 11: one flag byte plus the width of 10. Cutting the last 6 bytes leaves
  // the second record incomplete, so the file holds 1 whole record against the header's 2.
  const std::string cut = DbfBuilder({{"A", 'C', 10}}).Add({"a"}).Add({"b"}).Bytes();
  struct {
    const char* file;
    std::string bytes;
    std::string reason;
  } files[] = {
      {"notes.dbf", "These are not the rows you are looking for.", "is not a DBF table (unknown version byte 0x54)"},
      {"cut.dbf", cut.substr(0, cut.size() - 6),
       "is damaged: the header counts 2 records of 11 bytes, but the file holds only 1"},
      {"empty.dbf", "", "empty.dbf"},
  };
  for (const auto& f : files) WriteFile(folder / f.file, f.bytes);
  // The bad files do not stop the connect. Each is reported as a notice instead, 3 in all.
  auto conn = Connect("DBF", folder);
  EXPECT_EQ(Query(*conn, "select A from good")->Fields(0).AsString(), "fine");
  const std::vector<std::string> notices = conn->driver().Notices();
  ASSERT_EQ(notices.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string path = (folder / files[i].file).string();
    TADOQuery q(conn.get());
    // The table name is the file name without its extension.
    q.SetSQLText("select count(*) from " + fs::path(files[i].file).stem().string());
    // Opening twice checks first the prefix and then the reason. The second Open fails again, so
    // the failure is repeated on every use.
    EXPECT_TRUE(FailsWith([&] { q.Open(); }, ErrorCategory::Statement,
                          "The file '" + path + "' cannot be read as a table: "))
        << files[i].file;
    EXPECT_TRUE(FailsWith([&] { q.Open(); }, ErrorCategory::Statement, files[i].reason)) << files[i].file;
    // A notice for this file must start with the same prefix and contain the same reason as the
    // statement error.
    EXPECT_NE(std::find_if(notices.begin(), notices.end(),
                           [&](const std::string& n) {
                             return n.find("The file '" + path + "' cannot be read as a table: ") == 0 &&
                                    n.find(files[i].reason) != std::string::npos;
                           }),
              notices.end())
        << files[i].file;
  }
  // Removing these leaves only memo.dbf and memo.dbt in the folder for the last check.
  for (const auto& f : files) fs::remove(folder / f.file);
  fs::remove(folder / "good.dbf");

  // A memo block that is not there fails the statement that reads it.
  std::vector<std::uint32_t> blocks;
  // The version is 0x83 with a dBASE III memo. The field names block 77, right-aligned in 10
  // characters, while memo.dbt holds one short memo, so the connect succeeds and only the select
  // that reads M fails.
  WriteFile(folder / "memo.dbf", DbfBuilder({{"M", 'M', 10}}, 0x83).Add({"        77"}).Bytes());
  WriteFile(folder / "memo.dbt", BuildMemo(MemoFormat::Dbase3, {"a"}, blocks));
  auto memoConn = Connect("DBF", folder);
  TADOQuery q(memoConn.get());
  q.SetSQLText("select M from memo");
  EXPECT_TRUE(FailsWith([&] { q.Open(); }, ErrorCategory::Statement, "Memo block 77 is past the end of '"));
}

}  // namespace
}  // namespace vesk::test
