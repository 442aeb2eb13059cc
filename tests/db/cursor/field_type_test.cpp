/*
 * Checks how declared column type names map to field types and sizes, and how field definitions
 * are looked up by name and index. The first test runs a table of declared names through
 * FieldTypeFromDeclared, including names it does not know and the empty string. The second test
 * builds a TFieldDefs and checks that IndexOf folds case for Latin and Cyrillic letters only, and
 * that an index out of range throws DbError.
 */
#include "db/cursor/field_type.h"

#include <gtest/gtest.h>

#include "db/db_error.h"

namespace vesk::db {
namespace {

// Spacing and case in the declared name do not matter: "VARCHAR (20)" reads like "varchar(20)". A
// bare "varchar" gets size 255. "text(40)" is a string of 40, while plain "text" is a memo.
TEST(FieldType, FromDeclaredColumnTypes) {
  // One row per declared name, with the expected type and size; types that carry no length expect
  // size 0.
  struct {
    const char* declared;
    TFieldType type;
    int size;
  } cases[] = {
      {"varchar(127)", TFieldType::ftString, 127},
      {"VARCHAR (20)", TFieldType::ftString, 20},
      {"varchar", TFieldType::ftString, 255},
      {"nvarchar(50)", TFieldType::ftWideString, 50},
      {"char(3)", TFieldType::ftFixedChar, 3},
      {"text(40)", TFieldType::ftString, 40},
      {"nvarchar(max)", TFieldType::ftMemo, 0},
      {"int", TFieldType::ftInteger, 0},
      {"INTEGER", TFieldType::ftInteger, 0},
      {"smallint", TFieldType::ftSmallint, 0},
      {"bigint", TFieldType::ftLargeint, 0},
      {"counter", TFieldType::ftAutoInc, 0},
      {"autoincrement", TFieldType::ftAutoInc, 0},
      {"bit", TFieldType::ftBoolean, 0},
      {"boolean", TFieldType::ftBoolean, 0},
      {"logical", TFieldType::ftBoolean, 0},
      {"float", TFieldType::ftFloat, 0},
      {"real", TFieldType::ftFloat, 0},
      {"double precision", TFieldType::ftFloat, 0},
      {"money", TFieldType::ftCurrency, 0},
      {"currency", TFieldType::ftCurrency, 0},
      {"numeric(10,2)", TFieldType::ftBCD, 0},
      {"decimal", TFieldType::ftBCD, 0},
      {"datetime", TFieldType::ftDateTime, 0},
      {"date", TFieldType::ftDate, 0},
      {"time", TFieldType::ftTime, 0},
      {"memo", TFieldType::ftMemo, 0},
      {"text", TFieldType::ftMemo, 0},
      {"ntext", TFieldType::ftMemo, 0},
      {"longtext", TFieldType::ftMemo, 0},
      {"image", TFieldType::ftBlob, 0},
      {"blob", TFieldType::ftBlob, 0},
      {"longbinary", TFieldType::ftBlob, 0},
      {"varbinary(100)", TFieldType::ftBlob, 0},
      {"guid", TFieldType::ftFixedChar, 38},
      // Names we do not know follow SQLite's affinity rules.
      {"unsigned integer", TFieldType::ftInteger, 0},
      {"character large object", TFieldType::ftMemo, 0},
      {"", TFieldType::ftUnknown, 0},
  };
  // Each case is checked by itself, so a wrong mapping is reported and the loop goes on to the
  // rest.
  for (const auto& c : cases) {
    const DeclaredType t = FieldTypeFromDeclared(c.declared);
    // The failure message shows the declared text and the name of the type that came back, so a
    // wrong row is easy to spot.
    EXPECT_EQ(t.type, c.type) << c.declared << " gave " << FieldTypeName(t.type);
    EXPECT_EQ(t.size, c.size) << c.declared;
  }
}

// Definitions keep the order in which they were added; IndexOf returns that position, or -1 when
// no name matches.
TEST(FieldType, DefinitionsFindByNameIgnoringCaseAndCheckIndexes) {
  TFieldDefs defs;
  defs.Add({"Id", TFieldType::ftInteger, 0});
  // A Cyrillic name, to show that case folding is not limited to ASCII.
  defs.Add({"Имя", TFieldType::ftString, 30});
  EXPECT_EQ(defs.IndexOf("ID"), 0);
  EXPECT_EQ(defs.IndexOf("иМЯ"), 1);
  EXPECT_EQ(defs.IndexOf("other"), -1);
  EXPECT_EQ(defs[1].Size(), 30);
  // Items rejects positions past the end and negative positions alike, and throws DbError rather
  // than returning a value.
  EXPECT_THROW(defs.Items(2), DbError);
  EXPECT_THROW(defs.Items(-1), DbError);
  // Letters only are folded: characters one case bit apart that are no
  // letters differ; a Latin name never matches a Cyrillic one.
  defs.Add({"a@[_1", TFieldType::ftString, 10});
  // Mixes Cyrillic letters, '_' and a Latin letter, so the folding has to handle both scripts
  // within one name.
  defs.Add({"Код_z", TFieldType::ftString, 10});
  const struct {
    const char* name;
    int index;
  } cases[] = {{"iD", 0}, {"A@[_1", 2}, {"a`[_1", -1}, {"a@{_1", -1}, {"Id ", -1},
               {"кОД_Z", 3}, {"Kod_z", -1}, {"I", -1}, {"", -1}};
  // A trailing blank ("Id "), a prefix ("I") and the empty name all give -1, so a name must match
  // in full.
  for (const auto& c : cases) EXPECT_EQ(defs.IndexOf(c.name), c.index) << c.name;
}

}  // namespace
}  // namespace vesk::db
