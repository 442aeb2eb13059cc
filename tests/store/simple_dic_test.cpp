// Simple dictionaries: catalogs per namespace, values with links, marks
// instead of deletion, the codes 3, 4 and 255.

#include <gtest/gtest.h>

#include "db/cursor/query.h"
#include "support/api_fixture.h"

namespace vesk::test {
namespace {

using SimpleDicTest = ApiTest;

// Reads the field "value" of every row of the catalog's query in the order the query gives; a null
// query yields an empty list.
std::vector<std::string> Listed(vesk_api_001& api, int catalog, int keep, int link) {
  int err = 0;
  TADOQuery* q = api.dbSimpleDic_GetQuery(err, catalog, keep, link);
  EXPECT_EQ(err, 0) << api.LastMessage();
  std::vector<std::string> values;
  if (q == nullptr) return values;
  for (q->First(); !q->Eof(); q->Next()) values.push_back(q->FieldByName("value").AsString());
  api.dbCloseCursor(err, q);
  return values;
}

TEST_F(SimpleDicTest, CatalogsPerNamespace) {
  int err = -1;
  // Catalog names are unique within a namespace: adding the same name again returns the existing
  // id with code 4 and a message, while another namespace gets a new id.
  const int colors = api_->dbSimpleDic_AddDicCatalog(err, "Colors", "A");
  ASSERT_API_OK(*api_, err);
  EXPECT_GT(colors, 0);
  EXPECT_EQ(api_->dbSimpleDic_AddDicCatalog(err, "Colors", "A"), colors);
  EXPECT_EQ(err, 4);
  EXPECT_EQ(api_->LastMessage(), "Справочник 'Colors' уже существует в пространстве имен 'A'");
  const int inB = api_->dbSimpleDic_AddDicCatalog(err, "Colors", "B");
  EXPECT_API_OK(*api_, err);
  EXPECT_NE(inB, colors);
  EXPECT_TRUE(api_->dbSimpleDic_CheckNameSpaceExists(err, "B"));
  EXPECT_FALSE(api_->dbSimpleDic_CheckNameSpaceExists(err, "C"));

  // Updating under a namespace that does not hold the catalog matches no row and fails with 255.
  api_->dbSimpleDic_UpdateDicCatalog(err, "Цвета", colors, "B");  // wrong namespace: no row
  EXPECT_EQ(err, 255);
  api_->dbSimpleDic_UpdateDicCatalog(err, "Цвета", colors, "A");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(api_->dbSimpleDic_GetCatalogId(err, "Цвета", "A"), colors);

  // Deletion is a mark: the id is no longer found by name (0, with code 0), its data can still be
  // read, and the same name can be added again under a new id.
  api_->dbSimpleDic_DeleteDicCatalog(err, colors, "A");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(api_->dbSimpleDic_GetCatalogId(err, "Цвета", "A"), 0);
  EXPECT_API_OK(*api_, err);
  AnsiString name = "unchanged", nameSpace = "unchanged";
  api_->dbSimpleDic_GetCatalogData(err, colors, name, nameSpace);  // deleted ones are found too
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(name, "Цвета");
  EXPECT_EQ(nameSpace, "A");
  const int again = api_->dbSimpleDic_AddDicCatalog(err, "Цвета", "A");
  EXPECT_API_OK(*api_, err);
  EXPECT_NE(again, colors);
  // An unknown id cannot be deleted: code 255.
  api_->dbSimpleDic_DeleteDicCatalog(err, 999, "A");
  EXPECT_EQ(err, 255);
}

TEST_F(SimpleDicTest, ValuesDuplicatesDeletionAndListing) {
  int err = -1;
  const int cat = api_->dbSimpleDic_AddDicCatalog(err, "Names", "ns");
  const int first = api_->dbSimpleDic_AddValue(err, "O'Brien", cat, 1, true);
  ASSERT_API_OK(*api_, err);
  // With checking on, the same value, catalog and link returns the first id with code 3; checking
  // off or another link adds a new row.
  EXPECT_EQ(api_->dbSimpleDic_AddValue(err, "O'Brien", cat, 1, true), first);
  EXPECT_EQ(err, 3);
  EXPECT_EQ(api_->LastMessage(), "Дублируешееся значение 'O'Brien' каталог=" + std::to_string(cat) + " линк=1");
  const int second = api_->dbSimpleDic_AddValue(err, "O'Brien", cat, 1, false);  // unchecked: a second row
  EXPECT_API_OK(*api_, err);
  EXPECT_NE(second, first);
  api_->dbSimpleDic_AddValue(err, "O'Brien", cat, 2, true);  // another link is no duplicate
  EXPECT_API_OK(*api_, err);
  const int anna = api_->dbSimpleDic_AddValue(err, "Anna", cat, 1, true);
  api_->dbSimpleDic_AddValue(err, "Zoe", cat, 2, false);

  EXPECT_EQ(api_->dbSimpleDic_GetValueId(err, cat, "Anna", 1), anna);
  EXPECT_EQ(api_->dbSimpleDic_GetValueId(err, cat, "Anna", 2), 0);
  // The expected lists are in value order, not in the order the values were added.
  EXPECT_EQ(Listed(*api_, cat, 0, 1), (std::vector<std::string>{"Anna", "O'Brien", "O'Brien"}));
  // kAnySimpleDicLink lists the values of every link in the catalog.
  EXPECT_EQ(Listed(*api_, cat, 0, vesk_api_001::kAnySimpleDicLink),
            (std::vector<std::string>{"Anna", "O'Brien", "O'Brien", "O'Brien", "Zoe"}));

  // A deleted value leaves the listing unless its id is passed as keep, and GetValue still returns
  // it.
  api_->dbSimpleDic_DeleteValue(err, anna);
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(Listed(*api_, cat, 0, 1), (std::vector<std::string>{"O'Brien", "O'Brien"}));
  EXPECT_EQ(Listed(*api_, cat, anna, 1), (std::vector<std::string>{"Anna", "O'Brien", "O'Brien"}));
  EXPECT_EQ(api_->dbSimpleDic_GetValue(err, anna), "Anna");

  api_->dbSimpleDic_UpdateValue(err, "Анна 'А'", anna);
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(api_->dbSimpleDic_GetValue(err, anna), "Анна 'А'");
  // An unknown id fails update and delete with 255, while GetValue returns "" with code 0.
  api_->dbSimpleDic_UpdateValue(err, "x", 99999);
  EXPECT_EQ(err, 255);
  api_->dbSimpleDic_DeleteValue(err, 99999);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->dbSimpleDic_GetValue(err, 99999), "");
  EXPECT_API_OK(*api_, err);
}

TEST_F(SimpleDicTest, TextsNeverChangeTheStatement) {
  int err = -1;
  const std::string evil = "x' or '1'='1";
  // Texts full of quotes and statement fragments are stored and matched as data: the catalog is
  // found by its exact name and namespace, the name "other" is not found under a namespace equal
  // to that text, and the table holds exactly its two rows.
  const int cat = api_->dbSimpleDic_AddDicCatalog(err, evil, "'); delete from _Vesk_simple_dic_catalog_; --");
  ASSERT_API_OK(*api_, err);
  api_->dbSimpleDic_AddDicCatalog(err, "other", "ns");
  EXPECT_EQ(api_->dbSimpleDic_GetCatalogId(err, evil, "'); delete from _Vesk_simple_dic_catalog_; --"), cat);
  EXPECT_EQ(api_->dbSimpleDic_GetCatalogId(err, "other", "x' or '1'='1"), 0);
  const int v = api_->dbSimpleDic_AddValue(err, evil, cat, 0, true);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(api_->dbSimpleDic_GetValue(err, v), evil);
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select count(*) from _Vesk_simple_dic_catalog_", 0), 2);
}

}  // namespace
}  // namespace vesk::test
