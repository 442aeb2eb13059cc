/*
 * Runs Access-dialect SQL through each backend from JetDialectBackends and checks the values and
 * errors its functions give: date arithmetic and parsing, the clock functions, text and number
 * conversions, LIKE patterns and Cyrillic case folding. Most cases go through Value, which opens
 * the statement and returns the first column of the first row, or the text "<failed>" when the
 * query did not open or has no columns. Tables come from UniqueTable, so each test builds its own
 * rows. DateValueReadsTheSettingsOrder changes the process-wide FormatSettings and puts the saved
 * copy back before it asserts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "db/cursor/query.h"
#include "db/db_backend_fixture.h"
#include "rtl/date_time.h"

namespace vesk::test {
namespace {

using vesk::db::ErrorCategory;
using vesk::rtl::EncodeDate;
using vesk::rtl::EncodeDateTime;

class JetFunctionsTest : public DbBackendTest {
 protected:
  // The first column of the first row of `sql`.
  Variant Value(const std::string& sql) {
    auto q = Query(sql, true);
    // The "<failed>" text makes a failed statement a Text variant, which the date cases reject
    // before comparing numbers and which never equals an expected string.
    return q->Active() && q->FieldCount() > 0 ? q->Fields(0).AsVariant() : Variant("<failed>");
  }
};

TEST_P(JetFunctionsTest, DateFunctions) {
  // Noon of 31 Jan 2024 as a day number: the whole part is the date and .5 the time.
  // std::to_string prints it with six decimals, which hold .5 exactly for case 12.
  const double noon = EncodeDateTime({2024, 1, 31}, {12, 0, 0, 0}).Value();
  // The base moment of every DateAdd case, built from the day-first text, so the cases also depend
  // on DateValue and TimeValue.
  const std::string d = "DateValue('31.01.2024')+TimeValue('12:00:00')";
  // Month and quarter steps clamp to the end of the target month: 31 Jan plus one month is 29 Feb
  // (2024 is a leap year), plus one quarter is 30 Apr. 'y' and 'w' step by single days like 'd',
  // 'ww' by weeks (2 × 7 days gives 14 Feb), and 12 hours from noon crosses into 1 Feb.
  struct {
    int number;
    std::string sql;
    TDateTime expected;
  } cases[] = {
      {1, "select DateAdd('yyyy', 1, " + d + ")", EncodeDateTime({2025, 1, 31}, {12, 0, 0, 0})},
      {2, "select DateAdd('q', 1, " + d + ")", EncodeDateTime({2024, 4, 30}, {12, 0, 0, 0})},
      {3, "select DateAdd('m', 1, " + d + ")", EncodeDateTime({2024, 2, 29}, {12, 0, 0, 0})},
      {4, "select DateAdd('y', 1, " + d + ")", EncodeDateTime({2024, 2, 1}, {12, 0, 0, 0})},
      {5, "select DateAdd('d', -1, " + d + ")", EncodeDateTime({2024, 1, 30}, {12, 0, 0, 0})},
      {6, "select DateAdd('w', 1, " + d + ")", EncodeDateTime({2024, 2, 1}, {12, 0, 0, 0})},
      {7, "select DateAdd('ww', 2, " + d + ")", EncodeDateTime({2024, 2, 14}, {12, 0, 0, 0})},
      {8, "select DateAdd('h', 12, " + d + ")", EncodeDateTime({2024, 2, 1}, {0, 0, 0, 0})},
      {9, "select DateAdd('n', 90, " + d + ")", EncodeDateTime({2024, 1, 31}, {13, 30, 0, 0})},
      {10, "select DateAdd('s', 33, " + d + ")", EncodeDateTime({2024, 1, 31}, {12, 0, 33, 0})},
      {11, "select DateAdd('d', 1, '2024-01-31 12:00:00')", EncodeDateTime({2024, 2, 1}, {12, 0, 0, 0})},
      {12, "select DateAdd('d', 1, " + std::to_string(noon) + ")", EncodeDateTime({2024, 2, 1}, {12, 0, 0, 0})},
      // The Access form of Internal_Convert_Date_To_SQL: day first, slashes.
      {13, "select DateValue('05/03/2024 10:11:12')+TimeValue('05/03/2024 10:11:12')",
       EncodeDateTime({2024, 3, 5}, {10, 11, 12, 0})},
      {14, "select DateValue(45000.75)", TDateTime(45000)},
      {15, "select TimeValue(45000.75)", TDateTime(0.75)},
  };
  for (const auto& c : cases) {
    const Variant v = Value(c.sql);
    // Stops at the first failed statement and names its case, rather than comparing the number of
    // "<failed>".
    ASSERT_NE(v.kind(), Variant::Kind::Text) << "case " << c.number << ": " << c.sql;
    // 1e-8 of a day is under a millisecond, close enough for the double arithmetic of date plus
    // time.
    EXPECT_NEAR(v.AsFloat(), c.expected.Value(), 1e-8) << "case " << c.number << ": " << c.sql;
  }
}

TEST_P(JetFunctionsTest, NowAndTheGeneratorsStatementsRun) {
  // Now() in SQL must fall between two readings of the host clock, so both use the same day-number
  // scale.
  const double before = vesk::rtl::Now().Value();
  const double now = Value("select Now()").AsFloat();
  const double after = vesk::rtl::Now().Value();
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
  // 1/86400 is one second expressed in days.
  EXPECT_NEAR(Value("select GetDate()").AsFloat(), now, 1.0 / 86400);
  // Date() is the whole-day part of Now() and Time() the fraction alone, below 1.
  EXPECT_EQ(Value("select Date()").AsFloat(), std::floor(now));
  EXPECT_LT(Value("select Time()").AsFloat(), 1.0);
  // SQLite's own date() with arguments is untouched.
  EXPECT_EQ(Value("select date('2024-01-31', '+1 day')").AsString(), "2024-02-01");

  // The busy-flag protocol of the generators, in the Access dialect.
  const std::string g = UniqueTable("gen");
  Exec("create table " + g + " (Table_name varchar(127), gen_busy bit, last_gen_date datetime)");
  // The busy flag is set but 60 seconds old, older than the 33-second limit the statement below
  // allows.
  Exec("insert into " + g + " values ('x', 1, DateAdd('s', -60, Now()))");
  const std::string take = "update " + g +
                           " set gen_busy=1,last_gen_date=Now() where (gen_busy=0 or "
                           "DateAdd('s',33,last_gen_date)<Now() ) and Table_name='x'";
  // The stale flag is taken and last_gen_date becomes Now(), so the very next attempt finds a
  // fresh flag and changes no row.
  EXPECT_EQ(conn_->Execute(take), 1);  // stale flag taken over
  EXPECT_EQ(conn_->Execute(take), 0);  // fresh flag held
  // Releasing clears the flag whatever its age; Execute returns the number of rows changed.
  EXPECT_EQ(conn_->Execute("update " + g + " set gen_busy=0 where Table_name='x'"), 1);
  EXPECT_FALSE(Value("select gen_busy from " + g + " where [Table_name]='x'").AsBoolean());
}

TEST_P(JetFunctionsTest, DateValueReadsTheSettingsOrder) {
  auto& fs = vesk::rtl::FormatSettings();
  // A full copy, since FormatSettings() hands back the shared settings by reference.
  const vesk::rtl::TFormatSettings saved = fs;
  // With the default settings '02.03.2024' is day first: 2 March.
  EXPECT_EQ(Value("select DateValue('02.03.2024')").AsFloat(), EncodeDate(2024, 3, 2).Value());
  fs.ShortDateFormat = "mm/dd/yyyy";
  const double american = Value("select DateValue('02.03.2024')").AsFloat();
  // Restored before the check, so a failing expectation cannot leave later tests reading dates
  // month first.
  fs = saved;
  EXPECT_EQ(american, EncodeDate(2024, 2, 3).Value());
}

// A constant date text is read once a run, a column's text on every row.
TEST_P(JetFunctionsTest, DateTextsOfEveryRowAreReadAndAConstantOnceARun) {
  const std::string t = UniqueTable("dates");
  Exec("create table " + t + " (id int, d datetime, s varchar(20))");
  for (int day = 1; day <= 28; ++day) {
    // Zero-pads days below 10, e.g. day 5 gives "05.02.2024", so s is in the dd.mm.yyyy form
    // DateValue reads.
    const std::string dd = (day < 10 ? "0" : "") + std::to_string(day);
    Exec("insert into " + t + " values (" + std::to_string(day) + ", DateSerial(2024, 2, " + std::to_string(day) +
         "), '" + dd + ".02.2024')");
  }
  // The second run repeats the same statements and must give the same counts.
  for (int run = 0; run < 2; ++run) {
    // Days 1 to 10 are on or before 10 Feb: 10 rows. Every text in s parses to its own row's date:
    // 28. Only 28 Feb is after 27 Feb: 1.
    EXPECT_EQ(Value("select count(*) from " + t + " where d <= DateValue('10.02.2024')").AsInteger(), 10);
    EXPECT_EQ(Value("select count(*) from " + t + " where DateValue(s) = d").AsInteger(), 28);
    EXPECT_EQ(Value("select count(*) from " + t + " where CDate(s) > DateValue('27.02.2024')").AsInteger(), 1);
  }
}

TEST_P(JetFunctionsTest, TextFunctions) {
  struct {
    int number;
    const char* sql;
    const char* expected;
  } cases[] = {
      {1, "select Chr(65) || Chr(10) || Chr(34)", "A\n\""},
      {2, "select Chr(192) || Chr(255) || Chr(168)", "АяЁ"},
      {3, "select 'It''s'+Chr(10)+'ok'", "It's\nok"},  // Access concatenation
      {4, "select 'a' & 1 & 'b'", "a1b"},
      {5, "select UPPER('ёлка tree')", "ЁЛКА TREE"},
      {6, "select UCase('привет, мир')", "ПРИВЕТ, МИР"},
      {7, "select lower('ПРИВЕТ Ё')", "привет ё"},
      {8, "select LCase('АБВ')", "абв"},
      {9, "select Mid('Привет', 2, 3)", "рив"},
      {10, "select Mid('Привет', 4)", "вет"},
      {11, "select Left('Привет', 2) || '|' || Right('Привет', 2) || '|' || Right('ab', 5)", "Пр|ет|ab"},
      {12, "select Trim('  x  ') || '|' || LTrim(' y') || RTrim('z ')", "x|yz"},
      {13, "select Nz(null, 'def') || Nz('v', 'def') || Nz(null)", "defv"},
      {14, "select CStr(2.5) || '|' || CStr(7)", "2,5|7"},
      {15, "select IIf(1 > 2, 'yes', 'no')", "no"},
      {16, "select [name] from (select 'br' as [name])", "br"},
      {17, "select InStr('abcabc', 'ca')", "3"},
  };
  // Mid, Left, Right and InStr count characters from 1, not bytes, so 'Привет' from 2 for 3 is
  // 'рив' and 'ca' in 'abcabc' is at 3. Right of more than the length gives the whole text,
  // Nz(null) with no default adds nothing, and CStr writes a comma as the decimal separator.
  for (const auto& c : cases) EXPECT_EQ(Value(c.sql).AsString(), c.expected) << "case " << c.number << ": " << c.sql;
}

// Len counts characters, six for 'Привет'. Val skips blanks and stops at the first character that
// cannot continue a number: ' 1 2.5x' is 12.5, 'abc' is 0. CInt and CLng round halves to the even
// integer (2.5 to 2, 3.5 to 4, -2.5 to -2) and read a comma as the decimal point, so '7,6' is 8.
TEST_P(JetFunctionsTest, NumberFunctions) {
  struct {
    int number;
    const char* sql;
    double expected;
  } cases[] = {
      {1, "select Len('Привет')", 6},
      {2, "select Len('')", 0},
      {3, "select Val(' 1 2.5x')", 12.5},
      {4, "select Val('-3e2')", -300},
      {5, "select Val('abc')", 0},
      {6, "select CInt(2.5)", 2},
      {7, "select CInt(3.5)", 4},
      {8, "select CInt('7,6')", 8},
      {9, "select CLng(-2.5)", -2},
      {10, "select CDbl('1,25')", 1.25},
      {11, "select True + False", -1},  // Jet's True is -1
  };
  for (const auto& c : cases) EXPECT_EQ(Value(c.sql).AsFloat(), c.expected) << "case " << c.number << ": " << c.sql;
  // A null argument gives null rather than an error or zero.
  EXPECT_TRUE(Value("select Len(null)").IsNull());
  EXPECT_TRUE(Value("select DateAdd('d', 1, null)").IsNull());
}

// Codes and other ASCII texts against patterns of fixed characters and at
// most one run of '%': the first differing character decides, case folded,
// '_' any one character.
TEST_P(JetFunctionsTest, LikeOfFixedLengthPatternsOnAsciiTexts) {
  // Rows 1 to 3 have 13 characters, row 4 has 14 and row 5 has 12, so a pattern with no '%'
  // matches by length as well as by content: 13 underscores match 3 rows.
  const std::string t = UniqueTable("codes");
  Exec("create table " + t + " (id int, code varchar(20))");
  // '[bx]' is a set of characters and '[%]' a literal percent sign, so 'a[bx]_c' matches all four
  // 4-character rows and '[a]B[%]c' only 'ab%c'. With '50%%%00000000' the run of '%' acts as one:
  // only rows 1 and 2 also end in eight zeros.
  Exec("insert into " + t + " values (1,'5000100000000'),(2,'5000200000000'),(3,'5000000100000'),"
       "(4,'50001000000001'),(5,'500010000000'),(6,'Ab_c'),(7,'aBxC'),(8,'ab%c'),(9,'abЖc')");
  struct {
    int number;
    std::string where;
    int count;
  } cases[] = {
      {1, "code like '50___00000000'", 2},
      {2, "code like '50001_0000000'", 1},
      {3, "code like '5000_00000000'", 2},
      {4, "code like '5000100000000'", 1},
      {5, "code like '_____________'", 3},
      {6, "code like 'AB_C'", 4},
      {7, "code like 'ab_'", 0},
      {8, "code like 'ab\\_c' escape '\\'", 1},
      {9, "code like 'a[bx]_c'", 4},
      {10, "code like 'a[bx]c'", 0},
      {11, "code like '[a]B[%]c'", 1},
      // One run of '%' between fixed beginnings and ends.
      {12, "code like '50%%%00000000'", 2},
      {13, "code like 'a%C'", 4},
      {14, "code like '%Жc'", 1},
      {15, "code like '5%1'", 1},
      {16, "code like '%%'", 9},
      {17, "code like 'a%b%c'", 4},
      // More patterns in one statement than are kept folded: each row folds
      // again the ones the others pushed out.
      {18, "code like '%' and code like '%%' and code like '%%%' and code like '_%' and code like '%_' and "
           "code like 'a%'", 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Value("select count(*) from " + t + " where " + c.where).AsInteger(), c.count)
        << "case " << c.number << ": " << c.where;
}

TEST_P(JetFunctionsTest, LikeAndUpperIgnoreCyrillicCase) {
  const std::string t = UniqueTable("names");
  Exec("create table " + t + " (id int, name varchar(30))");
  // Of these names only 'Иванов', 'Петров' and 'Ёжиков' have six letters, which is why 'name like
  // ______' counts 3.
  Exec("insert into " + t + " values (1,'Иванов'),(2,'ИВАНОВА'),(3,'Петров'),(4,'иван_ов'),(5,'Ёжиков')");
  struct {
    int number;
    std::string where;
    // 'ёж%' matches 'Ёжиков', so ё folds with Ё. 'иван%' counts the underscore row as well, the
    // escaped 'иван\_%' only that row, and 'Петро' needs the whole value, so it matches nothing.
    int count;
  } cases[] = {
      {1, "name like 'иван%'", 3},
      {2, "name like '%ОВ'", 4},
      {3, "name like '_ван%'", 3},
      {4, "name like 'иван\\_%' escape '\\'", 1},
      {5, "UPPER(name) = 'ИВАНОВ'", 1},
      {6, "lower(name) = 'иванова'", 1},
      {7, "name like 'ёж%'", 1},
      {8, "name like 'Петров'", 1},
      {9, "name like '%'", 5},
      // Patterns of plain characters and '_' only, whatever the values hold.
      {10, "name like 'иванов_'", 1},
      {11, "name like '______'", 3},
      {12, "name like 'ИВАН_ОВ'", 1},
      {13, "name like 'ё_иков'", 1},
      {14, "name like 'Петро'", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Value("select count(*) from " + t + " where " + c.where).AsInteger(), c.count)
        << "case " << c.number << ": " << c.where;
}

// 31 Feb is rejected rather than rolled over into March, CInt(40000) is outside the 16-bit Integer
// range, and Mid starts counting at 1, so a start of 0 is an error.
TEST_P(JetFunctionsTest, BadArgumentsGiveClearErrors) {
  struct {
    int number;
    const char* sql;
    const char* message;
  } cases[] = {
      {1, "select DateAdd('x', 1, 45000)", "DateAdd: unknown interval 'x'"},
      {2, "select DateAdd('d', 1, 'someday')", "DateAdd: 'someday' is not a date"},
      {3, "select DateAdd('d', 'one', 45000)", "DateAdd: 'one' is not a number"},
      {4, "select DateValue('31.02.2024')", "DateValue: '31.02.2024' is not a valid date"},
      {5, "select TimeValue('noon')", "TimeValue: 'noon' is not a valid time"},
      {6, "select Chr(300)", "Chr: invalid character code 300"},
      {7, "select CInt(40000)", "CInt: overflow"},
      {8, "select CLng('x')", "CLng: 'x' is not a number"},
      {9, "select Mid('abc', 0)", "Mid: invalid argument"},
  };
  // Uses its own TADOQuery rather than Value so that the error raised by Open reaches FailsWith,
  // which checks the Statement category and the message.
  for (const auto& c : cases) {
    TADOQuery q(conn_.get());
    q.SetSQLText(c.sql);
    EXPECT_TRUE(FailsWith([&] { q.Open(); }, ErrorCategory::Statement, c.message)) << "case " << c.number;
  }
}

// Each test above runs once for every Jet-dialect backend, with BackendName naming the instance.
INSTANTIATE_TEST_SUITE_P(Backends, JetFunctionsTest, ::testing::ValuesIn(JetDialectBackends()), BackendName);

}  // namespace
}  // namespace vesk::test
