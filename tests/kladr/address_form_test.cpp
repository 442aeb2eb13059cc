// The address form without a window, on the small KLADR data set imported as
// the global dictionary "КЛАДР": reopening by code, matching typed parts,
// the filters and their colour, manual levels, the house check and the index,
// the resident switch and the countries, and the two API operations.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "api/Tvesk_api.h"
#include "kladr/address_form_model.h"
#include "support/address_form_fixture.h"
#include "support/scripted_ui.h"

namespace vesk::test {
namespace {

using vesk::kladr::AddressFormModel;
using Style = AddressFormModel::Style;

// Codes of the data set (tests/data/kladr_small/make_kladr_small.py).
constexpr const char* kMoscowRegion = "7700000000000";
constexpr const char* kMoscowOblast = "5000000000000";
constexpr const char* kKhimki = "5000000100000";
constexpr const char* kLenina = "50000001000000100";  // index 141400
constexpr const char* kMira = "50000001000000200";    // no index of its own

class AddressFormTest : public AddressFormTestBase {
 protected:
  static std::vector<std::string> LevelTexts(const AddressFormModel& form) {
    std::vector<std::string> texts;
    for (int level = 1; level <= AddressFormModel::kLevels; ++level) texts.push_back(form.Text(level));
    return texts;
  }
};

using Texts = std::vector<std::string>;

TEST_F(AddressFormTest, ReopensByCodeAlone) {
  auto form = Form({{"Код КЛАДР", kLenina}});
  EXPECT_EQ(LevelTexts(*form), (Texts{"Московская обл.", "Нет", "г. Химки", "Нет", "ул. Ленина"}));
  EXPECT_EQ(form->CurrentCode(), kLenina);
  EXPECT_EQ(form->Index(), "141400");
  EXPECT_FALSE(form->IndexReadOnly());
  EXPECT_EQ(form->TypeName(1), "Область");
  EXPECT_EQ(form->TypeName(3), "Город");
  EXPECT_EQ(form->TypeName(5), "Улица");
  EXPECT_EQ(form->Filter(1), "Моск");  // from the region's name, so that the region list fills
  EXPECT_FALSE(form->NonResident());
  EXPECT_EQ(form->CountryText(), "Российская Федерация");
  EXPECT_EQ(form->CountryStyle(), Style::ListLess);
  EXPECT_FALSE(form->CountryEnabled());
  EXPECT_EQ(form->HouseStatus(), "");

  // A street without an index takes the nearest one above it: the city's.
  form = Form({{"Код КЛАДР", kMira}});
  EXPECT_EQ(form->Text(5), "Мира пр-кт");
  EXPECT_EQ(form->Index(), "141400");

  // The code wins over texts that say otherwise.
  form = Form({{"Код КЛАДР", kLenina}, {"Улица", "Мира пр-кт"}, {"Город", "г. Истра"}});
  EXPECT_EQ(form->Text(3), "г. Химки");
  EXPECT_EQ(form->Text(5), "ул. Ленина");
}

TEST_F(AddressFormTest, MatchesTypedPartsByTextOrFirstWord) {
  struct Case {
    std::map<std::string, std::string> values;
    Texts texts;
    std::string code;
  } cases[] = {
      {{{"Регион", "Московская обл."}, {"Город", "г. Химки"}, {"Улица", "ул. Ленина"}},
       {"Московская обл.", "Нет", "г. Химки", "Нет", "ул. Ленина"},
       kLenina},
      {{{"Регион", "Московская область"}, {"Город", "Химки город"}, {"Улица", "Мира проспект"}},
       {"Московская обл.", "Нет", "г. Химки", "Нет", "Мира пр-кт"},
       kMira},
      // Nothing matches the city: "Нет", and the code stays the region's.
      {{{"Регион", "Московская обл."}, {"Город", "г. Тверь"}},
       {"Московская обл.", "Нет", "Нет", "Нет", "Нет"},
       kMoscowOblast},
      {{{"Регион", "г. Москва"}}, {"г. Москва", "Нет", "Нет", "Нет", "Нет"}, kMoscowRegion},
      // The abbreviation in front is dropped before the filter is taken.
      {{{"Регион", "обл. Московская"}}, {"Московская обл.", "Нет", "Нет", "Нет", "Нет"}, kMoscowOblast},
      // Without a region nothing below it can be found.
      {{{"Город", "г. Химки"}}, {"", "", "", "", ""}, ""},
  };
  for (const Case& c : cases) {
    auto form = Form(c.values);
    EXPECT_EQ(LevelTexts(*form), c.texts) << c.code;
    EXPECT_EQ(form->CurrentCode(), c.code);
  }
}

TEST_F(AddressFormTest, AbbreviationsAreTheScnamesOfTheTable) {
  const std::vector<AnsiString> abbreviations = lookups_->Abbreviations();
  EXPECT_EQ(abbreviations.size(), 148u);
  for (const char* name : {"г", "ул", "обл", "Респ", "пр-кт"})
    EXPECT_NE(std::find(abbreviations.begin(), abbreviations.end(), name), abbreviations.end()) << name;
}

TEST_F(AddressFormTest, TryAddressWritesTheWholeListAndOk) {
  TStringList list = AddressList({{"Регион", "Московская обл."},
                           {"Город", "г. Химки"},
                           {"Улица", "ул. Ленина"},
                           {"Дом", "7"},
                           {"Квартира", "10"},
                           {"Модуль", "не форма"}});
  int err = -1;
  api_->KLADR_Try_Address_to_KLADR(err, &list);
  ASSERT_API_OK(*api_, err);
  const std::vector<std::string> expected = {
      "Код КЛАДР=5000000100000010001",  // house 7 is in the odd range Н(1-15)
      "Резидент=Да",
      "Государство=Российская Федерация",
      "Государство ID=643",
      "Регион=Московская обл.",
      "Район=Нет",
      "Город=г. Химки",
      "Поселок=Нет",
      "Улица=ул. Ленина",
      "Дом=7",
      "Корпус/строение=к",
      "Номер корпуса=",
      "Квартира=10",
      "Индекс=141401",
      "Соответсвует КЛАДР=Да",
      "Фильтр Регион=Мос",
      "Фильтр Район=",
      "Фильтр Город=Хим",
      "Фильтр Поселок=",
      "Фильтр Улица=Лен",
      "Вручную Город=0",
      "Вручную Поселок=0",
      "Вручную Улица=0",
      "Кнопка=Ок",
  };
  EXPECT_EQ(list.Lines(), expected);

  // Run again on its own result: the same address, found by its code now,
  // and the region filter taken from the region's name.
  api_->KLADR_Try_Address_to_KLADR(err, &list);
  std::vector<std::string> again = expected;
  again[15] = "Фильтр Регион=Моск";
  EXPECT_EQ(list.Lines(), again);
}

TEST_F(AddressFormTest, RegionFilterNeedsTwoLettersAndNarrowsAtOnce) {
  auto form = Form({});
  EXPECT_TRUE(form->FilterTinted(1));
  EXPECT_EQ(form->Entries(1).Count(), 0);
  EXPECT_FALSE(form->FilterTinted(5)) << "every level was rebuilt at preparation";

  form->SetFilter(1, "М");
  EXPECT_EQ(form->Entries(1).Count(), 0);
  EXPECT_TRUE(form->FilterTinted(1));

  form->SetFilter(1, "мо");  // letter case does not matter
  EXPECT_FALSE(form->FilterTinted(1));
  EXPECT_EQ(form->Entries(1).Lines(), (std::vector<std::string>{"Нет", "г. Москва", "Московская обл."}));
  // A filter picks the first object, and the levels below follow it.
  EXPECT_EQ(form->Selected(1), 1);
  EXPECT_EQ(form->CurrentCode(), kMoscowRegion);
  EXPECT_EQ(form->Text(2), "Нет");  // the only entry of a level is chosen at once
  EXPECT_EQ(form->Entries(3).Lines(), (std::vector<std::string>{"Нет", "г. Зеленоград"}));
  EXPECT_EQ(form->Selected(3), -1);

  form->SetFilter(1, "Моско");
  EXPECT_EQ(form->Entries(1).Lines(), (std::vector<std::string>{"Нет", "Московская обл."}));
  EXPECT_EQ(form->CurrentCode(), kMoscowOblast);

  form->SetFilter(1, "Тверь");
  EXPECT_EQ(form->Entries(1).Lines(), (std::vector<std::string>{"Нет"}));
  EXPECT_EQ(form->Text(1), "Нет");

  // Back below two letters: the list empties and no code is left from before.
  form->SetFilter(1, "Т");
  EXPECT_EQ(form->Entries(1).Count(), 0);
  EXPECT_EQ(form->CurrentCode(), "");

  // A space between two words survives the typing; the list uses the trimmed text.
  form->SetFilter(1, "Москва ");
  EXPECT_EQ(form->Filter(1), "Москва ");
  EXPECT_EQ(form->Entries(1).Lines(), (std::vector<std::string>{"Нет", "г. Москва"}));
  form->SetFilter(1, "  ");
  EXPECT_TRUE(form->FilterTinted(1));
}

TEST_F(AddressFormTest, FiltersBelowAreClearedByAChoiceAbove) {
  auto form = Form({{"Код КЛАДР", kLenina}});
  form->SetFilter(5, "Ми");
  EXPECT_EQ(form->Text(5), "Мира пр-кт");
  EXPECT_EQ(form->CurrentCode(), kMira);
  form->SetFilter(3, "Хи");
  EXPECT_EQ(form->Filter(5), "");
  EXPECT_EQ(form->Text(4), "Нет");  // the city has no settlements
  // Every street of the city, an old name included; none chosen without a filter.
  EXPECT_EQ(form->Entries(5).Lines(),
            (std::vector<std::string>{"Нет", "ул. Д'Артаньяна", "ул. Ленина", "Мира пр-кт", "ул. Сталина"}));
  EXPECT_EQ(form->Selected(5), -1);
  EXPECT_EQ(form->CurrentCode(), kKhimki);
}

TEST_F(AddressFormTest, ManualLevelsCascade) {
  auto form = Form({{"Код КЛАДР", kLenina}});
  form->SetManual(3, true);
  EXPECT_TRUE(form->Manual(4));
  EXPECT_TRUE(form->Manual(5));
  for (int level = 3; level <= 5; ++level) {
    EXPECT_EQ(form->LevelStyle(level), Style::FreeText) << level;
    EXPECT_EQ(form->Text(level), "") << level;
  }
  EXPECT_EQ(form->CurrentCode(), kMoscowOblast);  // cut above the city
  EXPECT_EQ(form->LevelStyle(2), Style::FixedList);

  form->SetManual(5, false);  // unticking the street unticks the settlement and the city
  EXPECT_FALSE(form->Manual(4));
  EXPECT_FALSE(form->Manual(3));

  form->SetManual(3, true);
  form->SetManual(3, false);  // unticking the city leaves the levels below manual
  EXPECT_TRUE(form->Manual(4));
  EXPECT_TRUE(form->Manual(5));
  EXPECT_EQ(form->LevelStyle(3), Style::FixedList);

  EXPECT_THROW(form->SetManual(2, true), std::out_of_range);
}

TEST_F(AddressFormTest, ManualTextsAreWrittenAndRestored) {
  auto form = Form({{"Код КЛАДР", kKhimki}});
  form->SetManual(5, true);
  form->TypeText(5, "Новая ул.");
  form->SetHouse("1");
  EXPECT_EQ(form->HouseStatus(), "Дом не найден в КЛАДР");
  EXPECT_EQ(form->CurrentCode(), "50000001000000000");  // the city, brought to the street's length
  EXPECT_EQ(form->Index(), "141400");
  form->Confirm();
  EXPECT_EQ(address_.Values("Улица"), "Новая ул.");
  EXPECT_EQ(address_.Values("Вручную Улица"), "1");
  EXPECT_EQ(address_.Values("Вручную Поселок"), "0");
  EXPECT_EQ(address_.Values("Город"), "г. Химки");

  auto again = Reopen();
  EXPECT_TRUE(again->Manual(5));
  EXPECT_FALSE(again->Manual(4));
  EXPECT_EQ(again->Text(5), "Новая ул.");
  EXPECT_EQ(again->Text(3), "г. Химки");
  EXPECT_EQ(again->House(), "1");
  EXPECT_EQ(again->HouseStatus(), "Дом не найден в КЛАДР");
}

TEST_F(AddressFormTest, HouseCheckAndIndex) {
  auto form = Form({{"Код КЛАДР", kMira}});
  struct Case {
    const char* house;
    bool building;
    const char* number;
    const char* code;
    const char* index;
  } cases[] = {
      {"12", false, "2", "5000000100000020002", "141411"},  // looked up as «12стр2»
      {"12", true, "2", "5000000100000020001", "141410"},   // «12к2»
      // «8/2» is in the range 1-9 of the row listed first, before its own entry.
      {"8/2", true, "", "5000000100000020002", "141411"},
      {"7", true, " ", "5000000100000020002", "141411"},    // the range 1-9; the number is trimmed
      {"12", true, "", "", "141400"},                       // not in the street's lists
  };
  for (const Case& c : cases) {
    form->SetHouse(c.house);
    form->SetBuildingKind(c.building);
    form->SetBuildingNumber(c.number);
    const bool found = *c.code != '\0';
    EXPECT_EQ(form->HouseFound(), found) << c.house << c.number;
    EXPECT_EQ(form->CurrentCode(), found ? c.code : kMira) << c.house << c.number;
    EXPECT_EQ(form->HouseStatus(), found ? "Дом найден в КЛАДР" : "Дом не найден в КЛАДР") << c.house;
    EXPECT_EQ(form->Index(), c.index) << c.house;
    EXPECT_EQ(form->IndexReadOnly(), found) << c.house;
  }
  EXPECT_EQ(form->BuildingNumber(), "");

  // A found house that is typed away is no longer found, and its code goes.
  form->SetBuildingNumber("2");
  ASSERT_TRUE(form->HouseFound());
  form->SetHouse("");
  EXPECT_FALSE(form->HouseFound());
  EXPECT_EQ(form->HouseStatus(), "");
  EXPECT_EQ(form->CurrentCode(), kMira);
  EXPECT_FALSE(form->IndexReadOnly());

  // Another street clears the house, building, flat and index, and checks again->
  form->SetHouse("7");
  form->SetFlat("3");
  form->ChooseEntry(5, form->Entries(5).IndexOf("ул. Ленина"));
  EXPECT_EQ(form->House(), "");
  EXPECT_EQ(form->BuildingNumber(), "");
  EXPECT_EQ(form->Flat(), "");
  EXPECT_EQ(form->Index(), "141400");
  EXPECT_EQ(form->CurrentCode(), kLenina);
  EXPECT_FALSE(form->HouseFound());

  // Ticking the street manual checks the house again on the code that is left.
  form->SetHouse("25А");
  EXPECT_TRUE(form->HouseFound());
  form->SetManual(5, true);
  EXPECT_FALSE(form->HouseFound());
  EXPECT_EQ(form->CurrentCode(), "50000001000000000");
}

TEST_F(AddressFormTest, NoIndexAnywhereLeavesTheIndexEmptyAndEditable) {
  auto form = Form({{"Код КЛАДР", kMoscowRegion}});
  EXPECT_EQ(form->Text(1), "г. Москва");
  EXPECT_EQ(form->Index(), "");
  form->SetHouse("3");
  EXPECT_FALSE(form->HouseFound());
  EXPECT_EQ(form->Index(), "");
  EXPECT_FALSE(form->IndexReadOnly());
  form->SetIndex("101000");
  EXPECT_EQ(form->Index(), "101000");
  form->Confirm();
  EXPECT_EQ(address_.Values("Индекс"), "101000");
  EXPECT_EQ(address_.Values("Код КЛАДР"), "77000000000000000");

  // A found house's index is the table's, not to be typed over.
  form = Form({{"Код КЛАДР", kLenina}, {"Дом", "25а"}});
  EXPECT_TRUE(form->IndexReadOnly());
  form->SetIndex("999999");
  EXPECT_EQ(form->Index(), "141402");
}

TEST_F(AddressFormTest, ResidentSwitchAndCountries) {
  auto form = Form({{"Код КЛАДР", kLenina}, {"Дом", "7"}});
  ASSERT_TRUE(form->HouseFound());
  form->SetNonResident(true);
  EXPECT_TRUE(form->NonResident());
  EXPECT_EQ(form->CurrentCode(), "");
  EXPECT_FALSE(form->FilterEnabled());
  EXPECT_EQ(form->CountryStyle(), Style::FixedList);
  EXPECT_TRUE(form->CountryEnabled());
  for (int level = 1; level <= 5; ++level) {
    EXPECT_EQ(form->LevelStyle(level), Style::FreeText);
    EXPECT_EQ(form->Text(level), "");
    EXPECT_EQ(form->Filter(level), "");
  }
  form->ChooseCountry(form->Countries().IndexOfItem("Германия"));
  form->TypeText(1, "Bayern");
  form->TypeText(3, "München");
  form->SetHouse("5");
  EXPECT_EQ(form->HouseStatus(), "") << "a foreign house is not checked";
  form->Confirm();
  EXPECT_EQ(address_.Values("Резидент"), "Нет");
  EXPECT_EQ(address_.Values("Государство"), "Германия");
  EXPECT_EQ(address_.Values("Государство ID"), "276");
  EXPECT_EQ(address_.Values("Регион"), "Bayern");
  EXPECT_EQ(address_.Values("Код КЛАДР"), "");
  EXPECT_EQ(address_.Values("Соответсвует КЛАДР"), "Нет");

  auto again = Reopen();
  EXPECT_TRUE(again->NonResident());
  EXPECT_EQ(again->CountryText(), "Германия");
  EXPECT_EQ(again->Text(3), "München");
  again->SetNonResident(false);
  EXPECT_EQ(again->CountryText(), "Российская Федерация");
  EXPECT_EQ(again->CountryStyle(), Style::ListLess);
  EXPECT_EQ(again->Text(1), "");

  // The country by its name when the number is unknown; Russia when neither is known.
  form = Form({{"Резидент", "Нет"}, {"Государство ID", "x"}, {"Государство", "казахстан"}});
  EXPECT_EQ(form->CountryText(), "Казахстан");
  form = Form({{"Резидент", "Нет"}, {"Государство", "Атлантида"}});
  EXPECT_EQ(form->CountryText(), "Российская Федерация");

  // Without the switch allowed it cannot be clicked.
  form = Form({{"Код КЛАДР", kLenina}}, false);
  EXPECT_FALSE(form->NonResidentEnabled());
  form->SetNonResident(true);
  EXPECT_FALSE(form->NonResident());
}

TEST_F(AddressFormTest, CountriesUnreadableLeaveAFreeTextCountry) {
  Exec("drop table vesk_global_Countries");
  auto form = Form({{"Резидент", "Нет"}, {"Государство", "Атлантида"}, {"Государство ID", "999"}});
  EXPECT_EQ(form->CountryTag(), AddressFormModel::kCountriesNotLoaded);
  EXPECT_EQ(form->CountryStyle(), Style::FreeText);
  EXPECT_EQ(form->CountryText(), "Атлантида");
  form->TypeCountry("Лемурия");
  form->Confirm();
  EXPECT_EQ(address_.Values("Государство"), "Лемурия");
  EXPECT_EQ(address_.Values("Государство ID"), "-1");

  form = Form({{"Код КЛАДР", kLenina}});
  EXPECT_EQ(form->CountryText(), "Российская Федерация");  // shown though the list is empty
  form->Confirm();
  EXPECT_EQ(address_.Values("Государство ID"), "-1");
}

class AddressFormApiTest : public AddressFormTest {};

TEST_F(AddressFormApiTest, CancelLeavesTheListAndAddsTheButton) {
  const std::vector<std::string> before = {"Код КЛАДР=" + std::string(kLenina), "Дом=7", "Модуль=своё"};
  TStringList list;
  for (const auto& line : before) list.Add(line);
  int err = -1;
  api_->KLADR_Visual_Get_Separated_Address(err, nullptr, &list, true);  // headless: nobody answers
  ASSERT_API_OK(*api_, err);
  std::vector<std::string> expected = before;
  expected.push_back("Кнопка=Отмена");
  EXPECT_EQ(list.Lines(), expected);

  ScopedScriptedUi ui;
  ui->AnswerKladr([](AddressFormModel& form) {
    form.SetFlat("99");
    form.Cancel();
  });
  api_->KLADR_Visual_Get_Separated_Address(err, nullptr, &list, true);
  EXPECT_EQ(list.Lines(), expected);
  EXPECT_EQ(ui->KladrForms(), 1);
}

TEST_F(AddressFormApiTest, OkRewritesTheListFromWhatTheUserChose) {
  ScopedScriptedUi ui;
  bool checked = false;
  ui->AnswerKladr([&](AddressFormModel& form) {
    EXPECT_EQ(form.Text(5), "ул. Ленина");
    EXPECT_TRUE(form.NonResidentEnabled());
    form.ChooseEntry(5, form.Entries(5).IndexOf("Мира пр-кт"));
    form.SetHouse("12");
    form.SetBuildingKind(false);
    form.SetBuildingNumber("2");
    form.SetFlat("4");
    checked = true;
    form.Confirm();
  });
  TStringList list;
  list.Add("Код КЛАДР=" + std::string(kLenina));
  list.Add("Кнопка=Отмена");
  int err = -1;
  api_->KLADR_Visual_Get_Separated_Address(err, nullptr, &list, true);
  ASSERT_API_OK(*api_, err);
  ASSERT_TRUE(checked);
  EXPECT_EQ(list.Values("Кнопка"), "Ок");
  EXPECT_EQ(list.Values("Код КЛАДР"), "5000000100000020002");
  EXPECT_EQ(list.Values("Улица"), "Мира пр-кт");
  EXPECT_EQ(list.Values("Корпус/строение"), "стр");
  EXPECT_EQ(list.Values("Соответсвует КЛАДР"), "Да");
  EXPECT_EQ(list.Values("Индекс"), "141411");
  EXPECT_EQ(list.IndexOfName("Кнопка"), list.Count() - 1);
  EXPECT_EQ(api_->KLADR_Get_Print_Address_By_Separated(err, &list),
            "141411, Российская Федерация, Московская обл., г. Химки, Мира пр-кт, д. 12, стр. 2, кв. 4.");

  int failed = -1;
  api_->KLADR_Visual_Get_Separated_Address(failed, nullptr, nullptr, true);
  EXPECT_EQ(failed, 255);
}

TEST_F(AddressFormApiTest, WithoutKladrTablesTheAddressIsFreeText) {
  auto bare = MakeApi();
  TStringList list = AddressList({{"Код КЛАДР", kLenina},
                           {"Резидент", "Да"},
                           {"Регион", "Московская обл."},
                           {"Улица", "ул. Ленина"},
                           {"Дом", "7"}});
  // A database without the dictionary: the tables are looked for in vain.
  Exec("delete from _vesk_global_dics_");
  int err = -1;
  bare->KLADR_Try_Address_to_KLADR(err, &list);
  EXPECT_EQ(err, 6);
  EXPECT_EQ(list.Values("Резидент"), "Нет");
  EXPECT_EQ(list.Values("Код КЛАДР"), "");
  EXPECT_EQ(list.Values("Регион"), "Московская обл.");
  EXPECT_EQ(list.Values("Улица"), "ул. Ленина");
  EXPECT_EQ(list.Values("Государство"), "Российская Федерация");
  EXPECT_EQ(list.Values("Соответсвует КЛАДР"), "Нет");
  EXPECT_EQ(list.Values("Кнопка"), "Ок");

  ScopedScriptedUi ui;
  ui->AnswerKladr([](AddressFormModel& form) {
    EXPECT_FALSE(form.NonResidentVisible());
    EXPECT_TRUE(form.NonResident());
    form.SetNonResident(false);  // hidden: cannot be clicked
    EXPECT_TRUE(form.NonResident());
    form.Confirm();
  });
  bare->KLADR_Visual_Get_Separated_Address(err, nullptr, &list, false);
  EXPECT_EQ(err, 6);
  EXPECT_EQ(list.Values("Кнопка"), "Ок");
  EXPECT_EQ(ui->KladrForms(), 1);
}

}  // namespace
}  // namespace vesk::test
