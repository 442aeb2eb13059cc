// Delimited text files: the reader, the character sets and the kind
// "Text_Files" (a folder of them) through a connection and cursors.

#include "db/folder/csv_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "db/connection_kinds.h"
#include "db/cursor/query.h"
#include "db/db_backend_fixture.h"
#include "rtl/code_page.h"
#include "support/scoped_env.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using vesk::db::CsvError;
using vesk::db::CsvField;
using vesk::db::CsvReader;
using vesk::db::ErrorCategory;
using vesk::db::TextCharset;

// Every record, NULL shown as <null>, fields joined by '|'.
std::vector<std::string> Records(std::string_view text, char separator) {
  // The reader works over the whole text in memory and uses the given separator; it does not
  // detect one itself.
  CsvReader reader(text, separator);
  std::vector<CsvField> fields;
  std::vector<std::string> out;
  // Next refills `fields` with the next record and returns false once the text is used up.
  while (reader.Next(fields)) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) line += '|';
      // An empty unquoted field is an empty optional and prints as "<null>", while a quoted "" is
      // an empty string and prints as nothing.
      line += fields[i].value_or("<null>");
    }
    out.push_back(line);
  }
  return out;
}

// The expected records show that CR LF, a lone CR and LF all end a record, while a line end inside
// quotes stays part of the field.
TEST(CsvReader, FieldsQuotesLineEndsAndNulls) {
  struct {
    int number;
    std::string text;
    char separator;
    std::vector<std::string> records;
  } cases[] = {
      {1, "a,b,c\n1,2,3\n", ',', {"a|b|c", "1|2|3"}},
      {2, "a;b\r\n1;2", ';', {"a|b", "1|2"}},  // CR LF, no line end at the end
      {3, "a,b\r1,2\r", ',', {"a|b", "1|2"}},  // old Mac line ends
      {4, "x,,\"\"\n", ',', {"x|<null>|"}},    // empty is NULL, "" is an empty text
      {5, "\"a,b\";\"say \"\"hi\"\"\";\"two\nlines\"\n", ';', {"a,b|say \"hi\"|two\nlines"}},
      {6, "\n\na\n\r\n\nb\n", ',', {"a", "b"}},  // empty lines are skipped
      {7, "\"ab\"cd,e\n", ',', {"abcd|e"}},       // text after the closing quote is kept
      {8, "a,b;c\n", ';', {"a,b|c"}},
      {9, "", ',', {}},
  };
  // The case number in the message tells which row failed, since the rows carry no names.
  for (const auto& c : cases) EXPECT_EQ(Records(c.text, c.separator), c.records) << "case " << c.number;
}

TEST(CsvReader, AnUnclosedQuoteNamesItsLine) {
  CsvReader reader("a,b\n1,2\n3,\"open\n4,5\n", ',');
  std::vector<CsvField> fields;
  ASSERT_TRUE(reader.Next(fields));
  ASSERT_TRUE(reader.Next(fields));
  // After two records, line() is 3, the line on which the unread record begins. The error below
  // names that line, not the last line in the text.
  EXPECT_EQ(reader.line(), 3u);
  try {
    reader.Next(fields);
    FAIL() << "no error";
  } catch (const CsvError& e) {
    EXPECT_STREQ(e.what(), "a quote opened in the record of line 3 is never closed");
  }
}

TEST(CsvReader, SeparatorsAndCharacterSets) {
  // The first line here holds two semicolons and no comma, so ';' wins even though the second line
  // uses a comma.
  EXPECT_EQ(vesk::db::DetectSeparator("a;b;c\n1,2"), ';');
  // One comma and one semicolon: with equal counts the result is ','.
  EXPECT_EQ(vesk::db::DetectSeparator("a,b;c\n"), ',');
  EXPECT_EQ(vesk::db::DetectSeparator("\"a;b;c\",d\n"), ',');  // quoted separators do not count
  // Empty text falls back to ','.
  EXPECT_EQ(vesk::db::DetectSeparator(""), ',');

  const std::string utf8 = "Код;Имя\n";
  // The same header encoded in Windows-1251, to see whether each setting turns it back into UTF-8.
  const std::string cp1251 = vesk::rtl::FromUtf8(utf8, vesk::rtl::CodePage::Windows1251);
  const std::string bom = "\xEF\xBB\xBF";
  struct {
    int number;
    std::string bytes;
    TextCharset charset;
    std::string expected;  // "!" + part of the message for an error
  } cases[] = {
      {1, utf8, TextCharset::Auto, utf8},
      {2, cp1251, TextCharset::Auto, utf8},
      {3, bom + utf8, TextCharset::Windows1251, utf8},  // the byte-order mark wins
      {4, cp1251, TextCharset::Windows1251, utf8},
      {5, utf8, TextCharset::Utf8, utf8},
      {6, cp1251, TextCharset::Utf8, "!'f.csv' is not UTF-8 text: byte 1 is no part of a UTF-8 character"},
      {7, bom + cp1251, TextCharset::Auto, "!(after its byte-order mark)"},
      {8, "a\x98", TextCharset::Windows1251, "!'f.csv' is not Windows-1251 text: Byte 0x98"},
      {9, "\xC0\x80", TextCharset::Utf8, "!is not UTF-8 text"},  // an overlong form
      // UTF-16 (little- and big-endian) is neither: an error, not mojibake.
      {10, std::string("\xFF\xFE" "a\0;\0b\0", 8), TextCharset::Auto, "!'f.csv' is UTF-16 text"},
      {11, std::string("\xFE\xFF" "\0a\0;\0b", 8), TextCharset::Windows1251, "!'f.csv' is UTF-16 text"},
      {12, "\xFF\xFE;1", TextCharset::Windows1251, "\xD1\x8F\xD1\x8E;1"},  // "яю" in Windows-1251 stays text
  };
  // DecodeTextFile always yields UTF-8 text. Its errors carry the file name passed as the third
  // argument, which is why the messages say 'f.csv'.
  for (const auto& c : cases) {
    std::string result;
    try {
      result = vesk::db::DecodeTextFile(c.bytes, c.charset, "f.csv");
    } catch (const CsvError& e) {
      // A thrown error becomes "!" followed by its message, so results and errors can be compared
      // in one place.
      result = std::string("!") + e.what();
    }
    // For an error only part of the message is expected, so it is searched for rather than
    // compared whole.
    if (c.expected.starts_with("!"))
      EXPECT_NE(result.find(c.expected.substr(1)), std::string::npos) << "case " << c.number << ": " << result;
    else
      EXPECT_EQ(result, c.expected) << "case " << c.number;
  }
  // Names are matched without regard to case; an unsupported character set gives nullopt rather
  // than an error.
  EXPECT_EQ(vesk::db::TextCharsetFromName("utf-8"), TextCharset::Utf8);
  EXPECT_EQ(vesk::db::TextCharsetFromName("Win1251"), TextCharset::Windows1251);
  EXPECT_EQ(vesk::db::TextCharsetFromName("koi8-r"), std::nullopt);
}

// Each test writes its files into a fresh "text" folder under its own application folder, and the
// connection treats that folder as the database.
class TextFilesTest : public AppDirTest {
 protected:
  void SetUp() override {
    AppDirTest::SetUp();
    folder_ = appDir() / "text";
    fs::create_directories(folder_);
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream out(folder_ / name, std::ios::binary);
    out << bytes;
  }
  std::string ConnectionString() const {
    // The kind "Text_Files" with the folder as its last argument gives the connection string; the
    // other arguments are left empty.
    return vesk::db::BuildConnection("Text_Files", "", "", "", folder_.string()).connection_string;
  }
  std::unique_ptr<TADOQuery> Query(TADOConnection& c, const std::string& sql) {
    auto q = std::make_unique<TADOQuery>(&c);
    q->SetSQLText(sql);
    EXPECT_TRUE(Succeeds([&] { q->Open(); })) << sql;
    return q;
  }
  fs::path folder_;
};

TEST_F(TextFilesTest, EveryCsvAndTxtFileIsATable) {
  // A byte-order mark and UTF-8 text. A quoted field holds the separator, and the last line's
  // price is empty.
  Write("prices.csv", "\xEF\xBB\xBF" "code,name,price\n001,\"Чай, чёрный\",12.50\n002,Кофе,\n");
  // Windows-1251 with no byte-order mark. The header has an empty name and a repeated name, and a
  // third line holds a single field of 300 characters.
  Write("People.TXT", vesk::rtl::FromUtf8("Фамилия;Имя;;Фамилия\nИванов;Иван;x;\n" + std::string(300, 'z') + "\n",
                                          vesk::rtl::CodePage::Windows1251));
  // A file that is neither .csv nor .txt is not listed as a table.
  Write("skip.dat", "a,b\n");
  TADOConnection c(ConnectionString());
  ASSERT_TRUE(Succeeds([&] { c.Open(); }));
  TStringList names;
  c.GetTableNames(names);
  // Tables are named by the file stem with its case kept; the extension's case (.TXT) does not
  // matter.
  EXPECT_EQ(names.Join(","), "People,prices");

  // The table name is matched without regard to case, and ordering by rowid keeps the records in
  // file order.
  auto q = Query(c, "select * from PRICES order by rowid");
  ASSERT_EQ(q->RecordCount(), 2);
  EXPECT_EQ(q->Fields(0).DataType(), TFieldType::ftString);
  // The size comes from the widest value ("001"), not from the header "code".
  EXPECT_EQ(q->Fields(0).Size(), 3);
  EXPECT_EQ(q->Fields(1).Size(), 11);  // characters, not bytes
  EXPECT_EQ(q->FieldByName("code").AsString(), "001");  // text as written, zeros kept
  EXPECT_EQ(q->FieldByName("name").AsString(), "Чай, чёрный");
  EXPECT_EQ(q->FieldByName("price").AsString(), "12.50");
  q->Next();
  // An empty last field reads as NULL, not as an empty string.
  EXPECT_TRUE(q->FieldByName("price").IsNull());

  // Windows-1251 found by itself; empty and repeated names made unique; a
  // line with fewer fields reads NULL for the rest; long texts are memos.
  auto p = Query(c, "select * from people");
  TStringList columns;
  p->GetFieldNames(columns);
  // The empty header becomes F3, after its position, and the second "Фамилия" becomes "Фамилия_2".
  EXPECT_EQ(columns.Join(","), "Фамилия,Имя,F3,Фамилия_2");
  // The 300-character value in this column makes the whole column a memo.
  EXPECT_EQ(p->Fields(0).DataType(), TFieldType::ftMemo);
  EXPECT_EQ(p->FieldByName("Фамилия").AsString(), "Иванов");
  p->Next();
  EXPECT_EQ(p->Fields(0).AsString(), std::string(300, 'z'));
  EXPECT_TRUE(p->Fields(1).IsNull());
  // Tables read from text files cannot be changed.
  EXPECT_TRUE(FailsWith([&] { c.Execute("delete from prices"); }, ErrorCategory::Statement, "readonly"));
}

TEST_F(TextFilesTest, TheCharacterSetSettingAndBadFiles) {
  const std::string latin = "name\ncaf\xE9\n";  // é in Windows-1252: no UTF-8, a Windows-1251 letter
  Write("a.csv", latin);
  {
    ScopedEnv charset("VESK_TEXT_FILES_CHARSET", "UTF-8");  // restored when the block ends
    TADOConnection strict(ConnectionString());
    ASSERT_TRUE(Succeeds([&] { strict.Open(); }));
    TADOQuery q(&strict);
    q.SetSQLText("select name from a");
    // With UTF-8 forced, the Windows-1252 byte is an error as soon as the table is opened.
    EXPECT_TRUE(FailsWith([&] { q.Open(); }, ErrorCategory::Statement, "a.csv' is not UTF-8 text: byte 9"));
    ::setenv("VESK_TEXT_FILES_CHARSET", "WIN1251", 1);
    TADOConnection ansi(ConnectionString());
    ASSERT_TRUE(Succeeds([&] { ansi.Open(); }));
    // WIN1251 decodes the same byte as a Cyrillic letter.
    EXPECT_EQ(Query(ansi, "select name from a")->Fields(0).AsString(), "cafй");
    ::setenv("VESK_TEXT_FILES_CHARSET", "KOI8-R", 1);
    // An unknown setting already fails when the connection opens, as a connection error rather
    // than a statement error.
    TADOConnection unknown(ConnectionString());
    EXPECT_TRUE(FailsWith([&] { unknown.Open(); }, ErrorCategory::Connection,
                          "VESK_TEXT_FILES_CHARSET is 'KOI8-R'; it should be AUTO, UTF-8 or WIN1251"));
  }

  struct {
    const char* name;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"b.csv", "x,y\n1,2,3\n", "b.csv': line 2 has more fields than the 2 its first line names"},
      {"c.csv", "x\n\"open\n", "c.csv': a quote opened in the record of line 2 is never closed"},
      {"d.csv", "", "d.csv': it is empty; its first line should name the columns"},
  };
  // Bad files leave the folder's other tables usable; using one fails naming it.
  fs::remove_all(folder_);
  fs::create_directories(folder_);
  Write("good.csv", "x\n1\n");
  for (const auto& c : cases) Write(c.name, c.bytes);
  TADOConnection conn(ConnectionString());
  ASSERT_TRUE(Succeeds([&] { conn.Open(); }));
  EXPECT_EQ(Query(conn, "select x from good")->Fields(0).AsString(), "1");
  // The connection still opens, and it records one notice for each of the three bad files.
  EXPECT_EQ(conn.driver().Notices().size(), 3u);
  for (const auto& c : cases) {
    TADOQuery q(&conn);
    q.SetSQLText("select * from " + fs::path(c.name).stem().string());
    // Each failure starts by naming the file's full path; the check below finds the reason for
    // that file in the same message.
    EXPECT_TRUE(FailsWith([&] { q.Open(); }, ErrorCategory::Statement,
                          "The file '" + (folder_ / c.name).string() + "' cannot be read as a table: "))
        << c.name;
    // Opening the same query a second time fails the same way, so a bad file is not remembered as
    // good.
    EXPECT_TRUE(FailsWith([&] { q.Open(); }, ErrorCategory::Statement, c.message)) << c.name;
  }
  // A separator after the last field on data lines only is no extra field.
  fs::remove_all(folder_);
  fs::create_directories(folder_);
  // The separator at the end of the data line does not make a third field; the header names only
  // two.
  Write("e.csv", "x;y\n1;2;\n");
  TADOConnection trailing(ConnectionString());
  ASSERT_TRUE(Succeeds([&] { trailing.Open(); }));
  EXPECT_EQ(Query(trailing, "select y from e")->Fields(0).AsString(), "2");

  // A folder that does not exist fails at Open with a connection error that names the folder.
  TADOConnection missing(vesk::db::BuildConnection("Text_Files", "", "", "", (appDir() / "none").string()).connection_string);
  EXPECT_TRUE(FailsWith([&] { missing.Open(); }, ErrorCategory::Connection, "The folder of text files '"));
}

}  // namespace
}  // namespace vesk::test
