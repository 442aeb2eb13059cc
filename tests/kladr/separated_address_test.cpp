// The printable line of a separated address list.

#include <gtest/gtest.h>

#include "kladr/separated_address.h"
#include "rtl/string_list.h"

namespace vesk::kladr::address {
namespace {

TEST(SeparatedAddress, PrintAddress) {
  struct Case {
    const char* lines;  // name=value lines joined by "|"
    const char* text;
  };
  const Case cases[] = {
      {"Индекс=123456|Государство=Российская Федерация|Регион=Московская обл.|Район=Нет|Город=г. Химки|"
       "Поселок=Нет|Улица=ул. Ленина|Дом=5|Корпус/строение=к|Номер корпуса=2|Квартира=10",
       "123456, Российская Федерация, Московская обл., г. Химки, ул. Ленина, д. 5, к. 2, кв. 10."},
      {"", ""},
      {"Индекс=123456", "123456."},
      {"Город=г. Истра|Район=НЕТ|Поселок=нет", "г. Истра."},        // "Нет" in any letter case is left out
      {"Улица=ул. Мира|Дом=3|Корпус/строение=стр|Номер корпуса=1", "ул. Мира, д. 3, стр. 1."},
      {"Номер корпуса=Нет|Квартира=7", "кв. 7."},
      {"ИНДЕКС=141400|улица=ул. Мира", "141400, ул. Мира."},        // names ignore letter case
      {"Индекс=|Государство=Франция", "Франция."},
  };
  for (const Case& c : cases) {
    TStringList list;
    list.SetText(rtl::ReplaceAll(c.lines, "|", "\n"));
    EXPECT_EQ(PrintAddress(list), c.text) << c.lines;
  }
}

}  // namespace
}  // namespace vesk::kladr::address
