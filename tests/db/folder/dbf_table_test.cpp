/*
 * Exercises DbfTable, which reads one DBF table from a stream. It checks the header when
 * constructed, decodes a record's fields into DbfValue kinds Text, Int, Float, Blob or Null,
 * chooses a code page, and reads memos from a file given by SetMemo. Tables are built in memory
 * with DbfBuilder and BuildMemo, apart from the real KLADR files. Reads go through Reader the way
 * the virtual table reads: one ReadRecords call fills a buffer, then Value decodes a field given a
 * 1-based record number for messages. Faults surface as a DbfError naming the file and, where
 * relevant, the field and record.
 */
#include "db/folder/dbf_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "db/folder/dbf_builder.h"
#include "rtl/code_page.h"
#include "rtl/date_time.h"

namespace vesk::test {
namespace {

using vesk::db::DbfError;
using vesk::db::DbfTable;
using vesk::db::DbfValue;
using vesk::rtl::CodePage;
using Kind = DbfValue::Kind;

// Copies the bytes into a memory stream. DbfTable and DbfMemo take the stream by unique_ptr.
std::unique_ptr<TStream> Stream(const std::string& bytes) {
  return std::make_unique<TMemoryStream>(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// These encode UTF-8 test text into the single-byte code page a table stores, so decoded values
// can be compared with plain UTF-8 literals.
std::string Cp866(const std::string& utf8) { return vesk::rtl::FromUtf8(utf8, CodePage::Cp866); }
std::string Win1251(const std::string& utf8) { return vesk::rtl::FromUtf8(utf8, CodePage::Windows1251); }

// Every visible record's values, deleted records skipped, as the vtab reads them.
struct Reader {
  // Reads all recordCount records in one call, deleted ones included, so indexes match positions
  // in the file, as Record(1) being deleted shows.
  explicit Reader(DbfTable& t) : table(t) { table.ReadRecords(0, table.recordCount(), buffer); }
  // Records lie back to back, recordLength bytes each; with 16-byte records, index 3 starts at
  // byte 48.
  const std::uint8_t* Record(std::uint32_t i) const { return buffer.data() + i * table.recordLength(); }
  DbfValue Value(std::uint32_t record, std::size_t field) {
    // The number passed is 1-based, so index 0 appears as "record 1" in error messages.
    return table.Value(table.fields().at(field), Record(record), record + 1, scratch);
  }
  // Held by reference, so the Reader must not outlive the table it reads.
  DbfTable& table;
  std::vector<std::uint8_t> buffer;
  std::string scratch;
};

// The tests' data folder: VESK_TEST_DATA, else the one in the source tree.
std::string TestData() {
  const char* env = std::getenv("VESK_TEST_DATA");
  return env ? env : VESK_SOURCE_DIR "/tests/data";
}

// Returns what() of a thrown DbfError, or a marker text when nothing is thrown. Other exception
// types pass through to the test.
std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const DbfError& e) {
    return e.what();
  }
  return "<no DbfError>";
}

// Covers one live record holding every supported type, one deleted record, one of blanks and one
// of malformed contents, decoded field by field.
TEST(DbfTable, ReadsEveryFieldTypeAsStored) {
  double half;
  const double twoAndHalf = 2.5;
  std::memcpy(&half, &twoAndHalf, sizeof half);
  std::uint64_t doubleBits = 0;
  // A 'B' field stores the raw IEEE bits of a double, little-endian; doubleBits holds those bits
  // for 2.5.
  std::memcpy(&doubleBits, &twoAndHalf, sizeof doubleBits);
  std::vector<std::uint32_t> blocks;
  // The CRLF inside the memo must come back unchanged.
  const std::string memo = BuildMemo(MemoFormat::Dbase3, {Cp866("Первая\r\nзаметка")}, blocks);
  DbfBuilder b({{"NAME", 'C', 10},
                {"COUNT", 'N', 5},
                {"AMOUNT", 'N', 8, 2},
                {"RATE", 'F', 10, 3},
                {"BORN", 'D', 8},
                {"ACTIVE", 'L', 1},
                {"SEQ", 'I', 4},
                {"WEIGHT", 'B', 8},
                {"PRICE", 'Y', 8},
                {"STAMP", 'T', 8},
                {"NOTE", 'M', 10}},
               0x83);
  // 37815000 ms = 36000000 + 1800000 + 15000, that is 10 h, 30 min and 15 s after midnight.
  const std::string stamp = DbfBuilder::Le32(2460432) + DbfBuilder::Le32(37815000);  // 2024-05-01 10:30:15
  // Cast to uint32, -7 is stored as its two's complement, which the 'I' field reads back as -7.
  // The 'Y' value 123456 reads as 12.3456, a fixed scale of 10000.
  b.Add({Cp866("Иванов"), "   42", "  -3.25", "1.5E2", "20240501", "T", DbfBuilder::Le32(static_cast<std::uint32_t>(-7)),
         DbfBuilder::Le64(doubleBits), DbfBuilder::Le64(123456), stamp, std::to_string(blocks[0])});
  // The deleted record still takes index 1, so the blank record is index 2.
  b.Add({"gone"}, true);
  // For blanks, the character field stays padded text, and a blank N or D or a space in L is null.
  // An 'I' of 0 is the number 0, while a zero timestamp and an empty memo reference are null.
  b.Add({"", "", "", "", "", " ", DbfBuilder::Le32(0), DbfBuilder::Le64(0), DbfBuilder::Le64(0),
         DbfBuilder::Le64(0), ""});
  // Malformed values come back as stored text instead of failing: the overflowed "*****", "  abc"
  // padded to AMOUNT's width of 8, and the impossible date 20240231. A '?' in the logical field
  // and memo block 0 read as null.
  b.Add({"x", "*****", "  abc", "", "20240231", "?", DbfBuilder::Le32(1), DbfBuilder::Le64(0), DbfBuilder::Le64(0),
         DbfBuilder::Le64(0), "0"});

  // No language-driver byte is set, so the CP866 fallback decodes NAME and the memo.
  DbfTable t(Stream(b.Bytes()), "PEOPLE.DBF", CodePage::Cp866);
  t.SetMemo(Stream(memo), "PEOPLE.DBT", false);
  EXPECT_EQ(t.recordCount(), 4u);
  EXPECT_EQ(t.lastUpdateYear(), 2024);
  ASSERT_EQ(t.fields().size(), 11u);
  EXPECT_TRUE(t.HasMemoFields());
  Reader r(t);
  EXPECT_FALSE(DbfTable::Deleted(r.Record(0)));
  EXPECT_TRUE(DbfTable::Deleted(r.Record(1)));

  struct {
    std::uint32_t record;
    std::size_t field;
    Kind kind;
    std::string text;  // Text: the text; others: the number as text
  } cases[] = {
      {0, 0, Kind::Text, "Иванов    "},  // padding kept: the import trims
      {0, 1, Kind::Int, "42"},
      {0, 2, Kind::Float, "-3.25"},
      {0, 3, Kind::Float, "150"},
      {0, 4, Kind::Float, std::to_string(vesk::rtl::EncodeDate(2024, 5, 1).Value())},
      {0, 5, Kind::Int, "1"},
      {0, 6, Kind::Int, "-7"},
      {0, 7, Kind::Float, "2.5"},
      {0, 8, Kind::Float, "12.3456"},
      {0, 9, Kind::Float, std::to_string(vesk::rtl::EncodeDateTime({2024, 5, 1}, {10, 30, 15, 0}).Value())},
      {0, 10, Kind::Text, "Первая\r\nзаметка"},
      {2, 0, Kind::Text, "          "},
      {2, 1, Kind::Null, ""},
      {2, 4, Kind::Null, ""},
      {2, 5, Kind::Null, ""},
      {2, 6, Kind::Int, "0"},
      {2, 9, Kind::Null, ""},
      {2, 10, Kind::Null, ""},
      {3, 1, Kind::Text, "*****"},  // an overflowed number, as stored
      {3, 2, Kind::Text, "  abc   "},
      {3, 4, Kind::Text, "20240231"},
      {3, 5, Kind::Null, ""},
      {3, 10, Kind::Null, ""},  // block 0: no memo
  };
  for (const auto& c : cases) {
    const DbfValue v = r.Value(c.record, c.field);
    ASSERT_EQ(v.kind, c.kind) << "record " << c.record << " field " << c.field;
    switch (v.kind) {
      case Kind::Text: EXPECT_EQ(v.bytes, c.text) << "field " << c.field; break;
      case Kind::Int: EXPECT_EQ(std::to_string(v.i), c.text) << "field " << c.field; break;
      // Float values, dates and timestamps among them, must lie within 1e-6 of the expected text
      // parsed with strtod.
      case Kind::Float: EXPECT_NEAR(v.f, std::strtod(c.text.c_str(), nullptr), 1e-6) << "field " << c.field; break;
      default: break;
    }
  }
}

// With no decimals, N maps by width: 9 to integer, 12 to bigint, 20 to float. With decimals it is
// float. B of width 8 is float and of width 10 is blob.
TEST(DbfTable, DeclaredTypesFollowTheLibrarysVocabulary) {
  struct {
    vesk::db::DbfField field;
    const char* declared;
  } cases[] = {
      {{"A", 'C', 0, 40}, "varchar(40)"}, {{"A", 'N', 0, 9}, "integer"},   {{"A", 'N', 0, 12}, "bigint"},
      {{"A", 'N', 0, 20}, "float"},       {{"A", 'N', 0, 10, 2}, "float"}, {{"A", 'F', 0, 10, 3}, "float"},
      {{"A", 'D', 0, 8}, "date"},         {{"A", 'T', 0, 8}, "datetime"},  {{"A", 'L', 0, 1}, "bit"},
      {{"A", 'M', 0, 10}, "longtext"},        {{"A", 'I', 0, 4}, "integer"},   {{"A", 'Y', 0, 8}, "float"},
      {{"A", 'B', 0, 8}, "float"},        {{"A", 'B', 0, 10}, "blob"},     {{"A", 'G', 0, 10}, "blob"},
  };
  for (const auto& c : cases) EXPECT_EQ(DbfTable::DeclaredType(c.field), c.declared) << c.field.type;
}

TEST(DbfTable, CodePageFromTheLanguageDriverByteElseTheFallback) {
  const std::string word = "Ёжик Щукин";
  struct {
    std::uint8_t languageDriver;
    CodePage fallback;
    std::string stored;
    CodePage expected;
  } cases[] = {
      {0x26, CodePage::Windows1251, Cp866(word), CodePage::Cp866},
      {0x65, CodePage::Windows1251, Cp866(word), CodePage::Cp866},
      {0xC9, CodePage::Cp866, Win1251(word), CodePage::Windows1251},
      {0x57, CodePage::Cp866, Win1251(word), CodePage::Windows1251},
      {0x00, CodePage::Cp866, Cp866(word), CodePage::Cp866},
      {0x00, CodePage::Windows1251, Win1251(word), CodePage::Windows1251},
      {0x03, CodePage::Cp866, Cp866(word), CodePage::Cp866},  // a code page this reader has no table for
  };
  // Each case stores the 10-character word in a 12-wide field, so it reads back with 2 trailing
  // spaces. Byte 0x00 leaves the fallback in force.
  for (const auto& c : cases) {
    DbfBuilder b({{"NAME", 'C', 12}}, 0x03, c.languageDriver);
    b.Add({c.stored});
    DbfTable t(Stream(b.Bytes()), "T.DBF", c.fallback);
    EXPECT_EQ(t.codePage(), c.expected) << int(c.languageDriver);
    Reader r(t);
    EXPECT_EQ(r.Value(0, 0).bytes, word + "  ") << int(c.languageDriver);
  }
  // Windows-1251 has no character at 0x98.
  DbfBuilder b({{"NAME", 'C', 3}}, 0x03, 0xC9);
  b.Add({"a\x98"});
  // The header names Windows-1251, so the CP866 fallback is ignored. The bad byte is found only
  // when Value decodes the field, not at construction.
  DbfTable t(Stream(b.Bytes()), "HOLE.DBF", CodePage::Cp866);
  Reader r(t);
  EXPECT_EQ(Message([&] { r.Value(0, 0); }),
            "Byte 0x98 in field 'NAME' of record 1 of 'HOLE.DBF' is no character of code page Windows-1251");
}

// Two memos per format must come back whole. The second is 705 bytes, longer than one 512-byte
// block or several 64-byte ones.
TEST(DbfTable, MemoFilesOfDbaseAndFoxPro) {
  const std::string first = Cp866("Короткая"), second = std::string(700, 'x') + Cp866("конец");
  struct {
    const char* name;
    MemoFormat format;
    std::uint8_t version;
    int width;  // 10 ASCII digits or FoxPro's 4-byte number
    std::uint32_t blockSize;
  } cases[] = {
      {"dBASE III", MemoFormat::Dbase3, 0x83, 10, 512},
      {"dBASE IV", MemoFormat::Dbase4, 0x8B, 10, 512},
      {"dBASE IV small blocks", MemoFormat::Dbase4, 0x8B, 10, 64},
      {"FoxPro 2", MemoFormat::FoxPro, 0xF5, 10, 64},
      {"Visual FoxPro", MemoFormat::FoxPro, 0x30, 4, 64},
  };
  for (const auto& c : cases) {
    std::vector<std::uint32_t> blocks;
    const std::string memo = BuildMemo(c.format, {first, second}, blocks, c.blockSize);
    DbfBuilder b({{"NOTE", 'M', c.width}}, c.version);
    // Each record points at one memo, as 10 right-aligned ASCII digits or as a 4-byte
    // little-endian number.
    for (std::uint32_t block : blocks)
      b.Add({c.width == 4 ? DbfBuilder::Le32(block) : std::string(10 - std::to_string(block).size(), ' ') +
                                                           std::to_string(block)});
    DbfTable t(Stream(b.Bytes()), "M.DBF", CodePage::Cp866);
    // The last argument selects FoxPro's memo layout; it is true here only for the FoxPro formats.
    t.SetMemo(Stream(memo), "M.MEMO", c.format == MemoFormat::FoxPro);
    Reader r(t);
    EXPECT_EQ(r.Value(0, 0).bytes, "Короткая") << c.name;
    EXPECT_EQ(r.Value(1, 0).bytes, std::string(700, 'x') + "конец") << c.name;
  }

  // A FoxPro picture memo is bytes, not text.
  std::string fpt(512, '\0');
  fpt[7] = 64;
  // Block 8 holds a big-endian type word of 0 and a length of 3, then the 3 bytes.
  fpt += DbfBuilder::Be32(0) + DbfBuilder::Be32(3) + std::string("\x89PN", 3);
  // Pads the file to the end of its one data block.
  fpt.resize(512 + 64, '\0');
  DbfBuilder pic({{"PIC", 'G', 4}}, 0x30);
  pic.Add({DbfBuilder::Le32(8)});
  DbfTable t(Stream(pic.Bytes()), "P.DBF", CodePage::Cp866);
  t.SetMemo(Stream(fpt), "P.FPT", true);
  Reader r(t);
  const DbfValue v = r.Value(0, 0);
  EXPECT_EQ(v.kind, Kind::Blob);
  EXPECT_EQ(v.bytes, std::string("\x89PN", 3));
}

// A dBASE III memo lacks its end marker. The text then runs to the header's first free block, or
// to the end of the file when that number is 0 or past the end.
TEST(DbfTable, AnUnterminatedDbase3MemoEndsWithTheUsedBlocks) {
  std::vector<std::uint32_t> blocks;
  std::string dbt = BuildMemo(MemoFormat::Dbase3, {"first"}, blocks);
  dbt.replace(512, 7, "damaged");  // block 1 loses its end marker: "firstdamaged" then zeros
  // dbt is a 512-byte header plus block 1, so used is the damaged block 1.
  const std::string used = dbt.substr(512);
  const std::string unused(2048, 'u');  // blocks past the first free one, no marker either
  struct {
    const char* name;
    std::uint32_t nextFree;  // as the header declares it
    std::string expected;
  } cases[] = {
      {"the header's first free block", 2, used},
      {"no first free block: the end of the file", 0, used + unused},
      {"a first free block past the end: the end of the file", 100, used + unused},
  };
  for (const auto& c : cases) {
    std::string memo = dbt + unused;
    // Offset 0 of the memo header holds the first free block. With 2, the text stops at byte 2 *
    // 512 = 1024, where the unused blocks begin.
    DbfBuilder::Put32(memo, 0, c.nextFree);
    DbfBuilder b({{"NOTE", 'M', 10}}, 0x83);
    // Three records name the same block and each must get the same text, so one read leaves
    // nothing behind that changes the next.
    for (int i = 0; i < 3; ++i) b.Add({"         1"});  // records sharing the block
    DbfTable t(Stream(b.Bytes()), "M.DBF", CodePage::Cp866);
    t.SetMemo(Stream(memo), "M.DBT", false);
    Reader r(t);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(r.Value(row, 0).bytes, c.expected) << c.name << ", row " << row;
  }
}

TEST(DbfTable, BadMemoReferencesFailNamingTheFiles) {
  std::vector<std::uint32_t> blocks;
  const std::string dbt = BuildMemo(MemoFormat::Dbase4, {"text"}, blocks);
  std::string longClaim = dbt;
  // Sets block 1's length word to 100000. The expected message reports 99992, that is 100000 less
  // 8.
  DbfBuilder::Put32(longClaim, 512 + 4, 100000);
  // The FPT header is all zeros, which the reader takes as a block size of 0.
  std::string fptZeroBlock(512, '\0');
  struct {
    const char* name;
    std::string memo;  // "" for no memo file
    bool foxPro;
    std::string block;
    std::string message;
  } cases[] = {
      {"no memo file", "", false, "         1",
       "'M.DBF' has memo fields but no memo file (.dbt or .fpt) beside it; field 'NOTE' of record 1 names block 1"},
      {"block past the end", dbt, false, "        99", "Memo block 99 is past the end of 'M.DBT'"},
      {"length past the end", longClaim, false, "         1",
       "Memo block 1 of 'M.DBT' claims 99992 bytes, past the end of the file"},
      {"not a number", dbt, false, "      1x2 ", "Field 'NOTE' of record 1 of 'M.DBF' holds no memo block number ('1x2')"},
      {"negative", dbt, false, "        -1", "holds no memo block number ('-1')"},
  };
  for (const auto& c : cases) {
    DbfBuilder b({{"NOTE", 'M', 10}}, 0x8B);
    b.Add({c.block});
    DbfTable t(Stream(b.Bytes()), "M.DBF", CodePage::Cp866);
    // With no memo file the table still opens; the missing file is reported only when the memo
    // field is read.
    if (!c.memo.empty()) t.SetMemo(Stream(c.memo), "M.DBT", c.foxPro);
    Reader r(t);
    // The message is fetched a second time only to print it when the check fails.
    EXPECT_NE(Message([&] { r.Value(0, 0); }).find(c.message), std::string::npos)
        << c.name << ": " << Message([&] { r.Value(0, 0); });
  }
  // DbfMemo checks its header when constructed, with no table involved.
  EXPECT_EQ(Message([&] { vesk::db::DbfMemo(Stream(fptZeroBlock), "Z.FPT", true); }),
            "The memo file 'Z.FPT' names a block size of 0");
  EXPECT_EQ(Message([&] { vesk::db::DbfMemo(Stream("tiny"), "T.DBT", false); }),
            "The memo file 'T.DBT' is too short to be one");
}

// Each case patches one spot of a valid two-record table and expects construction to fail with a
// message naming the file.
TEST(DbfTable, DamagedHeadersFailNamingTheFile) {
  const std::string good = DbfBuilder({{"NAME", 'C', 10}, {"N", 'N', 5}}).Add({"a", "1"}).Add({"b", "2"}).Bytes();
  // Overwrites bytes at a file offset: 4 is the record count, 8 the header length and 10 the
  // record length, each little-endian.
  auto with = [&](std::size_t at, std::string bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  // The good table has a 32-byte header, field descriptors at 32 and 64, and its end marker at 96.
  // Records are 16 bytes: one flag byte plus widths 10 and 5. Offsets 32+16 and 32+32+16 are the
  // width bytes, so giving N a width of 0x40 = 64 needs 1 + 10 + 64 = 75 bytes.
  struct {
    const char* name;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"empty", "", "'BAD.DBF' is too short to be a DBF table"},
      {"text file", "These are not the rows you are looking for.", "'BAD.DBF' is not a DBF table (unknown version byte 0x54)"},
      {"header past the file", with(8, std::string("\xFF\xFF", 2)), "'BAD.DBF' is damaged: its header length 65535 does not fit"},
      {"header too short", with(8, std::string("\x10\x00", 2)), "its header length 16 does not fit"},
      {"zero record length", with(10, std::string("\x00\x00", 2)), "its record length is 0"},
      {"records past the end", with(4, DbfBuilder::Le32(1000)),
       "the header counts 1000 records of 16 bytes, but the file holds only 2"},
      {"huge record count", with(4, DbfBuilder::Le32(0xFFFFFFFF)), "the header counts 4294967295 records"},
      {"no end marker", with(8, std::string("\x40\x00", 2)), "its field list has no end marker"},
      {"cut descriptor", with(8, std::string("\x3C\x00", 2)), "its last field descriptor is cut short"},
      {"descriptor over the records", with(96, "\x20"), "its last field descriptor is cut short"},
      {"field past the record", with(32 + 32 + 16, "\x40"), "its fields need 75 bytes, more than its records of 16"},
      {"zero width", with(32 + 16, std::string(1, '\0')), "field 'NAME' has a width of 0"},
      {"no fields", DbfBuilder({}).Bytes(), "it declares no fields"},
      {"integer width", DbfBuilder({{"I", 'I', 3}}).Bytes(), "field 'I' of type I has a width of 3 (4 expected)"},
      {"memo width", DbfBuilder({{"M", 'M', 7}}).Bytes(), "field 'M' of type M has a width of 7 (4 or 10 expected)"},
  };
  for (const auto& c : cases) {
    // A temporary is enough, because the header is checked in the constructor.
    const std::string message = Message([&] { DbfTable(Stream(c.bytes), "BAD.DBF", CodePage::Cp866); });
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
  }
  // Records asked for beyond the table are refused, never read.
  DbfTable t(Stream(good), "GOOD.DBF", CodePage::Cp866);
  std::vector<std::uint8_t> buffer;
  // Start index 1 and count 2 cover the 1-based records 2 and 3, which run past the table's 2
  // records.
  EXPECT_EQ(Message([&] { t.ReadRecords(1, 2, buffer); }), "Records 2 to 3 are past the 2 records of 'GOOD.DBF'");
}

TEST(DbfTable, VisualFoxProNullsAndLongCharacterFields) {
  // _NullFlags is a hidden system field; bit n marks the n-th nullable field.
  DbfBuilder b({{"A", 'C', 300}, {"B", 'N', 4, 0, 0x02}, {"C", 'C', 2, 0, 0x02}, {"_NullFlags", '0', 1, 0, 0x05}}, 0x30);
  // 0x02 sets bit 1, which belongs to C, the second nullable field. In the next record, 0x01 sets
  // bit 0, which belongs to B.
  b.Add({"long", "  12", "xy", std::string(1, '\x02')});  // C is null
  b.Add({"", "", "", std::string(1, '\x01')});            // B is null
  DbfTable t(Stream(b.Bytes()), "V.DBF", CodePage::Cp866);
  // The hidden _NullFlags field is left out of fields(), so 3 remain. A is 300 wide, more than one
  // width byte holds.
  ASSERT_EQ(t.fields().size(), 3u);
  EXPECT_EQ(t.fields()[0].length, 300u);
  Reader r(t);
  EXPECT_EQ(r.Value(0, 0).bytes.size(), 300u);
  EXPECT_EQ(r.Value(0, 1).i, 12);
  EXPECT_EQ(r.Value(0, 2).kind, Kind::Null);
  EXPECT_EQ(r.Value(1, 1).kind, Kind::Null);
  // An empty C in a record whose null bit is clear is text, not null.
  EXPECT_EQ(r.Value(1, 2).kind, Kind::Text);
}

// Reads the shipped files from disk. It checks header counts, names and widths, and the 'г' row at
// index 3, the same row the folder test's query finds first.
TEST(DbfTable, RealKladrTablesInCp866) {
  const std::string folder = TestData() + "/kladr/";
  DbfTable socr(std::make_unique<TFileStream>(folder + "SOCRBASE.DBF", TFileStream::fmOpenRead), "SOCRBASE.DBF",
                CodePage::Cp866);
  EXPECT_EQ(socr.recordCount(), 148u);
  EXPECT_EQ(socr.lastUpdateYear(), 2010);
  ASSERT_EQ(socr.fields().size(), 4u);
  const char* names[] = {"LEVEL", "SCNAME", "SOCRNAME", "KOD_T_ST"};
  const std::uint32_t widths[] = {5, 10, 29, 3};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(socr.fields()[i].name, names[i]);
    EXPECT_EQ(socr.fields()[i].length, widths[i]);
  }
  Reader r(socr);
  EXPECT_EQ(r.Value(3, 0).bytes, "1    ");
  EXPECT_EQ(r.Value(3, 1).bytes, "г         ");
  EXPECT_EQ(r.Value(3, 2).bytes, "Город" + std::string(24, ' '));
  EXPECT_EQ(r.Value(3, 3).bytes, "103");
  // The last of the 148 records is index 147.
  EXPECT_EQ(r.Value(147, 2).bytes, "Чувашия" + std::string(22, ' '));

  DbfTable alt(std::make_unique<TFileStream>(folder + "ALTNAMES.DBF", TFileStream::fmOpenRead), "ALTNAMES.DBF",
               CodePage::Cp866);
  EXPECT_EQ(alt.recordCount(), 7289u);
  Reader a(alt);
  EXPECT_EQ(a.Value(0, 0).bytes, "0200000600200      ");
  // ALTNAMES values keep 6 spaces of padding after 13 digits, 19 characters in all.
  EXPECT_EQ(a.Value(7288, 1).bytes, "7400003500000      ");
}

}  // namespace
}  // namespace vesk::test
