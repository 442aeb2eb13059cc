// The KLADR lookups of the API object on the small data set imported as the
// global dictionary "КЛАДР": initialization, lists, names, abbreviations,
// indexes, house codes and the printed address.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "api/Tvesk_api.h"
#include "support/api_fixture.h"
#include "support/kladr_fixture.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

// Imports the data set with no empty database created first, so its tables stay in the main
// database and KladrConnection() is the API object itself.
class KladrLookupsTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    CreateHostSchema();
    ImportKladrFixture(*api_);
  }

  // The list of `code` at `level` as "name=code" lines.
  std::vector<std::string> List(vesk_api_032& api, const std::string& code, int level, bool withSocr,
                                const std::string& filter, int& err) {
    TStringList names, codes;
    api.KLADR_Get_Lists(err, &names, &codes, code, level, withSocr, filter);
    EXPECT_EQ(names.Count(), codes.Count());
    std::vector<std::string> lines;
    // Names and codes come back as two parallel lists; the loop stops at the shorter one, so a
    // count mismatch, already flagged above, cannot read past its end.
    for (int i = 0; i < names.Count() && i < codes.Count(); ++i) lines.push_back(names[i] + "=" + codes[i]);
    return lines;
  }
  // Shorthand on the fixture's own object, always with abbreviations (withSocr true).
  std::vector<std::string> List(const std::string& code, int level, const std::string& filter = "") {
    int err = -1;
    auto lines = List(*api_, code, level, true, filter, err);
    EXPECT_API_OK(*api_, err);
    return lines;
  }
  using Lines = std::vector<std::string>;
};

TEST_F(KladrLookupsTest, InitFindsTheFiveTables) {
  int err = -1;
  api_->KLADR_Init(err, "КЛАДР");
  ASSERT_API_OK(*api_, err);
  const auto& state = api_->KladrState();
  EXPECT_EQ(state.state, 1);
  EXPECT_FALSE(state.failed);
  // The mask gives each code digit its level: digits 1-2 are level 1, 3-5 level 2, 6-8 level 3,
  // 9-11 level 4, 12-15 level 5 and 16-19 level 6, so a 13-digit code ends two digits into level 5
  // and a 17-digit street code two digits into level 6.
  EXPECT_EQ(state.level_mask, "1122233344455556666");
  EXPECT_EQ(state.altnames_table, "ALTNAMES");
  EXPECT_EQ(state.doma_table, "DOMA");
  EXPECT_EQ(state.kladr_table, "KLADR");
  EXPECT_EQ(state.socrbase_table, "SOCRBASE");
  EXPECT_EQ(state.street_table, "STREET");
  EXPECT_EQ(&api_->KladrConnection(), api_.get());  // the tables are in the main database
}

TEST_F(KladrLookupsTest, PrefixedTablesAreFoundBySuffix) {
  // Hides every catalogued table, so only the KL-prefixed copies imported next can be found; names
  // like KL_KLADR still match by their suffix.
  Exec("update _vesk_global_dics_tables_ set deleted=1");
  ImportKladrFixture(*api_, "KL");
  auto api = MakeApi();
  int err = -1;
  EXPECT_EQ(api->KLADR_Get_Name(err, "77", 1), "Москва");
  EXPECT_API_OK(*api, err);
  EXPECT_EQ(api->KladrState().kladr_table, "KL_KLADR");
  EXPECT_EQ(api->KladrState().street_table, "KL_STREET");
}

TEST_F(KladrLookupsTest, InitFailsForMissingOrDoubledTablesAndIsNotRetried) {
  struct Case {
    const char* name;
    const char* breaking;  // the catalogue change that breaks the dictionary
  };
  const Case cases[] = {
      {"four tables", "update _vesk_global_dics_tables_ set deleted=1 where Table_Name='ALTNAMES'"},
      {"two STREET tables",
       "insert into _vesk_global_dics_tables_ (id,id_dic,Table_Name,deleted) "
       "select 900,id_dic,'OLD_STREET',0 from _vesk_global_dics_tables_ where Table_Name='STREET'"},
      {"no dictionary", "update _vesk_global_dics_ set deleted=1"},
  };
  // Each case mends the catalogue at its end, so the next case starts from a whole catalogue
  // broken only by its own change.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exec(c.breaking);
    auto api = MakeApi();
    int err = -1;
    EXPECT_EQ(api->KLADR_Get_Name(err, "77", 1), "");
    EXPECT_EQ(err, 6);
    EXPECT_EQ(api->LastMessage(), "Ошибка при инициализации КЛАДР");
    EXPECT_TRUE(api->KladrState().failed);
    EXPECT_EQ(api->KladrState().state, 0);
    // The failure is remembered, so this init does nothing and reports 0, not 6.
    api->KLADR_Init(err, "КЛАДР");  // returns at once
    EXPECT_EQ(err, 0);
    // Mended, the catalogue is not read again by this object.
    Exec("update _vesk_global_dics_tables_ set deleted=0");
    Exec("delete from _vesk_global_dics_tables_ where Table_Name='OLD_STREET'");
    Exec("update _vesk_global_dics_ set deleted=0");
    // The object keeps its failed state though the catalogue is whole again; only the new object
    // on the next line reads it.
    EXPECT_EQ(api->KLADR_Get_Name(err, "77", 1), "");
    EXPECT_EQ(err, 6);
    EXPECT_EQ(MakeApi()->KLADR_Get_Name(err, "77", 1), "Москва");
  }
}

TEST_F(KladrLookupsTest, EveryLookupAnswersSixWithoutTheTables) {
  Exec("update _vesk_global_dics_ set deleted=1");
  auto api = MakeApi();
  int err = -1;
  TStringList names, codes;
  names.Add("kept");
  api->KLADR_Get_Lists(err, &names, &codes, "", 0, true, "");
  EXPECT_EQ(err, 6);
  EXPECT_EQ(names.Count(), 1);  // the lists are left untouched
  err = -1;
  EXPECT_EQ(api->KLADR_Get_Level(err, "77"), 0);
  EXPECT_EQ(err, 6);
  err = -1;
  EXPECT_EQ(api->KLADR_Get_Socr(err, "77", 1, true), "");
  EXPECT_EQ(err, 6);
  err = -1;
  EXPECT_EQ(api->KLADR_Get_Index(err, "77", 1), "");
  EXPECT_EQ(err, 6);
  err = -1;
  EXPECT_EQ(api->KLADR_Get_Dom_Code(err, "50000001000000100", "7"), "");
  EXPECT_EQ(err, 6);
  // Without the dictionary the padding gives an empty code, while with it, as in
  // LevelsAndPaddedCodes, 77 at level 1 pads to 7700000000000.
  EXPECT_EQ(api->Internal_KLADR_Code_By_Level("77", 1), "");
  // Printing needs no tables: code 6, and the text all the same.
  TStringList address;
  address.SetValue("Индекс", "123456");
  err = -1;
  // The index alone prints as itself plus the closing dot, though the call still reports 6.
  EXPECT_EQ(api->KLADR_Get_Print_Address_By_Separated(err, &address), "123456.");
  EXPECT_EQ(err, 6);
}

TEST_F(KladrLookupsTest, ListsByLevelInJetNameOrder) {
  struct Case {
    const char* name;
    const char* code;
    int level;
    Lines lines;
  };
  // Each list starts with the line Нет carrying the given code padded to its level, then the
  // children one level down.
  const Case cases[] = {
      {"regions",
       "",
       0,
       {"Нет=0000000000000", "Респ. Адыгея=0100000000000", "Краснодарский край=2300000000000",
        "г. Москва=7700000000000", "Московская обл.=5000000000000", "Ненецкий АО=8300000000000"}},
      {"districts of a region", "50", 1, {"Нет=5000000000000", "Истринский р-н=5000200000000"}},
      {"cities outside districts (the old row left out)", "5000000000000", 2,
       {"Нет=5000000000000", "г. Химки=5000000100000"}},
      // Letter case ignored, Ё its own letter after Е.
      {"settlements of a district",
       "5000200000000",
       3,
       {"Нет=5000200000000", "с. архангельское=5000200000100", "д. Ежово=5000200000200",
        "д. Ёлкино=5000200000300", "д. Жуково=5000200000400", "д. Зорино=5000200000500"}},
      {"streets of every actuality",
       "5000000100000",
       4,
       {"Нет=5000000100000", "ул. Д'Артаньяна=50000001000000300", "ул. Ленина=50000001000000100",
        "Мира пр-кт=50000001000000200", "ул. Сталина=50000001000000101"}},
      {"level computed from the code: a city without settlements", "5000000100000", -1,
       {"Нет=5000000100000"}},
      {"a street code cut to its settlement", "50000001000000100", 4,
       {"Нет=5000000100000", "ул. Д'Артаньяна=50000001000000300", "ул. Ленина=50000001000000100",
        "Мира пр-кт=50000001000000200", "ул. Сталина=50000001000000101"}},
  };
  // Sorted by name, not by display text: г. Москва comes before Московская обл. because Москва
  // sorts before Московская, whatever the abbreviation.
  for (const Case& c : cases) EXPECT_EQ(List(c.code, c.level), c.lines) << c.name;

  int err = -1;
  // With withSocr false the names come bare, and the filter Мос keeps the two names that start
  // with it.
  EXPECT_EQ(List(*api_, "", 0, false, "Мос", err), (Lines{"Нет=0000000000000", "Москва=7700000000000",
                                                          "Московская=5000000000000"}));
  // Through the vesk_api_004 view the call takes no filter; null lists are refused with 255.
  static_cast<vesk_api_004&>(*api_).KLADR_Get_Lists(err, nullptr, nullptr, "", 0, true);
  EXPECT_EQ(err, 255);
  // Levels 5 and 6 have no children to list: the call answers 255 and fills neither list.
  for (int level : {5, 6}) {
    TStringList names, codes;
    api_->KLADR_Get_Lists(err, &names, &codes, "50000001000000100", level, true);
    EXPECT_EQ(err, 255);
    EXPECT_EQ(names.Count() + codes.Count(), 0);
  }
}

TEST_F(KladrLookupsTest, NameFilterIsAQuotedPrefixWithWildcards) {
  struct Case {
    const char* filter;
    const char* code;
    int level;
    Lines lines;
  };
  // Matching ignores letter case but keeps Е and Ё apart; _ stands for one character and % for any
  // run, as in SQL LIKE; quotes are matched as plain text, so the last two filters find only Нет.
  const Case cases[] = {
      {"мос", "", 0, {"Нет=0000000000000", "г. Москва=7700000000000", "Московская обл.=5000000000000"}},
      {"МОСКОВ", "", 0, {"Нет=0000000000000", "Московская обл.=5000000000000"}},
      {"Д'", "5000000100000", 4, {"Нет=5000000100000", "ул. Д'Артаньяна=50000001000000300"}},
      {"_ир", "5000000100000", 4, {"Нет=5000000100000", "Мира пр-кт=50000001000000200"}},
      {"%ин", "5000000100000", 4,
       {"Нет=5000000100000", "ул. Ленина=50000001000000100", "ул. Сталина=50000001000000101"}},
      {"е", "5000200000000", 3, {"Нет=5000200000000", "д. Ежово=5000200000200"}},
      {"ё", "5000200000000", 3, {"Нет=5000200000000", "д. Ёлкино=5000200000300"}},
      {"А", "5000200000000", 3, {"Нет=5000200000000", "с. архангельское=5000200000100"}},
      {"x' or 'a'='a", "", 0, {"Нет=0000000000000"}},
      {"'; drop table KLADR; --", "", 0, {"Нет=0000000000000"}},
  };
  for (const Case& c : cases) EXPECT_EQ(List(c.code, c.level, c.filter), c.lines) << c.filter;
  // A code holding a quote finds nothing and harms nothing.
  EXPECT_EQ(List("7'", 1), (Lines{"Нет=7'00000000000"}));
  // All six regions are still listed after the quoted filters and code.
  EXPECT_EQ(List("", 0).size(), 6u);
}

TEST_F(KladrLookupsTest, NameSocrAndIndex) {
  struct Case {
    const char* what;
    const char* code;
    int level;
    const char* expected;
  };
  int err = -1;
  const Case names[] = {
      {"region", "77", 1, "Москва"},
      {"level from the code", "5000000100000", -1, "Химки"},
      {"street", "50000001000000100", 5, "Ленина"},
      {"a house code cut to its street", "5000000100000010002", 5, "Ленина"},
      {"no such object", "99", 1, "Нет"},
  };
  // An unknown code answers the text Нет with success, not an error.
  for (const Case& c : names) {
    EXPECT_EQ(api_->KLADR_Get_Name(err, c.code, c.level), c.expected) << c.what;
    EXPECT_API_OK(*api_, err);
  }
  const Case socr[] = {
      {"region", "5000000000000", 1, "обл"},
      {"city", "5000000100000", 3, "г"},
      {"street", "50000001000000200", 5, "пр-кт"},
      {"no such object", "99", 1, "Нет"},
  };
  // With withSocr true the full abbreviation name is read from the SOCRBASE row for the object's
  // level, so г at level 3 gives Город.
  const Case fullSocr[] = {
      {"region", "5000000000000", 1, "Область"},
      {"city: the SOCRBASE row of its level", "5000000100000", 3, "Город"},
      {"street", "50000001000000100", -1, "Улица"},
      {"no such object", "99", 1, "Нет"},
  };
  for (const Case& c : socr) {
    EXPECT_EQ(api_->KLADR_Get_Socr(err, c.code, c.level, false), c.expected) << c.what;
    EXPECT_API_OK(*api_, err);
  }
  for (const Case& c : fullSocr) {
    EXPECT_EQ(api_->KLADR_Get_Socr(err, c.code, c.level, true), c.expected) << c.what;
    EXPECT_API_OK(*api_, err);
  }
  // An object with no index answers Нет; a house code at level 6 has its own index, 141402, apart
  // from its street's 141400.
  const Case indexes[] = {
      {"region without index", "50", 1, "Нет"},
      {"region", "23", 1, "350000"},
      {"street", "50000001000000100", 5, "141400"},
      {"street without index", "50000001000000200", 5, "Нет"},
      {"house block", "5000000100000010002", 6, "141402"},
      {"house block, level from the code", "5000000100000020001", -1, "141410"},
  };
  for (const Case& c : indexes) {
    EXPECT_EQ(api_->KLADR_Get_Index(err, c.code, c.level), c.expected) << c.what;
    EXPECT_API_OK(*api_, err);
  }
  // Levels out of range.
  EXPECT_EQ(api_->KLADR_Get_Name(err, "5000000100000010002", 6), "");
  // Name and abbreviation take levels up to 5 and index up to 6: the house code at 6, or at -1
  // where its level is computed as 6, is refused with 255, and so is level 7.
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->KLADR_Get_Socr(err, "5000000100000010002", -1, true), "");
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->KLADR_Get_Index(err, "5000000100000010002", 7), "");
  EXPECT_EQ(err, 255);
  // A code longer than the mask has no level.
  EXPECT_EQ(api_->KLADR_Get_Name(err, "50000001000000100011", -1), "");
  EXPECT_EQ(err, 255);
}

TEST_F(KladrLookupsTest, LevelsAndPaddedCodes) {
  int err = -1;
  EXPECT_EQ(api_->KLADR_Get_Level(err, "5000200000000"), 2);
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(api_->KLADR_Get_Level(err, ""), 0);
  // Digits 16-17 belong to level 6 in the mask, so a street code ending in 01 reads as a
  // house-level code.
  EXPECT_EQ(api_->KLADR_Get_Level(err, "50000001000000101"), 6);
  EXPECT_EQ(api_->Internal_KLADR_Code_By_Level("77", 1), "7700000000000");
  // Padding to level 6 appends two zeros to the 17-digit street code; level 0 clears everything
  // down to thirteen zeros.
  EXPECT_EQ(api_->Internal_KLADR_Code_By_Level("50000001000000100", 6), "5000000100000010000");
  EXPECT_EQ(api_->Internal_KLADR_Code_By_Level("5000000100000010002", 0), "0000000000000");
}

TEST_F(KladrLookupsTest, HouseCodes) {
  struct Case {
    const char* street;
    const char* house;
    const char* code;
  };
  // Rows of a street are tried in descending code order, so 25а hits row 10002's full text 25А,
  // while 25Б, not equal to it, falls to row 10001 whose number 25 is the leading integer.
  const Case cases[] = {
      {"50000001000000100", "25а", "5000000100000010002"},  // the row with the greater code first
      {"50000001000000100", "25Б", "5000000100000010001"},
      {"50000001000000100", "7", "5000000100000010001"},
      {"50000001000000100", "8", "5000000100000010001"},
      {"50000001000000100", "17", ""},
      {"5000000100000010002", "25", "5000000100000010001"},  // a house code stands for its street
      {"50000001000000200", "12к2", "5000000100000020001"},
      {"50000001000000200", "12стр2", "5000000100000020002"},
      {"50000001000000200", "8/2", "5000000100000020002"},  // 8 is in 1-9 of the row read first
      {"50000001000000200", "23", "5000000100000020002"},   // н(21-29)
      {"50000001000000200", "44", "5000000100000020002"},   // ч(40-50)
      {"50000001000000200", "5", "5000000100000020002"},    // 1-9
      {"50000001000000200", "10", ""},                      // "10-" holds nothing
      {"50000001000000200", "33", ""},                      // "Н(31-35" without its bracket is 0..0
      {"50000001000000300", "1", ""},                       // a street without DOMA rows
      {"77000000000000100", "5", "7700000000000010001"},
      {"7'", "1", ""},
  };
  for (const Case& c : cases) {
    int err = -1;
    EXPECT_EQ(api_->KLADR_Get_Dom_Code(err, c.street, c.house), c.code) << c.street << " " << c.house;
    EXPECT_API_OK(*api_, err);
  }
}

TEST_F(KladrLookupsTest, PrintedAddress) {
  TStringList address;
  address.SetText(
      "Индекс=141400\nГосударство=Российская Федерация\nРегион=Московская обл.\nРайон=Нет\nГород=г. Химки\n"
      "Улица=ул. Ленина\nДом=5\nКорпус/строение=к\nНомер корпуса=2\nКвартира=10\n");
  int err = -1;
  api_->KLADR_Init(err, "КЛАДР");
  // Parts are joined with commas; the district Нет is left out, the house gets д., the block kind
  // к with its number becomes к. 2, the flat gets кв., and a dot closes the text.
  EXPECT_EQ(api_->KLADR_Get_Print_Address_By_Separated(err, &address),
            "141400, Российская Федерация, Московская обл., г. Химки, ул. Ленина, д. 5, к. 2, кв. 10.");
  EXPECT_API_OK(*api_, err);
  // A null list gives an empty text and code 255.
  EXPECT_EQ(api_->KLADR_Get_Print_Address_By_Separated(err, nullptr), "");
  EXPECT_EQ(err, 255);
}

}  // namespace
}  // namespace vesk::test
