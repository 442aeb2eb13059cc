/*
 * Tests the library's statement rewriting: tables that a child object's metadata marks as
 * dictionaries get their version as a suffix, date functions take each connection kind's form, and
 * text and date values are prepared for each kind. The rewrite fixture seeds the host schema rows
 * before it makes the child. Each AppDirTest case builds a connection string for its kind before
 * it calls the rewrite.
 */
#include <gtest/gtest.h>

#include "support/api_fixture.h"

namespace vesk::test {
namespace {

// A child object of module 100 whose metadata version 12 registers the
// dictionary table "tarif".
class RewriteTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    CreateHostSchema();
    Exec("insert into _vesk_meta_data_ (id, versiya, id_product, deleted) values (12, '1.0', 3, 0)");
    Exec("insert into _vesk_moduli_ (id, versiya_meta_data, id_produkta) values (100, '1.0', 3)");
    // 'tarif' has is_spravochnik 1 and gets the suffix; 'polis' below has 0, and the cases show
    // that it keeps its name.
    Exec("insert into _vesk_meta_data_tables_ (id, id_meta_data, table_name, is_spravochnik, deleted) "
         "values (1, 12, 'tarif', 1, 0)");
    Exec("insert into _vesk_meta_data_tables_ (id, id_meta_data, table_name, is_spravochnik, deleted) "
         "values (2, 12, 'polis', 0, 0)");
    // The child is made after the rows are inserted, so its lookups of module 100 and metadata
    // version 12 find them.
    child_ = MakeApi(100, api_.get());
  }
  std::unique_ptr<vesk_api_032> child_;
};

// Only whole names are suffixed: tarif_old and mytarif contain the name but stay as written. A
// bracketed or upper-case name keeps its form, with the suffix inside the brackets. Leading line
// breaks are dropped.
TEST_F(RewriteTest, DictionaryTablesGetTheVersionSuffix) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"select * from tarif t where t.id=1", "select * from tarif_12 t where t.id=1"},
      {"select * from [TARIF]", "select * from [TARIF_12]"},
      {"select tarif_old from x", "select tarif_old from x"},
      {"select * from mytarif", "select * from mytarif"},
      {"select tarif.id from tarif join tarif b", "select tarif_12.id from tarif_12 join tarif_12 b"},
      {"select * from polis", "select * from polis"},
      {"\r\n\r\nselect 1 from tarif", "select 1 from tarif_12"},
  };
  for (const auto& c : cases) EXPECT_EQ(child_->dbReplaseSpravochnikTablesInString(c.in), c.out) << c.in;
  EXPECT_EQ(child_->dbReplaseSpravochnikTableNamesByMeatData("select * from tarif"), "select * from tarif_12");
}

// The rewrite also applies when the child runs a query: "select v from tarif" reads the row 42
// stored in tarif_12.
TEST_F(RewriteTest, StatementsReachTheSuffixedTable) {
  Exec("create table tarif_12 (v integer)");
  Exec("insert into tarif_12 values (42)");
  // err starts at -1, so the check below passes only if the call sets it to success.
  int err = -1;
  EXPECT_EQ(child_->dbGetIntFromQuery(err, "select v from tarif", 0), 42);
  EXPECT_API_OK(*child_, err);
}

TEST_F(RewriteTest, OlderClassesQueryTheMetadataPerStatement) {
  vesk_api_001 old(100, nullptr, false);
  // A top-level object has metadata version 0: nothing to rewrite.
  EXPECT_EQ(old.dbReplaseSpravochnikTablesInString(" select * from tarif "), "select * from tarif");
  // With child_ as its parent, the older class finds version 12. An OpenCursorCount of 0
  // afterwards shows that its lookups left no cursor open.
  vesk_api_001 child(100, child_.get(), false);
  int err = 0;
  EXPECT_EQ(child.dbGetCurrentMetaDataID(err), 12);
  EXPECT_EQ(child.dbReplaseSpravochnikTablesInString("select * from tarif"), "select * from tarif_12");
  EXPECT_EQ(child.OpenCursorCount(), 0);
}

// The same call swaps date functions by kind: MS SQL gets GetDate(), Access gets Now(), Oracle
// gets sysdate for both forms, and DBF keeps Now() as written.
TEST_F(AppDirTest, DateFunctionsFollowTheDialect) {
  struct {
    const char* kind;
    const char* in;
    const char* out;
  } cases[] = {
      {"MS SQL 2005", "select now() as d", "select GetDate() as d"},
      {"Access", "select GETDATE()", "select Now()"},
      {"Oracle", "select GetDate(), Now() from dual", "select sysdate, sysdate from dual"},
      {"DBF", "select Now()", "select Now()"},
  };
  for (const auto& c : cases) {
    vesk_api api(0, nullptr);
    int err = 0;
    // Only the kind chooses the dialect here; the other connection arguments are empty.
    api.BuildConnectionString(err, c.kind, "", "", "", "x");
    EXPECT_EQ(api.dbReplaseSpravochnikTablesInString(c.in), c.out) << c.kind;
  }
}

// MS SQL doubles a quote and turns control and quote-like characters into char(n) pieces joined by
// +, e.g. a line feed becomes '+char(10)+'. Access uses Chr for the line feed, and Oracle only
// doubles the quote.
TEST_F(AppDirTest, PreparedTextsForLiterals) {
  struct {
    const char* kind;
    const char* in;
    const char* out;
  } cases[] = {
      {"MS SQL 2005", "it's\na\r`\"", "it''s'+char(10)+'a'+char(13)+''+char(96)+''+char(34)+'"},
      {"Access", "x\ny", "x'+Chr(10)+'y"},
      {"Oracle", "it's\n", "it''s\n"},
  };
  for (const auto& c : cases) {
    vesk_api_001 api(0, nullptr, false);
    int err = -1;
    api.BuildConnectionString(err, c.kind, "", "", "", "x");
    EXPECT_EQ(api.Internal_Prepare_SQL_Text(err, c.in), c.out) << c.kind;
    EXPECT_EQ(err, 0);
  }
}

// Empty and mask-only dates give NULL with err 0, and '/' or '-' separators are read like '.'.
// Access gets DateValue plus TimeValue written with slashes. 31.02 is no date, so it gives NULL
// and err 255.
TEST_F(AppDirTest, DatesForStatements) {
  vesk_api_001 sql(0, nullptr, false), access(0, nullptr, false);
  int err = -1;
  sql.BuildConnectionString(err, "MS SQL 2005", "", "", "", "x");
  access.BuildConnectionString(err, "Access", "", "", "", "x");
  EXPECT_EQ(sql.Internal_Convert_Date_To_SQL(err, "", false), "NULL");
  EXPECT_EQ(err, 0);
  EXPECT_EQ(sql.Internal_Convert_Date_To_SQL(err, "  .  .    ", false), "NULL");
  EXPECT_EQ(err, 0);
  EXPECT_EQ(sql.Internal_Convert_Date_To_SQL(err, "31/12/2024", false), "'31.12.2024'");
  EXPECT_EQ(err, 0);
  EXPECT_EQ(access.Internal_Convert_Date_To_SQL(err, "31-12-2024 10:20:30", false),
            "DateValue('31/12/2024 10:20:30')+TimeValue('31/12/2024 10:20:30')");
  EXPECT_EQ(sql.Internal_Convert_Date_To_SQL(err, "31.02.2024", false), "NULL");
  EXPECT_EQ(err, 255);
}

TEST_F(ApiTest, AccessDateExpressionsRunOnTheEmbeddedDatabase) {
  int err = -1;
  const AnsiString expr = api_->Internal_Convert_Date_To_SQL(err, "31.12.2024 06:00:00", false);
  // 45657.25 is the day number 45657 for 31.12.2024 plus a quarter of a day for 06:00.
  EXPECT_DOUBLE_EQ(api_->dbGetFloatFromQuery(err, "select " + expr, 0), 45657.25);
  EXPECT_API_OK(*api_, err);
}

}  // namespace
}  // namespace vesk::test
