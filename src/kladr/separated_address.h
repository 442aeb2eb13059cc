#pragma once

/// @file
/// The separated address list: one address as name=value lines under fixed
/// Russian names (matched without regard to letter case), as the address form
/// writes it and modules keep it; and its printable one-line form.

#include <string>

class TStrings;

namespace vesk::kladr::address {

inline constexpr const char* kKladrCode = "Код КЛАДР";            ///< the KLADR code of the address
inline constexpr const char* kResident = "Резидент";               ///< "Да" for a resident address, "Нет" otherwise
inline constexpr const char* kCountry = "Государство";             ///< the country's name
inline constexpr const char* kCountryId = "Государство ID";        ///< the country's id
inline constexpr const char* kRegion = "Регион";                   ///< level 1 part
inline constexpr const char* kDistrict = "Район";                  ///< level 2 part
inline constexpr const char* kCity = "Город";                      ///< level 3 part
inline constexpr const char* kSettlement = "Поселок";              ///< level 4 part
inline constexpr const char* kStreet = "Улица";                    ///< level 5 part
inline constexpr const char* kHouse = "Дом";                       ///< the house number
inline constexpr const char* kBuildingKind = "Корпус/строение";    ///< the kind of building part
inline constexpr const char* kBuildingNumber = "Номер корпуса";    ///< the building part's number
inline constexpr const char* kFlat = "Квартира";                   ///< the flat
inline constexpr const char* kIndex = "Индекс";                    ///< the postal index
inline constexpr const char* kMatchesKladr = "Соответсвует КЛАДР";  ///< spelled so in stored lists
inline constexpr const char* kButton = "Кнопка";                   ///< "Ок" or "Отмена": how the form closed
///@{
/// "Фильтр " and "Вручную " followed by a level's part name.
inline constexpr const char* kFilterPrefix = "Фильтр ";
inline constexpr const char* kManualPrefix = "Вручную ";
///@}

/// The part names of levels 1 (region) to 5 (street).
inline constexpr const char* kPartNames[] = {kRegion, kDistrict, kCity, kSettlement, kStreet};

/// "123456, Российская Федерация, Московская обл., г. Химки, ул. Ленина, д. 5,
/// к. 2, кв. 10.": the index as it is, then every part that is neither empty
/// nor "Нет", ", "-separated, and a final "." unless the text is empty.
std::string PrintAddress(const TStrings& list);

}  // namespace vesk::kladr::address
